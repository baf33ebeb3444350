// A layer form on a real X display: per-pixel alpha at its placement, the hover check
// after the pointer left, a drag with the mouse and the magnetic edge, the tray icon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "imaging/layered_support.h"
#include "imaging/raster.h"
#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"
#include "platform/components/form.h"
#include "platform/desktop/x11_shape.h"
#include "platform/windows/window_system.h"
#include "tests/display/display_support.h"

namespace {

using namespace platform;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::Rgb;
using display_support::RunTool;

// Each channel is compared on its own, so a tolerance of 2 accepts colours that are off by 2 in
// red, green and blue at once.
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}
std::string Text(Rgb c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}
bool Xdotool(const std::string& args) { return RunTool("xdotool " + args); }

// A 353 x 652 host with two controls: an opaque red draggable one at (0, 0, 200, 200) and a
// blue one at alpha 128 at (0, 300, 200, 500); everything else is transparent.
class LayerFormDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pixel checks below branch on whether a compositor is expected, so no test starts until
    // the display's real state agrees with that expectation.
    ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
    host_ = MakeComponent<TForm>(nullptr);
    host_->SetBounds(300, 200, 353, 652);
    form_ = NewComponent<layers::TLayerForm>(*host_);
    red_ = AddControl({0, 0, 200, 200}, clRed, 255);
    red_->SetDraggAble(true);
    // TColor holds blue in its high byte, so 0xFF0000 is blue, not red. The bounds are left, top,
    // right, bottom: this control is 200 x 200 and starts at y = 300.
    blue_ = AddControl({0, 300, 200, 500}, 0xFF0000, 128);
    form_->Loaded();
    host_->Show();
    form_->SetFormNormalState(layers::fsLeft);
    work_ = imaging::GetMonitorRect(host_->Handle(), true);
    // The move to the left edge is awaited by serving the loop. Tests that turn client points into
    // screen points need the window to have settled first.
    ASSERT_TRUE(PumpUntil([&] { return host_->Left() == work_.Left; }, 3000));
  }
  void TearDown() override {
    host_.reset();
    // Parks the pointer away from where the window stood, so the next test's window does not come
    // up under it.
    Xdotool("mousemove 1800 1000");
    PumpFor(200);
  }
  layers::TCustomLayerControl* AddControl(TRect bounds, TColor color, std::uint8_t alpha) {
    auto* c = NewComponent<layers::TCustomLayerControl>(*host_);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    // The bitmap gets the control's own size before the fill, so the colour and alpha cover the
    // whole control.
    c->LayerBitmap().SetSize(bounds.Width(), bounds.Height());
    imaging::FillColorA32(c->LayerBitmap(), color, alpha);
    c->SetLayerForm(form_);
    return c;
  }
  // Reads the window's position at the time of the call, so a point has to be computed again after
  // the window moves. It takes the client area to start at the window's top-left corner.
  TPoint Client(int x, int y) const { return {host_->Left() + x, host_->Top() + y}; }
  std::string At(int x, int y) const {
    const TPoint p = Client(x, y);
    return std::to_string(p.X) + " " + std::to_string(p.Y);
  }

  ComponentPtr<TForm> host_;
  layers::TLayerForm* form_ = nullptr;
  layers::TCustomLayerControl* red_ = nullptr;
  layers::TCustomLayerControl* blue_ = nullptr;
  TRect work_;
};

TEST_F(LayerFormDisplayTest, ComesUpWithPerPixelAlphaAtTheLeftPlacement) {
  EXPECT_EQ(host_->Left(), work_.Left);
  EXPECT_EQ(host_->Top(), work_.Top + (work_.Height() - 652) / 2);
  display_support::Screenshot shot;
  Rgb background, opaque, clear, half;
  const bool shown = PumpUntil(
      [&] {
        shot = display_support::TakeScreenshot();
        // The transparent part is compared with this distant point, so the desktop has to show the
        // same colour in both places.
        background = shot.At(1000, 40);
        const TPoint o = Client(100, 100), c = Client(300, 100), h = Client(100, 400);
        opaque = shot.At(o.X, o.Y);
        clear = shot.At(c.X, c.Y);
        half = shot.At(h.X, h.Y);
        // The half-transparent pixel is left out of the wait condition; it comes from the same
        // screenshot as the two that matched and is judged once, below.
        return Near(opaque, Rgb{255, 0, 0}, 2) && Near(clear, background, 2);
      },
      5000);
  EXPECT_TRUE(shown) << "opaque " << Text(opaque) << " transparent part " << Text(clear) << " background "
                     << Text(background);
  if (display_support::CompositorExpected()) {
    // The share of the background that shows through alpha 128, about 0.498. A background channel
    // of 100 gives 50 in red and green, and 128 + 49.8, rounded to 178, in blue.
    const double keep = 1.0 - 128.0 / 255.0;
    const Rgb expected{static_cast<int>(background.R * keep + 0.5), static_cast<int>(background.G * keep + 0.5),
                       static_cast<int>(128 + background.B * keep + 0.5)};
    EXPECT_TRUE(Near(half, expected, 3)) << Text(half) << " expected " << Text(expected);
  } else {
    // With nothing to blend the window, the premultiplied colour itself is seen: 255 * 128 / 255 =
    // 128 in blue.
    EXPECT_TRUE(Near(half, Rgb{0, 0, 128}, 2)) << Text(half);
  }
}

