// Frames written into the shared image in one pass: what is written, what is sent and when
// the window's shape needs computing, on a real X server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_frame_presenter.h"
#include "platform/graphics/blend.h"
#include "platform/windows/layered_window.h"
// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {

using platform::StraightFrame;
using platform::TRect;
using platform::x11::ChangedRect;

constexpr int kW = 40, kH = 30;

// Straight pixels: columns 0-19 opaque, each its own colour; the rest clear with a loud
// hidden colour.
std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> px(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      px[y * kW + x] = x < 20 ? 0xFF000000u | static_cast<std::uint32_t>(x * 9) << 16 | static_cast<std::uint32_t>(y * 7) << 8 | 0x40u
                              : 0x00FF00FFu;
  return px;
}

// What the window's storage must hold: premultiplied, then the constant alpha applied.
std::vector<std::uint32_t> Premultiplied(const std::vector<std::uint32_t>& straight, std::uint8_t constantAlpha) {
  std::vector<std::uint32_t> out(straight.size());
  platform::graphics::PremultiplyRowScalar(straight.data(), out.data(), static_cast<int>(straight.size()));
  platform::ApplyConstantAlpha(reinterpret_cast<std::uint8_t*>(out.data()), out.size() * 4, constantAlpha);
  return out;
}

std::vector<std::uint32_t> Stored(platform::x11::FramePresenter& presenter, int w, int h) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  std::memcpy(out.data(), presenter.Pixels(), out.size() * 4);
  return out;
}

class SharedImagePresentTest : public testing::Test {
 protected:
  void SetUp() override {
    dpy_ = platform::x11::TheDisplay();
    ASSERT_NE(dpy_, nullptr);
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, kW, kH, 0, 0, 0);
  }
  void TearDown() override {
    if (window_) XDestroyWindow(dpy_, window_);
    XSync(dpy_, False);
  }
  // Writes `straight` building on the last frame (but for the first) with `damage`.
  bool Stage(const std::vector<std::uint32_t>& straight, std::vector<TRect> damage, bool builds = true,
             std::uint8_t constantAlpha = 255, int w = kW, int h = kH) {
    damage_ = std::move(damage);
    StraightFrame f;
    f.Pixels = reinterpret_cast<const std::uint8_t*>(straight.data());
    f.Stride = static_cast<std::size_t>(w) * 4;
    f.Width = w;
    f.Height = h;
    f.ConstantAlpha = constantAlpha;
    f.Builds = builds;
    f.Damage = damage_;
    const bool staged = presenter_.StageStraight(window_, f, builds, changed_, &shownChanged_);
    if (staged) presenter_.Send(changed_);
    return staged;
  }

  Display* dpy_ = nullptr;
  Window window_ = 0;
  platform::x11::FramePresenter presenter_;
  std::vector<TRect> damage_;
  std::vector<ChangedRect> changed_;
  bool shownChanged_ = false;
};

}  // namespace

TEST_F(SharedImagePresentTest, OnlyWhatChangedInsideTheDamageIsWrittenAndSent) {
  std::vector<std::uint32_t> straight = Picture();
  // The first frame goes whole, whatever its damage.
  ASSERT_TRUE(Stage(straight, {{5, 5, 20, 20}}, false));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{0, 0, kW, kH}}));
  EXPECT_TRUE(shownChanged_);
  EXPECT_EQ(presenter_.Written(), (std::vector<TRect>{{0, 0, kW, kH}}));
  EXPECT_EQ(Stored(presenter_, kW, kH), Premultiplied(straight, 255));

  // The same frame again: nothing to send, no shape to compute.
  ASSERT_TRUE(Stage(straight, {{5, 5, 20, 20}}));
  EXPECT_TRUE(changed_.empty());
  EXPECT_FALSE(shownChanged_);
  EXPECT_EQ(presenter_.Written(), (std::vector<TRect>{{5, 5, 20, 20}}));

  // Two colours change inside the damage: their bounding box goes, the shape stays.
  straight[9 * kW + 7] ^= 0x00102030u;
  straight[15 * kW + 12] ^= 0x00010101u;
  ASSERT_TRUE(Stage(straight, {{5, 5, 20, 20}}));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{7, 9, 6, 7}}));
  EXPECT_FALSE(shownChanged_);

  // A clear pixel shown inside the second rectangle; one outside the damage is not looked at.
  const std::vector<std::uint32_t> before = Stored(presenter_, kW, kH);
  straight[25 * kW + 25] = 0xC8804020u;
  straight[2 * kW + 30] = 0xFFFFFFFFu;
  ASSERT_TRUE(Stage(straight, {{0, 0, 4, 4}, {22, 22, 30, 30}}));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{25, 25, 1, 1}}));
  EXPECT_TRUE(shownChanged_);
  std::vector<std::uint32_t> expected = Premultiplied(straight, 255);
  expected[2 * kW + 30] = before[2 * kW + 30];
  EXPECT_EQ(Stored(presenter_, kW, kH), expected);

  // The constant alpha changes every shown pixel and none of the clear ones; the pixel not
  // looked at before is written now, and shows.
  ASSERT_TRUE(Stage(straight, {{0, 0, kW, kH}}, true, 128));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{0, 0, 31, kH}}));
  EXPECT_TRUE(shownChanged_);
  EXPECT_EQ(Stored(presenter_, kW, kH), Premultiplied(straight, 128));
}

TEST_F(SharedImagePresentTest, AForgottenWindowOrANewSizeIsSentWhole) {
  const std::vector<std::uint32_t> straight = Picture();
  ASSERT_TRUE(Stage(straight, {}, false));
  // What the window shows is not known: all of it goes, though only the damage is written.
  presenter_.Forget();
  ASSERT_TRUE(Stage(straight, {{0, 0, 1, 1}}));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{0, 0, kW, kH}}));
  EXPECT_TRUE(shownChanged_);
  EXPECT_EQ(presenter_.Written(), (std::vector<TRect>{{0, 0, 1, 1}}));
  EXPECT_EQ(Stored(presenter_, kW, kH), Premultiplied(straight, 255));

  // A smaller frame: the image's rows are laid out anew, so it is written and sent whole
  // even where the caller would build on the last.
  std::vector<std::uint32_t> small(20 * 10, 0x80FFFFFFu);
  ASSERT_TRUE(Stage(small, {{0, 0, 2, 2}}, true, 255, 20, 10));
  EXPECT_EQ(changed_, (std::vector<ChangedRect>{{0, 0, 20, 10}}));
  EXPECT_EQ(presenter_.Written(), (std::vector<TRect>{{0, 0, 20, 10}}));
  EXPECT_EQ(Stored(presenter_, 20, 10), Premultiplied(small, 255));

  // A caller whose storage was not this image has it written whole.
  small[0] = 0;
  ASSERT_TRUE(Stage(small, {{5, 5, 6, 6}}, false, 255, 20, 10));
  EXPECT_EQ(presenter_.Written(), (std::vector<TRect>{{0, 0, 20, 10}}));
  EXPECT_EQ(Stored(presenter_, 20, 10), Premultiplied(small, 255));
}
