// The layer controls in a stored form: read, then written back, give the same text; each
// class takes exactly the properties it publishes; bad values give a read error naming the
// property and leave the control as it was.
#include <gtest/gtest.h>

#include "imaging/bitmaps32_list.h"
#include "layer_test_support.h"
#include "layers/image_layer_control.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/components/class_info.h"
#include "platform/components/form_resource.h"
#include "platform/components/popup_menu.h"
#include "platform/runtime/errors.h"

namespace layers_test {
namespace {

using namespace layers;

// A host form with the handlers the stored controls name.
class TControlsForm : public platform::TForm {
 public:
  // The info is a function-local static, built on the first call and then shared, so each form of
  // this class returns the same object. The strings given to Method are the names that stored
  // event lines such as "OnClick = ControlEvent" refer to; renaming one here means renaming it in
  // kStored and in the refused rows too.
  static const platform::ClassInfo& StaticClass() {
    static const platform::ClassInfo info =
        platform::ClassBuilder<TControlsForm>("TControlsForm", &platform::TForm::StaticClass())
            .Method("ControlMouseUp", &TControlsForm::ControlMouseUp)
            .Method("ControlEvent", &TControlsForm::ControlEvent)
            .Method("ControlMove", &TControlsForm::ControlMove)
            .Build();
    return info;
  }
  // Gives the form's own class when it is handled as a plain TForm, so the handler names above can
  // be found and the text written back begins with "object Host: TControlsForm".
  const platform::ClassInfo& GetClass() const override { return StaticClass(); }
  using platform::TForm::TForm;

  // The bodies are empty because the tests only bind these handlers. What matters is the parameter
  // list, which has to fit the event: this one serves both OnMouseDown and OnMouseUp, ControlEvent
  // serves the clicks, enter, leave, OnEffectEnd and the menu item, and ControlMove serves
  // OnMouseMove.
  void ControlMouseUp(platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) {}
  void ControlEvent(platform::TObject*) {}
  void ControlMove(platform::TObject*, platform::TShiftState, int, int) {}
};

class LayerControlsStoredTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    // The stored text names its controls, picture list and menu items by class, so the classes are
    // registered before the first Read. SetUp runs once for each test, so registering the same
    // class again has to be harmless.
    RegisterLayerClasses();
    imaging::RegisterImagingClasses();
    platform::RegisterMenuClasses();
    platform::RegisterClass(TControlsForm::StaticClass());
  }
  // Fills a new form that has no owner. The returned pointer owns the form and everything read
  // into it, so a caller must keep it for as long as it uses pointers from FindComponent. If the
  // read throws, the partly filled form is destroyed on the way out.
  platform::ComponentPtr<TControlsForm> Read(const std::string& text) {
    auto form = platform::MakeComponent<TControlsForm>(nullptr);
    platform::ReadComponentText(*form, text);
    return form;
  }
};

// The launcher's way: the controls come before the layer form they name.
const char* kStored = R"(object Host: TControlsForm
  Left = 203
  Top = 110
  ClientWidth = 353
  ClientHeight = 652
  BorderStyle = bsNone
  Caption = 'Form1'
  object ImageLayerControl1: TImageLayerControl
    Left = 0
    Top = 26
    Width = 73
    Height = 591
    AlphaValue = 220
    LayerForm = LayerForm1
    Effect.Effect = True
    Effect.EffectCoherently = True
    Effect.EffectStyle = efLine
    Effect.EffectStep = 10
    Effect.Image = 0
    DraggAble = True
    Enabled = False
    EnableAlpha = True
    Images = Bitmaps32List1
    ImageState = isLeft
    OnClick = ControlEvent
    OnDblClick = ControlEvent
    OnMouseEnter = ControlEvent
    OnMouseLeave = ControlEvent
    OnMouseDown = ControlMouseUp
    OnMouseUp = ControlMouseUp
    OnMouseMove = ControlMove
    PopupMenu = PopupMenu1
  end
  object StretchButtonLayerControl1: TStretchButtonLayerControl
    Tag = 2
    Left = 13
    Top = 19
    Width = 125
    Height = 125
    LayerForm = LayerForm1
    DownSize = 3
    DownStyle = isBottom
    Effect.EffectCountStep = 20
    Effect.StretchDirection = sdVertically
    Effect.StretchDown = 1.0
    Effect.StretchNormal = 0.75
    Effect.StretchOver = 1.25
    Effect.Image = 0
    Effect.ImageDisabled = -1
    Effect.InterpolationStyle = InterpolationModeBicubic
    DraggAble = False
    EnableAlpha = False
    Images = Bitmaps32List1
    ImageState = isLeft
    OnEffectEnd = ControlEvent
    OnMouseUp = ControlMouseUp
    PopupMenu = PopupMenu1
    Visible = False
  end
  object TextLayerControl1: TTextLayerControl
    Left = 143
    Top = 152
    Width = 209
    Height = 17
    AlphaValue = 200
    LayerForm = LayerForm1
    Alignment = taCenter
    Layout = tlBottom
    TextRendering = trHintClearTypeGridFit
    Caption = 'it''s a hint'
    DraggAble = False
    Font.Color = 0
    Font.Height = -13
    Font.Name = 'DejaVu Sans'
    Font.Style = [fsBold, fsUnderline]
    Visible = False
    OnClick = ControlEvent
    OnDblClick = ControlEvent
    OnMouseEnter = ControlEvent
    OnMouseLeave = ControlEvent
    OnMouseDown = ControlMouseUp
    OnMouseUp = ControlMouseUp
    OnMouseMove = ControlMove
  end
  object LayerForm1: TLayerForm
    AlphaValue = 255
    Hint = ''
    IconVisible = False
    ImageMinimize = -1
    Magnetic = False
    MagneticSize = 10
  end
  object Bitmaps32List1: TBitmaps32List
    Images = <>
  end
  object PopupMenu1: TPopupMenu
    object Button1: TMenuItem
      Caption = 'Option...'
      OnClick = ControlEvent
    end
    object N2: TMenuItem
      Caption = '-'
    end
  end
