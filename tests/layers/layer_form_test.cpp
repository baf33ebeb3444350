// The layer form's creation, loading, requests, links and composition of a frame.
#include <gtest/gtest.h>

#include "imaging/custom_log.h"
#include "layer_test_support.h"
#include "platform/components/form_resource.h"
#include "platform/runtime/errors.h"
#include "platform/windows/layered_window.h"

namespace layers_test {
namespace {

using namespace layers;
using platform::TRect;

// Adds nothing to the shared fixture and gives these tests their own suite name. Most tests start
// from MakeLayerForm, which yields an already loaded form. Those that look at the state before
// loading, or at design time, build the host by hand and keep the layer form in a local pointer.
class LayerFormTest : public LayerFormFixture {};

TEST_F(LayerFormTest, ConstructionFailuresLeaveNothingAttachedAndTheFirstFormWorks) {
  MakeLayerForm();
  // Both counts are taken with the first layer form in place, so they are the baseline every
  // failed construction must return to. A constructor that throws after joining its owner or
  // starting a timer would raise one of them.
  const auto timers = desktop().Timers().size();
  const int owned = host_->ComponentCount();
  auto plainOwner = platform::MakeComponent<platform::TComponent>(nullptr);
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {"second on the same form", [&] { platform::NewComponent<TLayerForm>(*host_); }, "There is more TLayerForm at Form"},
      {"owner nil", [&] { platform::MakeComponent<TLayerForm>(nullptr); }, "Parent must be a Form"},
      {"owner not a form", [&] { platform::NewComponent<TLayerForm>(*plainOwner); }, "Parent must be a Form"},
      {"no layered windows", [&] {
         // Support stays switched off until the loop is over, so this case has to remain last: the
         // first case makes the same call and would then report this message instead. The host
         // already carries a layer form here, so the expected text also fixes the order of the
         // checks, with layered-window support tested before the search for a second form.
         desktop().SetLayeredSupported(false);
         platform::NewComponent<TLayerForm>(*host_);
       }, "Only for Win2k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.make();
      // A non-fatal failure, so the baseline checks below and the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(host_->ComponentCount(), owned);
    EXPECT_EQ(plainOwner->ComponentCount(), 0);
    EXPECT_EQ(desktop().Timers().size(), timers) << "no second hover timer";
  }
  desktop().SetLayeredSupported(true);
  // The first one still has the host: its requests reach the screen.
  const auto frames = desktop().Frames().size();
  // The alpha is still 255, so 100 is a real change and requests a redraw. A failed constructor
  // that had left its own handler on the host would keep that request from becoming a frame.
  form_->SetAlphaValue(100);
  Pump();
  EXPECT_EQ(desktop().Frames().size(), frames + 1);
}

TEST_F(LayerFormTest, CreationValuesHostTakeOverAndHoverTimer) {
  host_ = platform::MakeComponent<platform::TForm>(nullptr);
  // Built without MakeLayerForm so that Loaded has not run: the values below are those the
  // constructor leaves. The host owns the form, hence the plain pointer.
  auto* form = platform::NewComponent<TLayerForm>(*host_);
  EXPECT_EQ(form->AlphaValue(), 255);
  EXPECT_EQ(form->FormMinimizedState(), fsDefault);
  EXPECT_EQ(form->FormNormalState(), fsDefault);
  EXPECT_TRUE(form->Icon()->Empty());
  EXPECT_FALSE(form->IconVisible());
  EXPECT_EQ(form->ImageMinimize(), -1);
  EXPECT_EQ(form->Images(), nullptr);
  EXPECT_FALSE(form->Magnetic());
  EXPECT_EQ(form->MagneticSize(), 10);
  EXPECT_TRUE(form->ShowHint());
  EXPECT_EQ(form->Hint(), "");
  EXPECT_EQ(form->DisplayState(), TDisplayState::Normal);
  EXPECT_EQ(form->NormalSize(), (platform::TPoint{0, 0}));
  EXPECT_FALSE(form->Active());
  EXPECT_EQ(form->Surface().Width(), 0);
  EXPECT_EQ(form->CurrentControl(), nullptr);
  EXPECT_EQ(form->HostForm(), host_.get());
  EXPECT_EQ(host_->BorderStyle(), platform::bsNone);
  // The tray record's constant part.
  EXPECT_EQ(form->TrayData().hWnd, form->UtilWindow());
  EXPECT_EQ(form->TrayData().uID, 1u);
  EXPECT_EQ(form->TrayData().uFlags, 7u);
  EXPECT_EQ(form->TrayData().uCallbackMessage, 2029u);
  // The hover timer waits for a current control.
  EXPECT_EQ(form->HoverTimer(), 0u);
  EXPECT_EQ(desktop().Timers().count({form->UtilWindow(), 2040}), 0u);
  // Not loaded: nothing is posted by requests.
  host_->SetBounds(10, 10, 50, 50);
  EXPECT_EQ(windows().queue().Size(), 0u);
}

TEST_F(LayerFormTest, LoadedActivatesSizesTheSurfaceAndRequestsOneFrame) {
  host_ = platform::MakeComponent<platform::TForm>(nullptr);
  host_->SetBounds(203, 110, 353, 652);
  host_->Show();
  auto* form = platform::NewComponent<TLayerForm>(*host_);
  // Both values differ from the creation values 255 and fsDefault, so on an active form each
  // setter would post a message. Before Loaded they are only stored.
  form->SetAlphaValue(10);
  form->SetFormNormalState(fsLeft);
  EXPECT_EQ(windows().queue().Size(), 0u) << "nothing before Loaded";
  form->Loaded();
  EXPECT_TRUE(form->Active());
  // Position and surface size are both taken over from the host's bounds during Loaded, not when
  // the layer form is created.
  EXPECT_EQ(form->NormalPos(), (platform::TPoint{203, 110}));
  EXPECT_EQ(form->Surface().Width(), 353);
  EXPECT_EQ(form->Surface().Height(), 652);
  // A single request although two properties were set beforehand: the stored values take effect
  // through the one frame that loading asks for.
  EXPECT_EQ(Waiting(LM_REDRAW), 1);
  EXPECT_EQ(Waiting(LM_REPOSITION), 0) << "loading does not place the window";
  Pump();
  ASSERT_EQ(desktop().Frames().size(), 1u);
  EXPECT_EQ(desktop().Frames()[0].Frame.Width, 353);
  EXPECT_NE(platform::GetWindowLongA(host_->Handle(), platform::GWL_EXSTYLE) & platform::WS_EX_LAYERED, 0);
}

TEST_F(LayerFormTest, DesignTimeFormNeverBecomesActive) {
  host_ = platform::MakeComponent<platform::TForm>(nullptr);
  // The host must be marked before the layer form is created, because the constructor is what
  // changes the border style. The form's own flag, set afterwards, comes too late for that and
  // matters for Loaded.
  host_->SetDesigning(true);
  auto* form = platform::NewComponent<TLayerForm>(*host_);
  form->SetDesigning(true);
  form->Loaded();
  form->RequestRedraw();
  EXPECT_FALSE(form->Active());
  EXPECT_EQ(form->HoverTimer(), 0u);
  EXPECT_NE(host_->BorderStyle(), platform::bsNone);
  EXPECT_EQ(windows().queue().Size(), 0u);
}

TEST_F(LayerFormTest, FiveRequestsGiveOneFrame) {
  MakeLayerForm();
  const auto frames = desktop().Frames().size();
  for (int i = 0; i < 5; ++i) form_->RequestRedraw();
  // Requests are counted, and each one also posts its own message. Serving the first message draws
  // the frame and sets the count from 5 to 0, which is how the other four know there is nothing
  // left to draw.
  EXPECT_EQ(form_->RedrawPending(), 5);
  EXPECT_EQ(Waiting(LM_REDRAW), 5);
  desktop().PumpOne();
  EXPECT_EQ(desktop().Frames().size(), frames + 1);
  EXPECT_EQ(form_->RedrawPending(), 0);
  Pump();
  EXPECT_EQ(desktop().Frames().size(), frames + 1) << "the four later messages find the count at 0";
}

// A setter given its current value requests nothing; a new value requests what the table says.
TEST_F(LayerFormTest, SettersActOnlyOnChange) {
  MakeLayerForm();
  struct Case {
    const char* name;
    std::function<void(bool change)> set;
    platform::UINT posts;  // 0: none
  };
  // With false a setter gets the value it already holds, with true a different one. The last
  // column is the single message expected for the change.
  const Case cases[] = {
      {"AlphaValue", [&](bool c) { form_->SetAlphaValue(c ? 7 : form_->AlphaValue()); }, LM_REDRAW},
      {"FormMinimizedState", [&](bool c) { form_->SetFormMinimizedState(c ? fsTop : form_->FormMinimizedState()); }, LM_REPOSITION},
      {"FormNormalState", [&](bool c) { form_->SetFormNormalState(c ? fsDefault : form_->FormNormalState()); }, LM_REPOSITION},
      {"ImageMinimize", [&](bool c) { form_->SetImageMinimize(c ? 3 : form_->ImageMinimize()); }, LM_REDRAW},
      {"MagneticSize", [&](bool c) { form_->SetMagneticSize(c ? 20 : form_->MagneticSize()); }, LM_REPOSITION},
      {"Magnetic", [&](bool c) { form_->SetMagnetic(c ? !form_->Magnetic() : form_->Magnetic()); }, 0},
  };
  // The FormNormalState case changes to fsDefault, which is also the creation value. Without this
  // step that change would be no change and nothing would be posted. The pump then clears the
  // resulting message so the loop starts with an empty queue.
  form_->SetFormNormalState(fsLeft);
  Pump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(false);
    EXPECT_EQ(windows().queue().Size(), 0u);
    c.set(true);
    if (c.posts) {
      EXPECT_EQ(Waiting(c.posts), 1);
      // Together with the line above this rules out any extra message of another kind.
      EXPECT_EQ(windows().queue().Size(), 1u);
    } else {
      EXPECT_EQ(windows().queue().Size(), 0u);
    }
    Pump();
  }
  // The image list setter acts always, also when the list stays the same.
  form_->SetImages(nullptr);
  EXPECT_EQ(Waiting(LM_REDRAW), 1);
}

TEST_F(LayerFormTest, FrameComposesControlsBottomToTopPremultiplied) {
  MakeLayerForm({100, 100, 200, 200});
  Pump();
  // No controls: a fully transparent window of the surface's size.
  ASSERT_EQ(LastFrame().Width, 100);
  EXPECT_EQ(FramePixel(50, 50), 0u);

  // The colour arguments run blue, green, red, alpha, while FramePixel returns alpha in the top
  // byte, then red, green and blue. Opaque red is therefore passed as 0, 0, 255, 255 and read back
  // as 0xFFFF0000.
  TTestControl* red = AddControl("red", {10, 10, 50, 50}, 0, 0, 255, 255);
  TTestControl* blue = AddControl("blue", {30, 30, 70, 70}, 255, 0, 0, 255);
  TTestControl* half = AddControl("half", {0, 80, 20, 100}, 0, 255, 0, 128);  // green at alpha 128
  Pump();
  EXPECT_EQ(FramePixel(40, 40), 0xFF0000FFu) << "blue, registered later, lies on top";
  EXPECT_EQ(FramePixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(5, 90), 0x80008000u) << "premultiplied: 255 * 128 / 255";
  EXPECT_EQ(FramePixel(80, 80), 0u);

  red->SetLayerForm(form_);  // registering again makes it the topmost
  Pump();
  EXPECT_EQ(FramePixel(40, 40), 0xFFFF0000u);
  // Still three links: registering again moves the existing entry to the end of the list, which is
  // the top, and adds no second one.
  ASSERT_EQ(form_->Links().size(), 3u);
  EXPECT_EQ(form_->Links().back()->Control, red);

  half->SetAlphaValue(255);  // the control's constant alpha
  blue->SetVisible(false);   // an invisible control draws nothing
  form_->SetAlphaValue(128);  // the window's constant alpha on every pixel
  Pump();
  EXPECT_EQ(FramePixel(60, 60), 0u);
  // The control's constant alpha of 255 leaves its pixels as they were, so only the window's 128
  // acts: 128 * 128 / 255 is 64, or 0x40, for alpha and green alike.
  EXPECT_EQ(FramePixel(5, 90), 0x40004000u) << Hex(FramePixel(5, 90));
  // The opaque red pixel scales to 255 * 128 / 255 = 128, or 0x80, in both alpha and red.
  EXPECT_EQ(FramePixel(20, 20), 0x80800000u) << Hex(FramePixel(20, 20));
}

TEST_F(LayerFormTest, LinksLeaveTheFormWhenEitherSideGoes) {
  MakeLayerForm();
  TTestControl* a = AddControl("a", {0, 0, 10, 10});
  TTestControl* b = AddControl("b", {0, 0, 10, 10});
  // A link that is not listed is left untouched.
  TLayerFormLink stranger(a);
  // The stranger names control a, which does have a listed link. That both links survive shows
  // that removal goes by the link itself and not by its control.
  form_->RemoveLink(&stranger);
  EXPECT_EQ(form_->Links().size(), 2u);

  Destroy(a);
  ASSERT_EQ(form_->Links().size(), 1u);
  EXPECT_EQ(form_->Links()[0]->Control, b);

  Destroy(form_);
  // The control and its link each hold a reference to the form, and both must be cleared, or the
  // surviving control would point at a destroyed form.
  EXPECT_EQ(b->LayerForm(), nullptr);
  EXPECT_EQ(b->FormLink().LayerForm, nullptr);
  EXPECT_EQ(b->LayerBitmap().Width(), 10) << "the control lives on";
}

TEST_F(LayerFormTest, MinimizedFrameShowsTheChosenPictureAndNoControls) {
  MakeLayerForm({100, 100, 200, 200});
  AddControl("c", {0, 0, 100, 100});
  auto* list = platform::NewComponent<imaging::TBitmaps32List>(*host_);
  imaging::TBitmap32* picture = list->Images()->Add()->Bitmap32();
  // A size unlike the 100 x 100 window, so the frame's width alone tells whether the picture or
  // the normal surface was shown.
  picture->SetSize(30, 20);
  imaging::FillColorA32(*picture, platform::clWhite, 255);
  form_->SetImages(list);
  form_->SetImageMinimize(0);
  form_->Minimize();
  Pump();
  EXPECT_EQ(form_->NormalSize(), (platform::TPoint{100, 100}));
  ASSERT_EQ(LastFrame().Width, 30);
  EXPECT_EQ(FramePixel(10, 10), 0xFFFFFFFFu);
  // A picture index outside the list: the surface keeps what it had.
  form_->SetImageMinimize(5);
  Pump();
  // The list holds one picture, so index 5 selects nothing and the earlier 30-pixel surface is
  // shown again.
  EXPECT_EQ(LastFrame().Width, 30);
  // The list goes: the reference is cleared and a frame is asked for.
  Destroy(list);
  EXPECT_EQ(form_->Images(), nullptr);
  EXPECT_EQ(Waiting(LM_REDRAW), 1);
}

// Tests that create the layer form by reading component text. The host starts out empty, and the
// classes are registered first because the text refers to them by name.
class LayerFormStoredTest : public LayerFormFixture {
 protected:
  void SetUp() override {
    LayerFormFixture::SetUp();
    RegisterLayerClasses();
    imaging::RegisterImagingClasses();
    host_ = platform::MakeComponent<platform::TForm>(nullptr);
  }
};

TEST_F(LayerFormStoredTest, ReadAndWrittenBackGivesTheSameText) {
  // Images names List1 before that object appears, so the reference can only be settled once the
  // list has been read. FormMinimizedState is left out because it keeps its default and must not
  // turn up in the written block.
  const std::string text =
      "object Host: TForm\n"
      "  object LayerForm1: TLayerForm\n"
      "    AlphaValue = 200\n"
      "    FormNormalState = fsLeft\n"
      "    Hint = 'tray'\n"
      "    ShowHint = False\n"
      "    IconVisible = False\n"
      "    ImageMinimize = 2\n"
      "    Images = List1\n"
      "    Magnetic = True\n"
      "    MagneticSize = 12\n"
      "  end\n"
      "  object List1: TBitmaps32List\n"
      "  end\n"
      "end\n";
  platform::ReadComponentText(*host_, text);
  auto* form = dynamic_cast<TLayerForm*>(host_->FindComponent("LayerForm1"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->AlphaValue(), 200);
  EXPECT_EQ(form->FormNormalState(), fsLeft);
  EXPECT_EQ(form->FormMinimizedState(), fsDefault);
  EXPECT_EQ(form->Images(), host_->FindComponent("List1"));
  // Nothing here calls Loaded, so an active form shows that reading the text finishes the loading
  // as well.
  EXPECT_TRUE(form->Active());
  const std::string written = platform::WriteComponentText(*host_);
  // Compares only the LayerForm1 block, cut from its object line up to the start of List1, so
  // whatever else is written for the host does not affect the result.
  EXPECT_NE(written.find(text.substr(text.find("  object LayerForm1"), text.find("  object List1") - text.find("  object LayerForm1"))),
            std::string::npos)
      << written;
}

TEST_F(LayerFormStoredTest, IconVisibleLeftOutLoadsFalse) {
  platform::ReadComponentText(*host_, "object Host: TForm\n  object LayerForm1: TLayerForm\n  end\nend\n");
  auto* form = dynamic_cast<TLayerForm*>(host_->FindComponent("LayerForm1"));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->IconVisible());
  EXPECT_NE(platform::WriteComponentText(*host_).find("IconVisible = False"), std::string::npos)
      << "False differs from the declared default, so it is stored";
}

// Covers a wrong type, a number out of range, an unknown or numeric enumeration value and a
// missing component. The message must name the full property path, except for the unresolved
// reference, where the name that was not found is looked for.
TEST_F(LayerFormStoredTest, WrongValuesGiveAReadErrorNamingTheProperty) {
  const struct {
    const char* line;
    const char* property;
  } cases[] = {
      {"AlphaValue = 'x'", "LayerForm1.AlphaValue"},
      {"AlphaValue = 300", "LayerForm1.AlphaValue"},
      {"FormNormalState = fsNowhere", "LayerForm1.FormNormalState"},
      {"FormMinimizedState = 12", "LayerForm1.FormMinimizedState"},
      {"Magnetic = 1", "LayerForm1.Magnetic"},
      {"MagneticSize = 1.5", "LayerForm1.MagneticSize"},
      {"Images = Nobody", "Nobody"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new host for each case, so nothing a broken-off read leaves behind reaches the next one.
    auto host = platform::MakeComponent<platform::TForm>(nullptr);
    try {
      platform::ReadComponentText(*host, std::string("object Host: TForm\n  object LayerForm1: TLayerForm\n    ") +
                                             c.line + "\n  end\nend\n");
      ADD_FAILURE() << "read without error";
    } catch (const platform::EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.property), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace layers_test