TEST_F(LayerFormDisplayTest, HoverCheckNoticesThePointerLeaving) {
  ASSERT_TRUE(Xdotool("mousemove " + At(100, 100)));
  // The red control must be current first, otherwise the later wait for no current control would
  // pass at once.
  ASSERT_TRUE(PumpUntil([&] { return form_->CurrentControl() == red_; }, 3000));
  // Mouse messages that reach the window from now on.
  int mouseMessages = 0;
  const TWndMethod inner = host_->WindowProc;
  host_->WindowProc = [&mouseMessages, inner](TMessage& m) {
    mouseMessages += IsMouseMessage(m.Msg);
    inner(m);
  };
  // Off the window no further motion reaches it: only the hover check can notice.
  const auto left = std::chrono::steady_clock::now();
  ASSERT_TRUE(Xdotool("mousemove 1500 900"));
  EXPECT_TRUE(PumpUntil([&] { return form_->CurrentControl() == nullptr; }, 2000));
  // The clock started before xdotool was run, so the printed time includes the tool's own run
  // time.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - left);
  EXPECT_EQ(mouseMessages, 0) << "the window heard of the pointer after all";
  std::printf("current control cleared %lld ms after the pointer left\n", static_cast<long long>(ms.count()));
}

TEST_F(LayerFormDisplayTest, DragWithTheMouseMovesTheWindowAndTheMagneticEdgeSnaps) {
  // Returns the window from the left edge to the bounds given in SetUp; the absolute pointer
  // positions below are worked out from (300, 200).
  form_->SetFormNormalState(layers::fsDefault);
  ASSERT_TRUE(PumpUntil([&] { return host_->Left() == 300 && host_->Top() == 200; }, 3000));
  // Drag by (+150, +40) in steps, as a hand would.
  ASSERT_TRUE(Xdotool("mousemove " + At(50, 50) + " mousedown 1"));
  PumpFor(100);
  for (int i = 1; i <= 5; ++i) {
    // The press was at (350, 250), 50 pixels into the window both ways. The last step puts the
    // pointer at (500, 290), which leaves the window at (450, 240).
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(350 + 30 * i) + " " + std::to_string(250 + 8 * i)));
    PumpFor(60);
  }
  ASSERT_TRUE(Xdotool("mouseup 1"));
  EXPECT_TRUE(PumpUntil([&] { return host_->Left() == 450 && host_->Top() == 240; }, 3000))
      << "window at " << host_->Left() << "," << host_->Top();
  EXPECT_TRUE(PumpUntil([&] { return !form_->Dragging(); }, 3000)) << "the release ends the drag";

  // Dragged to 7 pixels from the left edge of the work area: it snaps onto the edge.
  form_->SetMagnetic(true);
  ASSERT_TRUE(Xdotool("mousemove " + At(50, 50) + " mousedown 1"));
  PumpFor(100);
  // The window is again held 50 pixels from its left side, so a pointer at work_.Left + 57 would
  // put that side at work_.Left + 7 without the snap.
  const int target = work_.Left + 7 + 50;
  ASSERT_TRUE(Xdotool("mousemove " + std::to_string(target) + " " + std::to_string(host_->Top() + 50)));
  PumpFor(100);
  ASSERT_TRUE(Xdotool("mouseup 1"));
  EXPECT_TRUE(PumpUntil([&] { return host_->Left() == work_.Left && !form_->Dragging(); }, 3000))
      << "window at " << host_->Left();
  // The remembered normal position must be the snapped one too, not the 7 pixel offset at which
  // the mouse was released.
  EXPECT_EQ(form_->NormalPos().X, work_.Left);
}

TEST_F(LayerFormDisplayTest, TrayIconAppearsWhereThereIsATray) {
  const char* tray = std::getenv("DOCK_DISPLAY_TRAY");
  // An unset variable, or a value other than "1", means no tray is expected. The null test has to
  // come first because std::string cannot be built from a null pointer.
  const bool trayExpected = tray && std::string(tray) == "1";
  TIcon icon;
  icon.SetImage({16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200)});
  form_->SetIcon(&icon);
  form_->SetHint("dock");
  form_->SetIconVisible(true);
  // Whether the icon was accepted is read from the window system's own list, and that result picks
  // which window visibility is checked below.
  const bool added = !display_support::Windows().trayIcons().empty();
  EXPECT_EQ(added, trayExpected);
  if (added) {
    EXPECT_FALSE(IsWindowVisible(host_->Handle())) << "the window went to the tray";
    form_->SetIconVisible(false);
    EXPECT_TRUE(IsWindowVisible(host_->Handle()));
    EXPECT_TRUE(display_support::Windows().trayIcons().empty());
  } else {
    EXPECT_TRUE(IsWindowVisible(host_->Handle())) << "refused: the window stays";
  }
  PumpFor(100);
}

}  // namespace
