// Stored dialogs whose controls stand at the ends of the integer range, read into a dialog
// on the simulated desktop. Built with the address and undefined-behaviour checkers (see
// tests/CMakeLists.txt): a sum of coordinates that wraps stops the test. Each dialog must
// read, write back the text it was read from, show, and follow the user's resizing with
// every control's rectangle ordered and the same on the desktop.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

std::string Dialog(const std::string& controls) {
  return "object Dialog: TDialogForm\n  Left = 100\n  Top = 100\n  ClientWidth = 400\n  ClientHeight = 300\n"
         "  Caption = 'Limits'\n" +
         controls + "end\n";
}

TRect Edges(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

struct LimitCase {
  const char* name;
  std::string controls;  // the dialog's objects, in the writer's order
  // What holds once the dialog is shown at its stored size; null: only the common checks.
  std::function<void(TDialogForm&)> shown;
  // What holds after the user made the client area 300 x 200 and then 500 x 400.
  std::function<void(TDialogForm&)> resized;
};

template <class C>
C& Find(TDialogForm& d, const char* name) {
  auto* c = dynamic_cast<C*>(d.FindComponent(name));
  if (!c) throw std::logic_error(std::string("no control ") + name);
  return *c;
}

const LimitCase kCases[] = {
    {"a panel at the far end",
     "  object P: TPanel\n    Left = 2147483647\n    Top = 2147483647\n    Width = 185\n    Height = 41\n"
     "    TabOrder = 0\n  end\n",
     [](TDialogForm& d) {
       auto& p = Find<TPanel>(d, "P");
       EXPECT_EQ(p.Width(), 185);
       EXPECT_EQ(p.BoundsRect(), Edges(INT_MAX, INT_MAX, INT_MAX, INT_MAX));
     },
     nullptr},
    {"every kind of control at the far end",
     "  object A: TLabel\n    Left = 2147483647\n    Top = 2147483647\n    Width = 65\n    Height = 13\n"
     "    AutoSize = False\n  end\n"
     "  object B: TScrollBox\n    Left = 2147483647\n    Top = 2147483647\n    Width = 185\n    Height = 41\n"
     "    TabOrder = 0\n  end\n"
     "  object C: TImage\n    Left = 2147483647\n    Top = 2147483647\n    Width = 105\n    Height = 105\n  end\n"
     "  object D: TListBox\n    Left = 2147483647\n    Top = 2147483647\n    Width = 121\n    Height = 97\n"
     "    TabOrder = 1\n  end\n"
     "  object E: TEdit\n    Left = 2147483647\n    Top = 2147483647\n    Width = 121\n    Height = 21\n"
     "    TabOrder = 2\n  end\n"
     "  object F: TComboBox\n    Left = 2147483647\n    Top = 2147483647\n    Width = 145\n    Height = 21\n"
     "    TabOrder = 3\n  end\n"
     "  object G: TBevel\n    Left = 2147483647\n    Top = 2147483647\n    Width = 50\n    Height = 50\n  end\n"
     "  object H: TButton\n    Left = 2147483647\n    Top = 2147483647\n    Width = 75\n    Height = 25\n"
     "    TabOrder = 4\n  end\n"
     "  object I: TBitBtn\n    Left = 2147483647\n    Top = 2147483647\n    Width = 75\n    Height = 25\n"
     "    TabOrder = 5\n  end\n"
     "  object J: TSpeedButton\n    Left = 2147483647\n    Top = 2147483647\n    Width = 23\n    Height = 22\n"
     "  end\n",
     nullptr, nullptr},
    {"as large as can be from the near end, anchored on all sides",
     "  object P: TPanel\n    Left = -2147483648\n    Top = -2147483648\n    Width = 2147483647\n"
     "    Height = 2147483647\n    Anchors = [akLeft, akTop, akRight, akBottom]\n    TabOrder = 0\n  end\n",
     [](TDialogForm& d) { EXPECT_EQ(Find<TPanel>(d, "P").BoundsRect(), Edges(INT_MIN, INT_MIN, -1, -1)); },
     // Stretched by 100 beyond the largest size: it stops there.
     [](TDialogForm& d) {
       EXPECT_EQ(Find<TPanel>(d, "P").Width(), INT_MAX);
       EXPECT_EQ(Find<TPanel>(d, "P").Left(), INT_MIN);
     }},
    {"anchored to the far edges at either end",
     "  object Near: TBevel\n    Left = -2147483648\n    Top = -2147483648\n    Width = 50\n    Height = 50\n"
     "    Anchors = [akRight, akBottom]\n  end\n"
     "  object Far: TBevel\n    Left = 2147483600\n    Top = 2147483600\n    Width = 50\n    Height = 50\n"
     "    Anchors = [akRight, akBottom]\n  end\n"
     "  object Centred: TBevel\n    Left = 2147483600\n    Top = -2147483648\n    Width = 2147483647\n"
     "    Height = 2147483647\n    Anchors = []\n  end\n",
     nullptr,
     // Moved by 100 beyond the ends of the range: they stop at them.
     [](TDialogForm& d) {
       EXPECT_EQ(Find<TBevel>(d, "Near").Left(), INT_MIN + 100);
       EXPECT_EQ(Find<TBevel>(d, "Far").Left(), INT_MAX);
       EXPECT_EQ(Find<TBevel>(d, "Far").Width(), 50);
       EXPECT_EQ(Find<TBevel>(d, "Centred").Width(), INT_MAX);
     }},
    {"anchored in a parent of the largest size",
     "  object P: TPanel\n    Left = 0\n    Top = 0\n    Width = 2147483647\n    Height = 2147483647\n"
     "    Anchors = [akLeft, akTop, akRight, akBottom]\n    TabOrder = 0\n"
     "    object Stretched: TListBox\n      Left = -2147483648\n      Top = -2147483648\n      Width = 2147483647\n"
     "      Height = 2147483647\n      Anchors = [akLeft, akTop, akRight, akBottom]\n      TabOrder = 0\n    end\n"
     "    object Moved: TEdit\n      Left = 2147483600\n      Top = 2147483600\n      Width = 100\n"
     "      Height = 100\n      Anchors = [akRight, akBottom]\n      TabOrder = 1\n    end\n"
     "    object Centred: TEdit\n      Left = 2147483000\n      Top = 2147483000\n      Width = 2000\n"
     "      Height = 2000\n      Anchors = []\n      TabOrder = 2\n    end\n"
     "  end\n",
     nullptr,
     // The panel shrank by 100 and grew back to the largest size: everything is where it was read.
     [](TDialogForm& d) {
       EXPECT_EQ(Find<TPanel>(d, "P").Width(), INT_MAX);
       EXPECT_EQ(Find<TListBox>(d, "Stretched").Width(), INT_MAX);
       EXPECT_EQ(Find<TEdit>(d, "Moved").Left(), 2147483600);
       EXPECT_EQ(Find<TEdit>(d, "Centred").Left(), 2147483000);
     }},
    {"aligned in a parent of the largest size",
     "  object P: TPanel\n    Left = 0\n    Top = 0\n    Width = 2147483647\n    Height = 2147483647\n"
     "    TabOrder = 0\n"
     "    object T1: TPanel\n      Left = 0\n      Top = 0\n      Width = 2147483647\n      Height = 10\n"
     "      Align = alTop\n      TabOrder = 0\n    end\n"
     "    object T2: TPanel\n      Left = 0\n      Top = 10\n      Width = 2147483647\n      Height = 2147483647\n"
     "      Align = alTop\n      TabOrder = 1\n    end\n"
     "    object B: TPanel\n      Left = 0\n      Top = 2147483627\n      Width = 2147483647\n      Height = 20\n"
     "      Align = alBottom\n      TabOrder = 2\n    end\n"
     "    object R: TPanel\n      Left = 0\n      Top = 2147483647\n      Width = 2147483647\n      Height = 0\n"
     "      Align = alRight\n      TabOrder = 3\n    end\n"
     "    object C: TPanel\n      Left = 0\n      Top = 2147483647\n      Width = 0\n      Height = 0\n"
     "      Align = alClient\n      TabOrder = 4\n    end\n"
     "  end\n",
     [](TDialogForm& d) {
       // The second from the top keeps its height; what is left below it is nothing.
       EXPECT_EQ(Find<TPanel>(d, "T2").BoundsRect(), Edges(0, 10, INT_MAX, INT_MAX));
       EXPECT_EQ(Find<TPanel>(d, "T2").Height(), INT_MAX);
     },
     nullptr},
    {"a scroll box whose child lies at the limit",
     "  object S: TScrollBox\n    Left = 8\n    Top = 8\n    Width = 200\n    Height = 150\n"
     "    Anchors = [akLeft, akTop, akRight, akBottom]\n    TabOrder = 0\n"
     "    object Img: TImage\n      Left = 2147483647\n      Top = 2147483600\n      Width = 100\n"
     "      Height = 100\n    end\n"
     "    object Before: TLabel\n      Left = -2147483648\n      Top = -2147483648\n      Width = 10\n"
     "      Height = 10\n      AutoSize = False\n    end\n"
     "  end\n",
     [](TDialogForm& d) {
       auto& s = Find<TScrollBox>(d, "S");
       EXPECT_EQ(s.ContentWidth(), INT_MAX);
       EXPECT_EQ(s.ContentHeight(), INT_MAX);
       EXPECT_TRUE(s.Scrolls());
     },
     nullptr},
    {"a label sized by a font at the limit",
     "  object A: TLabel\n    Left = 2147483647\n    Top = 2147483647\n    Width = 1073741824\n"
     "    Height = 2147483647\n    Caption = 'x'\n    Font.Height = -2147483648\n    Font.Name = 'MS Sans Serif'\n"
     "    ParentFont = False\n  end\n",
     nullptr, nullptr},
};

class ControlLimitsTest : public DialogFixture {
 protected:
  // The common checks: every control is shown where it stands, its rectangle ordered.
  void ExpectShownInOrder(TDialogForm& d, const std::string& when) {
    EXPECT_TRUE(d.Visible()) << when;
    for (int i = 0; i < d.ComponentCount(); ++i) {
      auto* c = dynamic_cast<TWinControl*>(d.Components(i));
      if (!c) continue;
      const TRect r = c->BoundsRect();
      EXPECT_LE(r.Left, r.Right) << c->Name() << " " << when;
      EXPECT_LE(r.Top, r.Bottom) << c->Name() << " " << when;
      const SimulatedControls::Record& shown = Native(c);
      EXPECT_GE(shown.Applies, 1) << c->Name() << " " << when;
      EXPECT_EQ(shown.Shown.Bounds, r) << c->Name() << " " << when;
    }
  }
};

TEST_F(ControlLimitsTest, ControlsAtTheIntegerLimitsReadShowFollowAndWriteBack) {
  for (const LimitCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string text = Dialog(c.controls);
    const auto dialog = MakeComponent<TDialogForm>(nullptr);
    TDialogForm* d = dialog.get();
    ASSERT_NO_THROW(ReadComponentText(*d, text));
    EXPECT_EQ(WriteComponentText(*d), text) << "the values read come back";
    d->Show();
    Pump();
    ExpectShownInOrder(*d, "shown");
    if (c.shown) c.shown(*d);

    const TRect b = d->BoundsRect();
    ASSERT_TRUE(desktop().UserResize(d->Handle(), {b.Left, b.Top, b.Left + 300, b.Top + 200}));
    Pump();
    ExpectShownInOrder(*d, "smaller");
    ASSERT_TRUE(desktop().UserResize(d->Handle(), {b.Left, b.Top, b.Left + 500, b.Top + 400}));
    Pump();
    ExpectShownInOrder(*d, "larger");
    if (c.resized) c.resized(*d);
    // Back to the stored size, every control stands where it was read (aligned ones too).
    d->SetBounds(b.Left, b.Top, 400, 300);
    Pump();
    EXPECT_EQ(WriteComponentText(*d), text) << "after resizing";
  }
}

}  // namespace
}  // namespace dialog_test
