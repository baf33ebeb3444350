// Dialogs of standard controls in their stored form: controls nested in the panel or scroll
// box that encloses them, the fonts and colours they take, the items of lists, actions
// inside their list, and writing it all back; stored forms that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

using StoredControlsTest = DialogFixture;

// Nesting and ownership are checked apart because they differ for nested controls: Label10 has
// Panel1 as its parent but the dialog as its owner. The native side must follow the parent, not
// the owner.
TEST_F(StoredControlsTest, ControlsStandInTheObjectThatEnclosesThemOnBothSides) {
  struct Case {
    const char* name;
    TWinControl* control;
    TComponent* parent;
  };
  // A parent other than dialog_ must be a TWinControl, because the loop casts it down without a
  // check to reach its window handle.
  const Case cases[] = {
      {"Panel1", dialog_->Panel1, dialog_},         {"Label10", dialog_->Label10, dialog_->Panel1},
      {"ScrollBox1", dialog_->ScrollBox1, dialog_}, {"Image1", dialog_->Image1, dialog_->ScrollBox1},
      {"ListBox1", dialog_->ListBox1, dialog_},     {"SpeedButton3", dialog_->SpeedButton3, dialog_},
  };
  for (const Case& c : cases) {
    // ASSERT leaves the whole test, not just this round of the loop, since the lines below
    // dereference the pointer.
    ASSERT_NE(c.control, nullptr) << c.name;
    EXPECT_EQ(c.control->GetParentComponent(), c.parent) << c.name;
    EXPECT_EQ(c.control->Owner(), dialog_) << c.name;
    // The native control lives in the parent's window: the form's, or the holder control's.
    const HWND nativeParent = c.parent == dialog_ ? dialog_->Handle() : static_cast<TWinControl*>(c.parent)->Handle();
    EXPECT_EQ(Native(c.control).Parent, nativeParent) << c.name;
    // A higher count would mean that the native control was also updated while its properties were
    // still being read.
    EXPECT_EQ(Native(c.control).Applies, 1) << c.name << ": shown once, when loading ended";
  }
  EXPECT_EQ(dialog_->Panel1->ControlCount(), 1);
  EXPECT_EQ(dialog_->ScrollBox1->Controls(0), dialog_->Image1);
  // The desktop shows what was read.
  EXPECT_EQ(Native(dialog_->ListBox1).Shown.Items, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(Native(dialog_->ComboBox1).Shown.ItemIndex, 2);
  EXPECT_EQ(Native(dialog_->Edit1).Shown.Text, "edt1");
  // Both greys have equal red, green and blue bytes, so these two checks cannot tell whether the
  // colour channels were swapped on the way to the desktop.
  EXPECT_EQ(Native(dialog_->Panel1).Shown.Background, 0x808080u);
  EXPECT_EQ(Native(dialog_->ScrollBox1).Shown.Background, 0xC0C0C0u);
  EXPECT_FALSE(Native(dialog_->Label10).Shown.Background.has_value()) << "transparent";
  EXPECT_EQ(Native(dialog_->Bevel1).Shown.Shape, BevelShape::TopLine);
  // Reading fires no change event.
  EXPECT_EQ(dialog_->events, std::vector<std::string>{});
}

// The comparison is on the exact text, so property order, indentation, quoting and left-out
// defaults all count. A change to the writer or to a control's default value can break this test
// even when the dialog still loads.
TEST_F(StoredControlsTest, WritingTheDialogBackGivesTheStoredText) {
  EXPECT_EQ(WriteComponentText(*dialog_), kDialogText);
}

// The steps build on each other. The form's height goes from -11 to -13 to -20; Edit1 follows to
// -13, is cut loose and stays there, while the label in the panel keeps following to -20. Moving a
// step changes the numbers expected after it.
TEST_F(StoredControlsTest, FontsComeFromTheFormUnlessAControlHasItsOwn) {
  // Label10 has its own font; the others show the form's.
  EXPECT_EQ(Native(dialog_->Label10).Shown.Font,
            (ControlFont{"Tahoma", -16, true, false, false, false, 0xFFFFFF}));
  EXPECT_EQ(Native(dialog_->Edit1).Shown.Font, (ControlFont{"MS Sans Serif", -11, false, false, false, false, 0}));
  // Changing the form's font object is enough: the new height must reach both Edit1's own font
  // object and its native control with no call on Edit1.
  dialog_->Font()->SetHeight(-13);
  EXPECT_EQ(dialog_->Edit1->Font()->Height(), -13);
  EXPECT_EQ(Native(dialog_->Edit1).Shown.Font.Height, -13);
  EXPECT_TRUE(dialog_->Edit1->ParentFont());
  EXPECT_EQ(dialog_->Label10->Font()->Height(), -16);
  // Through a holder: a label in the panel with the panel's font.
  auto* inner = NewComponent<TLabel>(*dialog_);
  // The label has no stored font, so it gets one by taking a parent. The height passes through two
  // links, from the form to Panel1 and from Panel1 to the label.
  inner->SetParent(dialog_->Panel1);
  EXPECT_EQ(inner->Font()->Height(), -13);
  // A control given a font of its own keeps it when the form's changes.
  dialog_->Edit1->Font()->SetName("DejaVu Sans");
  // Setting just the name detaches the whole font. The height taken from the form, -13, becomes
  // the control's own and no longer moves.
  EXPECT_FALSE(dialog_->Edit1->ParentFont());
  dialog_->Font()->SetHeight(-20);
  EXPECT_EQ(dialog_->Edit1->Font()->Height(), -13);
  EXPECT_EQ(inner->Font()->Height(), -20);
  // ParentFont again takes the parent's.
  dialog_->Edit1->SetParentFont(true);
  // The whole font is replaced, not only the part that was set: DejaVu Sans at -13 becomes MS Sans
  // Serif at -20.
  EXPECT_EQ(dialog_->Edit1->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(dialog_->Edit1->Font()->Height(), -20);
}

// The caption flows one way, from the action through the button's Caption to the native control.
// The checks follow that path at load, after a change and after the action is destroyed.
TEST_F(StoredControlsTest, TheActionGivesTheSpeedButtonItsCaption) {
  EXPECT_EQ(dialog_->SpeedButton3->Action(), dialog_->Action3);
  EXPECT_EQ(dialog_->Action3->ActionList(), dialog_->ActionList1);
  EXPECT_EQ(dialog_->SpeedButton3->Caption(), "Load Bitmap...");
  EXPECT_EQ(Native(dialog_->SpeedButton3).Shown.Text, "Load Bitmap...");
  EXPECT_TRUE(Native(dialog_->SpeedButton3).Shown.Flat);
  // No call is made on the button, so the action itself has to tell the controls linked to it.
  dialog_->Action3->SetCaption("Load...");
  EXPECT_EQ(Native(dialog_->SpeedButton3).Shown.Text, "Load...");
  // An action that goes leaves the button with what it showed last.
  dialog_->RemoveComponent(dialog_->Action3).reset();
  // RemoveComponent hands over an owning pointer and reset() destroys the action. The button and
  // the list must both have dropped their references by then, or they would point at freed memory.
  EXPECT_EQ(dialog_->SpeedButton3->Action(), nullptr);
  EXPECT_EQ(dialog_->ActionList1->ActionCount(), 0);
  EXPECT_EQ(dialog_->SpeedButton3->Caption(), "Load...");
}

// Within the brackets a blank ends a string, while touching parts and parts joined by + form one.
// In ('a'#9'b' 'it''s') the pieces a, character 9 and b touch and give one string with a tab;
// after the blank, the doubled quote stands for a single one.
TEST_F(StoredControlsTest, ListsOfStringsJoinTouchingPartsAndSeparateOnBlanks) {
  const struct {
    const char* stored;
    std::vector<std::string> expected;
  } cases[] = {
      {"( )", {}},
      {"('a' 'b')", {"a", "b"}},
      {"(\n  'a'\n  'b')", {"a", "b"}},
      {"('a'#9'b' 'it''s')", {"a\tb", "it's"}},
      {"('a' + 'b' 'c')", {"ab", "c"}},
      {"(#65#66 '')", {"AB", ""}},
  };
  for (const auto& c : cases) {
    ReadComponentText(*dialog_, std::string("object Dialog: TDialogForm\n  object L: TListBox\n    Items.Strings = ") +
                                    c.stored + "\n  end\nend\n");
    auto* read = dynamic_cast<TListBox*>(dialog_->FindComponent("L"));
    // The cast gives null both when L was not created and when it has another class, so this one
    // check covers the two.
    ASSERT_NE(read, nullptr) << c.stored;
    EXPECT_EQ(read->Items()->ToVector(), c.expected) << c.stored;
    // Written back, the list reads as the same strings (and an empty one is left out).
    const FormObject written = ParseFormText(WriteComponentText(*read));
    // Stays empty when the property is missing from the written form, which is how the case with
    // no items passes.
    std::vector<std::string> again;
    for (const FormProperty& p : written.Properties)
      if (p.Name == "Items.Strings") again = p.Value.Strings;
    EXPECT_EQ(again, c.expected) << c.stored;
    // One dialog serves all cases, so L has to go before the next case reads an object of the same
    // name.
    dialog_->RemoveComponent(read).reset();
  }
}

// Each body is wrapped in a small form and read; the refusal must be an EReadError whose text
// contains the given fragment. The fragments name the control or property at fault, so a refusal
// for some other reason does not pass.
TEST_F(StoredControlsTest, StoredFormsThatCannotStandAreRefused) {
  const struct {
    const char* what;
    const char* body;
    const char* message;
  } cases[] = {
      {"a control inside an edit box", "object E: TEdit\n object L: TLabel\n end\n end",
       "Control L cannot stand inside E"},
      {"a control inside an action list", "object A: TActionList\n object L: TLabel\n end\n end",
       "Control L cannot stand inside A"},
      {"an action inside a panel", "object P: TPanel\n object X: TAction\n end\n end", "Action X cannot stand inside P"},
      {"an unknown colour", "object P: TPanel\n Color = clPink\n end", "Color = clPink"},
      {"a colour of the wrong kind", "object P: TPanel\n Color = 'red'\n end", "Invalid property value: Color"},
      {"items that are not strings", "object L: TListBox\n Items.Strings = 'a'\n end", "Items.Strings"},
      {"an unfinished list", "object L: TListBox\n Items.Strings = ('a' b)\n end", "text or ')' expected"},
      {"an anchor that does not exist", "object E: TEdit\n Anchors = [akMiddle]\n end", "Anchors"},
      {"a bevel shape that does not exist", "object B: TBevel\n Shape = bsCircle\n end", "Shape"},
      {"a button's action that is no action", "object B: TButton\n Action = Panel1\n end", "Action = Panel1"},
  };
  for (const auto& c : cases) {
    // A new form for each case keeps objects created before a failed read away from the next case.
    auto form = MakeComponent<TDialogForm>(nullptr);
    try {
      // Panel1 is placed ahead of every body so that Action = Panel1 finds a real component of the
      // wrong class, not an unknown name.
      ReadComponentText(*form, std::string("object F: TDialogForm\n object Panel1: TPanel\n end\n") + c.body + "\nend\n");
      // Without this a read that succeeds would pass unnoticed, because the check on the message
      // runs only in the catch block. An exception of another type is not caught here and ends the
      // test as a failure.
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The number cases are other spellings of named colours or a plain value: 12632256 is 0xC0C0C0,
// while -16777201 and 4278190095 are the signed and unsigned decimal forms of the same 32 bits,
// 0xFF00000F.
TEST_F(StoredControlsTest, ColoursAreReadByNameOrNumberAndWrittenByName) {
  const struct {
    const char* stored;
    TColor color;
    // Compared only for colours other than clBtnFace, which is the panel's default and is left out
    // on writing.
    const char* written;
  } cases[] = {
      {"clSilver", clSilver, "clSilver"},
      {"clbtnface", clBtnFace, "clBtnFace"},
      {"12632256", clSilver, "clSilver"},
      {"1193046", 0x123456, "1193046"},
      {"-16777201", clBtnFace, "clBtnFace"},
      {"4278190095", clBtnFace, "clBtnFace"},
  };
  for (const auto& c : cases) {
    ReadComponentText(*dialog_, std::string("object Dialog: TDialogForm\n  object P: TPanel\n    Color = ") + c.stored +
                                    "\n  end\nend\n");
    auto* panel = dynamic_cast<TPanel*>(dialog_->FindComponent("P"));
    ASSERT_NE(panel, nullptr) << c.stored;
    EXPECT_EQ(panel->Color(), c.color) << c.stored;
    const std::string text = WriteComponentText(*panel);
    if (c.color == clBtnFace) {
      // The search is for the bare word, so a Font.Color line in the panel's text would fail this
      // check too.
      EXPECT_EQ(text.find("Color"), std::string::npos) << c.stored << ": the default is not stored";
    } else {
      // The line break pins the end of the value; without it 1193046 would also match a longer
      // number that begins with the same digits.
      EXPECT_NE(text.find(std::string("Color = ") + c.written + "\n"), std::string::npos) << c.stored << "\n" << text;
    }
    dialog_->RemoveComponent(panel).reset();
  }
  // Font colours keep the number form, and are read by name too.
  ReadComponentText(*dialog_, "object Dialog: TDialogForm\n  object L: TLabel\n    Font.Color = clWhite\n  end\nend\n");
  auto* label = dynamic_cast<TLabel*>(dialog_->FindComponent("L"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Font()->Color(), clWhite);
  // 16777215 is 0xFFFFFF, the value of clWhite. The name is accepted on reading but does not come
  // back on writing, unlike a panel's Color.
  EXPECT_NE(WriteComponentText(*label).find("Font.Color = 16777215\n"), std::string::npos);
}

}  // namespace
}  // namespace dialog_test
