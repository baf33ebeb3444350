// The launcher on screens of every scale: the window and its geometry stay logical, the
// pictures are made at the screen's resolution, the mouse is judged in logical pixels.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "layers/image_layer_control.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "layers/text_layer_control.h"
#include "platform/windows/window_system.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using platform::TRect;

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

class HiDpiTest : public LauncherFixture {
 protected:
  const platform::LayeredFrame& Shown(TForm1* f) {
    const auto* w = desktop_->Window(f->Handle());
    EXPECT_TRUE(w && w->Frame);
    return *w->Frame;
  }
  // Columns with alpha > 0 along the picture's middle row.
  static int OpaqueColumns(const imaging::TBitmap32& b) {
    if (b.Height() <= 0) return 0;
    const std::uint8_t* row = b.Image().Bits() + static_cast<std::ptrdiff_t>(b.Height() / 2) * b.Image().Stride();
    int n = 0;
    for (int x = 0; x < b.Width(); ++x) n += row[4 * x + 3] != 0;
    return n;
  }
  // Hovers button i until its zoom ended.
  void Hover(int i) {
    Move(OnPanel());
    Move(OnButton(i));
  }
};

const double kScales[] = {1.0, 1.25, 1.5, 2.0, 3.0};

TEST_F(HiDpiTest, TheWindowIsLogicalItsFrameAndPicturesAreDevicePixels) {
  dir_.Write("config.ini", "[button2]\nHint=Files\n");
  for (const double s : kScales) {
    SCOPED_TRACE("scale " + std::to_string(s));
    scale_ = s;
    TForm1* f = StartAndShow();
    // Placed in logical pixels at the left of the work area, centred.
    EXPECT_EQ(platform::GetWindowBounds(f->Handle()), (TRect{0, kWindowTop, 353, kWindowTop + 652}));
    EXPECT_EQ(f->LayerForm1->Scale(), s);
    const platform::LayeredFrame& frame = Shown(f);
    EXPECT_EQ(frame.Width, Round(353 * s));
    EXPECT_EQ(frame.Height, Round(652 * s));
    EXPECT_EQ(frame.Scale, s);
    // Every control's picture is its bounds in device pixels, edges rounded alike.
    for (layers::TCustomLayerControl* c : std::vector<layers::TCustomLayerControl*>{
             f->ImageLayerControl1, Button(f, 0), Button(f, 5), f->ImageLayerControl2}) {
      SCOPED_TRACE(c->Name());
      const TRect b = c->BoundsRect();
      const TRect device{Round(b.Left * s), Round(b.Top * s), Round(b.Right * s), Round(b.Bottom * s)};
      EXPECT_EQ(c->DeviceBounds(), device);
      if (c->LayerBitmap().Width() > 0) {
        EXPECT_EQ(c->LayerBitmap().Width(), device.Width());
        EXPECT_EQ(c->LayerBitmap().Height(), device.Height());
      }
    }
    // The strip is drawn at the screen's scale, not stretched: its opaque part is 19 logical
    // columns, so 19 * s device columns (rounded at each edge).
    EXPECT_NEAR(OpaqueColumns(f->ImageLayerControl1->LayerBitmap()), 19 * s, 1.0);
    // The mouse, in logical pixels, finds the same buttons at every scale.
    Hover(2);
    EXPECT_EQ(f->LayerForm1->CurrentControl(), Button(f, 2));
    EXPECT_TRUE(f->ImageLayerControl2->Visible());
    EXPECT_NEAR(OpaqueColumns(f->ImageLayerControl1->LayerBitmap()), 68 * s, 1.0);
    app_.reset();
  }
}