end
)";

TEST_F(LayerControlsStoredTest, ReadAndWrittenBackGivesTheSameText) {
  auto form = Read(kStored);
  auto* image = dynamic_cast<TImageLayerControl*>(form->FindComponent("ImageLayerControl1"));
  auto* text = dynamic_cast<TTextLayerControl*>(form->FindComponent("TextLayerControl1"));
  auto* layer = dynamic_cast<TLayerForm*>(form->FindComponent("LayerForm1"));
  ASSERT_TRUE(image && text && layer);
  // LayerForm1 and PopupMenu1 come later in the text than the control that names them, so these
  // two checks show that forward references are resolved by the time the read is over.
  EXPECT_EQ(image->LayerForm(), layer);
  EXPECT_EQ(image->PopupMenu(), form->FindComponent("PopupMenu1"));
  EXPECT_EQ(image->ImageState(), isLeft);
  EXPECT_EQ(image->Effect()->EffectStyle(), efLine);
  EXPECT_EQ(image->Effect()->EffectStep(), 10);
  // The test does not call Loaded itself, so this shows that reading the text did.
  EXPECT_TRUE(image->IsLoaded());
  // Loaded started the first change while the layer form (stored after it) was not yet
  // active: one step, the control's size (no picture at index 0, so transparent).
  EXPECT_EQ(image->LayerBitmap().Width(), 73);
  EXPECT_EQ(image->LayerBitmap().Height(), 591);
  // A doubled quote inside a stored string stands for one quote: 'it''s a hint' is read as it's a
  // hint.
  EXPECT_EQ(text->Caption(), "it's a hint");
  EXPECT_EQ(text->Alignment(), imaging::taCenter);
  // The style is a set of bits, so the stored [fsBold, fsUnderline] must equal exactly these two
  // bits joined; a third style would fail the check as well.
  EXPECT_EQ(text->Font()->Style(), platform::FontStyleBit(platform::fsBold) | platform::FontStyleBit(platform::fsUnderline));
  EXPECT_EQ(text->TextRendering(), imaging::trHintClearTypeGridFit);
  auto* zoom = dynamic_cast<TStretchButtonLayerControl*>(form->FindComponent("StretchButtonLayerControl1"));
  ASSERT_NE(zoom, nullptr);
  // 0.75 is 1/2 + 1/4 and has an exact float form, so comparing with plain equality holds here.
  EXPECT_EQ(zoom->Effect()->StretchNormal(), 0.75f);
  EXPECT_EQ(zoom->Effect()->InterpolationStyle(), imaging::InterpolationModeBicubic);
  // Registered in stored order, which is the z-order.
  ASSERT_EQ(layer->Links().size(), 3u);
  // The count is asserted first because these lines index 0 to 2. The stored order is image,
  // stretch button, text, and the links must follow it.
  EXPECT_EQ(layer->Links()[0], &image->FormLink());
  EXPECT_EQ(layer->Links()[1], &zoom->FormLink());
  EXPECT_EQ(layer->Links()[2], &text->FormLink());
  // The whole text is compared, so the order of properties, the indentation and the number format
  // count as well as the values. A property added to one of these classes, or published in another
  // order, can require a change to kStored. The effect started by loading must not have altered a
  // stored value either.
  EXPECT_EQ(platform::WriteComponentText(*form), kStored);
}