// A picture's logical size is its own, but at most 100 on its longer side; it is drawn at
// zoom x logical size x scale device pixels from its full resolution.
TEST_F(HiDpiTest, PicturesAreDrawnAtZoomTimesLogicalSizeTimesScale) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  WritePicture(dir_.file("picture/p100.png"), 100, 100);
  WritePicture(dir_.file("picture/p256.png"), 256, 256);
  WritePicture(dir_.file("picture/p60.png"), 60, 60);
  WritePicture(dir_.file("picture/wide.png"), 300, 150);
  dir_.Write("picture/v50.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'>"
             "<rect x='0' y='0' width='50' height='50' fill='#00c800'/></svg>");
  const struct {
    std::string picture;
    int logical;  // drawn width at zoom 1 and scale 1
  } pictures[] = {{"p100.png", 100}, {"p256.png", 100}, {"p60.png", 60}, {"wide.png", 100}, {"v50.svg", 50}};
  std::string config;
  for (int i = 0; i < 5; ++i) config += "[button" + std::to_string(i) + "]\nPicture=" + pictures[i].picture + "\n";
  dir_.Write("config.ini", config);
  for (const double s : kScales) {
    scale_ = s;
    TForm1* f = StartAndShow();
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(pictures[i].picture + " at scale " + std::to_string(s));
      Hover(i);
      ASSERT_EQ(Button(f, i)->Effect()->CurrentScale, 1.0f);
      // The cell (125 logical) clips nothing of a 100-logical picture any more.
      EXPECT_EQ(OpaqueColumns(Button(f, i)->LayerBitmap()), Round(pictures[i].logical * s));
      // A resting neighbour at 0.8.
      const int neighbour = i == 0 ? 1 : i - 1;
      if (neighbour < 5) {
        EXPECT_EQ(OpaqueColumns(Button(f, neighbour)->LayerBitmap()),
                  static_cast<int>(std::nearbyint(pictures[neighbour].logical * 0.8f * s)));
      }
    }
    app_.reset();
  }
}

// A scalable picture is rendered at the device size it is shown at: its edge is as sharp
// at scale 2 as at scale 1 (one column of partial coverage at most), where a 1x rendering
// stretched up would smear it over two.
TEST_F(HiDpiTest, AScalablePictureIsRenderedAtTheDeviceSizeNotStretched) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  // A 40 x 40 picture whose left half is opaque: its edge at x = 20 is a pixel boundary.
  dir_.Write("picture/half.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
             "<rect x='0' y='0' width='20' height='40' fill='#000000'/></svg>");
  dir_.Write("config.ini", "[button0]\nPicture=half.svg\nInterpolation_Style=8\n");
  for (const double s : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    scale_ = s;
    TForm1* f = StartAndShow();
    Hover(0);
    const imaging::TBitmap32& b = Button(f, 0)->LayerBitmap();
    const std::uint8_t* row = b.Image().Bits() + static_cast<std::ptrdiff_t>(b.Height() / 2) * b.Image().Stride();
    int partial = 0, opaque = 0;
    for (int x = 0; x < b.Width(); ++x) {
      partial += row[4 * x + 3] != 0 && row[4 * x + 3] != 255;
      opaque += row[4 * x + 3] == 255;
    }
    EXPECT_LE(partial, 1);
    EXPECT_NEAR(opaque, 20 * s, 1);
    app_.reset();
  }
}

// The window moves to a screen of another scale: the next frames are made at the new scale.
TEST_F(HiDpiTest, AScaleChangeRedrawsEverythingAtTheNewScale) {
  ::mkdir(dir_.file("picture").c_str(), 0755);
  WritePicture(dir_.file("picture/p100.png"), 100, 100);
  dir_.Write("config.ini", "[button3]\nPicture=p100.png\n");
  TForm1* f = StartAndShow();
  Hover(3);
  ASSERT_EQ(Shown(f).Width, 353);
  ASSERT_EQ(OpaqueColumns(Button(f, 3)->LayerBitmap()), 100);
  for (const double s : {2.0, 1.5, 1.0}) {
    SCOPED_TRACE("to scale " + std::to_string(s));
    desktop_->ChangeMonitors({platform::TMonitor{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, s}});
    desktop_->AdvanceTime(std::chrono::milliseconds(300));  // the coalesced change
    desktop_->Pump();
    EXPECT_EQ(f->LayerForm1->Scale(), s);
    EXPECT_EQ(Shown(f).Width, Round(353 * s));
    EXPECT_EQ(Shown(f).Scale, s);
    EXPECT_EQ(platform::GetWindowBounds(f->Handle()).Width(), 353);
    EXPECT_EQ(OpaqueColumns(Button(f, 3)->LayerBitmap()), Round(100 * s));
    EXPECT_EQ(f->Bitmaps32List1->GetBitmap(0)->Width(), Round(100 * s)) << "the panel drawn for the screen";
    // Still where the mouse is, in logical pixels.
    Move(OnButton(4));
    EXPECT_EQ(f->LayerForm1->CurrentControl(), Button(f, 4));
    Move(OnButton(3));
  }
}

}  // namespace
}  // namespace app