// Each class takes what it publishes and nothing else.
TEST_F(LayerControlsStoredTest, PropertiesAClassDoesNotPublishAreRefused) {
  // Each line is valid in itself: ControlEvent is a handler of the form, PopupMenu1 is in the text
  // built below, and kStored has another control that accepts Caption, Enabled or ImageState. That
  // leaves the class as the reason for the refusal. OnEffectBegin can still be set from code on an
  // image control, just not from a stored form.
  const std::pair<const char*, const char*> refused[] = {
      {"TImageLayerControl", "OnEffectBegin = ControlEvent"},
      {"TImageLayerControl", "OnEffectEnd = ControlEvent"},
      {"TImageLayerControl", "Caption = 'x'"},
      {"TTextLayerControl", "Enabled = False"},
      {"TTextLayerControl", "EnableAlpha = True"},
      {"TTextLayerControl", "ImageState = isLeft"},
      {"TTextLayerControl", "PopupMenu = PopupMenu1"},
      {"TTextLayerControl", "OnEffectEnd = ControlEvent"},
  };
  for (const auto& [cls, line] : refused) {
    // Builds a minimal form around one control with a single property. The menu is added for every
    // row, though just one names it, and it follows the control as in kStored.
    const std::string stored = std::string("object Host: TControlsForm\n  object C: ") + cls + "\n    " + line +
                               "\n  end\n  object PopupMenu1: TPopupMenu\n  end\nend\n";
    // Read makes a new form for each row, so a failed read leaves nothing behind for the next one.
    EXPECT_THROW(Read(stored), platform::EReadError) << cls << ": " << line;
  }
}

// A wrong value is refused with the property named (a read error) or the setter's own
// message, and the control keeps the value it had.
TEST_F(LayerControlsStoredTest, BadValuesAreRefusedAndTheOldValueStays) {
  // One form serves all the rows, so a row that changed something would show in the comparison at
  // the end.
  auto form = Read(kStored);
  auto* image = dynamic_cast<TImageLayerControl*>(form->FindComponent("ImageLayerControl1"));
  auto* text = dynamic_cast<TTextLayerControl*>(form->FindComponent("TextLayerControl1"));
  auto* zoom = dynamic_cast<TStretchButtonLayerControl*>(form->FindComponent("StretchButtonLayerControl1"));
  ASSERT_TRUE(image && text && zoom);
  // The target is held as TPersistent so that three different control classes fit in one table,
  // and a dotted path reaches through the control into its Effect object.
  struct Row {
    platform::TPersistent* target;
    const char* path;
    platform::FormValue value;
    const char* message;  // part of the error's text
  };
  // Two kinds of refusal are mixed. An unknown identifier, a wrong kind of value or a number out
  // of range must name the property; a value that reaches the setter gives the setter's message,
  // without the name. EffectStep shows both: 0 fits the type and the setter refuses it, while 256
  // is one past a byte. Cut to 8 bits, 256 would become 0 and bring the setter's message, which
  // does not contain "EffectStep", so the row would fail.
  const Row rows[] = {
      {image, "Effect.EffectStyle", platform::FormValue::OfIdentifier("efWave"), "EffectStyle"},
      {image, "Effect.EffectStep", platform::FormValue::OfInteger(256), "EffectStep"},
      {image, "Effect.EffectStep", platform::FormValue::OfInteger(0), "The value can not be less than 1"},
      {image, "Effect.Image", platform::FormValue::OfString("0"), "Image"},
      {image, "ImageState", platform::FormValue::OfIdentifier("isMiddle"), "ImageState"},
      {text, "Alignment", platform::FormValue::OfIdentifier("taJustify"), "Alignment"},
      {text, "TextRendering", platform::FormValue::OfInteger(3), "TextRendering"},
      {zoom, "Effect.InterpolationStyle", platform::FormValue::OfIdentifier("isInterpolationModeMagic"),
       "InterpolationStyle"},
      {zoom, "Effect.StretchNormal", platform::FormValue::OfFloat(0.01), "The value can not be less than 0.01"},
      {zoom, "Effect.EffectCountStep", platform::FormValue::OfInteger(0), "The value can not be less than 1"},
  };
  // Taken after loading has finished, so that only the assignments below can make a difference.
  const std::string before = platform::WriteComponentText(*form);
  for (const Row& r : rows) {
    try {
      // This must throw. If it returns, the next line records a failure without leaving the loop,
      // and the remaining rows still run.
      platform::SetPropertyValue(*r.target, r.path, r.value);
      ADD_FAILURE() << r.path << " accepted";
    } catch (const platform::Exception& e) {
      // Looks for a part of the message, so the wording around the property name may change. The
      // base Exception is caught because a setter's error need not be a read error.
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.path << ": " << e.what();
    }
  }
  // Compares the whole form and not just the properties tried, which also catches a side effect on
  // a neighbouring property. It runs once after the loop, so a difference does not tell which row
  // caused it.
  EXPECT_EQ(platform::WriteComponentText(*form), before);
}
}  // namespace
}  // namespace layers_test
