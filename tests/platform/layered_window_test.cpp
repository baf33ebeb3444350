// Layered windows: the extended style, the present (content, size, position, constant
// alpha), its failures and its pacing to the refresh interval.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/windows/layered_window.h"
#include "platform/windows/window_system.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing_support::MessageLog;

class LayeredWindowTest : public testing_support::SimulatedDesktopFixture {
 protected:
  HWND CreateLayered(MessageLog& log, TRect bounds = {40, 60, 140, 160}) {
    const HWND wnd = CreateHost(bounds, log.Handler());
    SetWindowLongA(wnd, GWL_EXSTYLE, GetWindowLongA(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    return wnd;
  }
};

// A w x h premultiplied picture with a row padding of `pad` bytes; pixel (x, y) is
// B = x, G = y, R = x + y, A = 255 - x (colour never above alpha).
std::vector<std::uint8_t> Picture(int w, int h, int pad) {
  const int stride = w * 4 + pad;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(stride) * h, 0xEE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[y * stride + x * 4];
      p[0] = x, p[1] = y, p[2] = x + y, p[3] = 255 - x;
    }
  return px;
}

TEST_F(LayeredWindowTest, ExtendedStyleIsReadAndWritten) {
  MessageLog log;
  const HWND wnd = CreateHost({0, 0, 10, 10}, log.Handler());
  EXPECT_EQ(GetWindowLongA(wnd, GWL_EXSTYLE), 0);
  EXPECT_EQ(SetWindowLongA(wnd, GWL_EXSTYLE, WS_EX_LAYERED | 0x8), 0);
  EXPECT_EQ(GetWindowLongA(wnd, GWL_EXSTYLE), WS_EX_LAYERED | 0x8);
  EXPECT_TRUE(desktop().Window(wnd)->Layered);
  EXPECT_EQ(SetWindowLongA(wnd, GWL_EXSTYLE, 0x8), WS_EX_LAYERED | 0x8);
  EXPECT_FALSE(desktop().Window(wnd)->Layered);
  EXPECT_EQ(GetWindowLongA(wnd, -16), 0) << "only the extended style is kept";
  DestroyWindow(wnd);
  EXPECT_EQ(GetWindowLongA(wnd, GWL_EXSTYLE), 0);
  EXPECT_EQ(SetWindowLongA(wnd, GWL_EXSTYLE, WS_EX_LAYERED), 0);
}

TEST_F(LayeredWindowTest, PresentShowsThePictureAtItsSizeAndAnUnchangedPosition) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  const auto px = Picture(7, 5, 12);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), 7, 5, 7 * 4 + 12, 255));
  ASSERT_EQ(desktop().Frames().size(), 1u);
  const auto& shown = desktop().Frames()[0];
  EXPECT_EQ(shown.Window, wnd);
  EXPECT_EQ(shown.Bounds, (TRect{40, 60, 47, 65}));
  EXPECT_EQ(GetWindowBounds(wnd), (TRect{40, 60, 47, 65}));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const std::uint8_t* p = &shown.Frame.Pixels[(y * 7 + x) * 4];
      EXPECT_EQ(p[0], x);
      EXPECT_EQ(p[1], y);
      EXPECT_EQ(p[2], x + y);
      EXPECT_EQ(p[3], 255 - x);
    }
  // The size change is reported like any other; the position is not.
  EXPECT_EQ(log.Numbers(), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE}));
  log.Clear();
  ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), 7, 5, 7 * 4 + 12, 255));
  EXPECT_TRUE(log.Messages.empty()) << "same size: nothing to report";
}

// The window's picture storage is reused from frame to frame: each frame still shows its own
// pixels only, whether it is larger or smaller than the one before.
TEST_F(LayeredWindowTest, FramesOfChangingSizeShowTheirOwnPixelsOnly) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  struct Size {
    int w, h, pad;
  };
  for (const Size s : {Size{7, 5, 12}, Size{3, 2, 0}, Size{9, 4, 4}, Size{9, 4, 0}, Size{1, 1, 0}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    const auto px = Picture(s.w, s.h, s.pad);
    ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), s.w, s.h, s.w * 4 + s.pad, 255));
    const auto& frame = desktop().Frames().back().Frame;
    ASSERT_EQ(frame.Width, s.w);
    ASSERT_EQ(frame.Height, s.h);
    ASSERT_EQ(frame.Pixels.size(), static_cast<std::size_t>(s.w) * s.h * 4);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const std::uint8_t* p = &frame.Pixels[(static_cast<std::size_t>(y) * s.w + x) * 4];
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{x, y, x + y, 255 - x}))
            << "(" << x << ", " << y << ")";
      }
    EXPECT_EQ(GetWindowBounds(wnd), (TRect{40, 60, 40 + s.w, 60 + s.h}));
  }
}

TEST_F(LayeredWindowTest, ConstantAlphaScalesEveryChannelLikeAFloatReference) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  // Every byte value, premultiplied-consistent: a grey ramp with alpha equal to colour; an
  // odd width so that the row does not end on a whole block.
  constexpr int kWidth = 259;
  std::vector<std::uint8_t> px(kWidth * 4);
  for (int i = 0; i < kWidth; ++i) px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = px[i * 4 + 3] = 255 - i % 256;
  for (int alpha : {0, 1, 77, 128, 200, 254, 255}) {
    SCOPED_TRACE(alpha);
    ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), kWidth, 1, kWidth * 4, static_cast<std::uint8_t>(alpha)));
    const auto& frame = desktop().Frames().back().Frame;
    for (int i = 0; i < kWidth; ++i) {
      const double expected = std::floor((255 - i % 256) * alpha / 255.0 + 0.5);
      ASSERT_EQ(frame.Pixels[i * 4 + 3], expected) << "value " << i;
      ASSERT_EQ(frame.Pixels[i * 4], expected) << "value " << i;
    }
  }
}

TEST_F(LayeredWindowTest, BadPresentsFailAndTheWindowKeepsItsLastPicture) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  const auto px = Picture(3, 3, 0);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), 3, 3, 12, 255));
  const TRect bounds = GetWindowBounds(wnd);
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 0, 0, 0, 255)) << "0 x 0";
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 3, 0, 12, 255)) << "no rows";
  EXPECT_FALSE(UpdateLayeredWindow(wnd, nullptr, 3, 3, 12, 255)) << "no picture";
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 3, 3, 11, 255)) << "stride shorter than a row";
  EXPECT_EQ(desktop().Frames().size(), 1u);
  EXPECT_EQ(GetWindowBounds(wnd), bounds);
  EXPECT_EQ(desktop().Window(wnd)->Frame->Width, 3);

  const HWND plain = CreateHost({0, 0, 3, 3}, log.Handler());
  EXPECT_FALSE(UpdateLayeredWindow(plain, px.data(), 3, 3, 12, 255)) << "not layered";
  DestroyWindow(wnd);
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 3, 3, 12, 255)) << "destroyed";
  EXPECT_EQ(desktop().Frames().size(), 1u);
}

TEST_F(LayeredWindowTest, PresentsArePacedToTheRefreshIntervalPerWindow) {
  desktop().SetRefreshInterval(20ms);
  MessageLog log;
  const HWND a = CreateLayered(log);
  const HWND b = CreateLayered(log);
  const auto px = Picture(2, 2, 0);
  const auto start = desktop().Now();
  ASSERT_TRUE(UpdateLayeredWindow(a, px.data(), 2, 2, 8, 255));
  EXPECT_EQ(desktop().Now(), start) << "a first present is not delayed";
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(UpdateLayeredWindow(a, px.data(), 2, 2, 8, 255));
  // Ten frames of one window: nine intervals between the first and the last.
  EXPECT_EQ(desktop().Now() - start, 9 * 20ms);
  const auto& frames = desktop().Frames();
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i].At - frames[i - 1].At, 20ms);
  // Another window has its own pace; time that passed anyway is not waited again.
  const auto before = desktop().Now();
  ASSERT_TRUE(UpdateLayeredWindow(b, px.data(), 2, 2, 8, 255));
  EXPECT_EQ(desktop().Now(), before);
  desktop().AdvanceTime(50ms);
  const auto later = desktop().Now();
  ASSERT_TRUE(UpdateLayeredWindow(a, px.data(), 2, 2, 8, 255));
  EXPECT_EQ(desktop().Now(), later);
}

TEST_F(LayeredWindowTest, UnavailableWithoutWindowSystemOrPerPixelAlpha) {
  EXPECT_TRUE(LayeredUpdateAvailable());
  desktop().SetLayeredSupported(false);
  EXPECT_FALSE(LayeredUpdateAvailable());
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  const auto px = Picture(2, 2, 0);
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 2, 2, 8, 255));
}


// Damage: of a frame of the size shown before only the damaged parts are read; a frame of
// another size, or one without damage, is read whole.
TEST_F(LayeredWindowTest, OnlyDamagedPartsOfAFrameOfTheSameSizeAreRead) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  std::vector<std::uint8_t> first(4 * 3 * 4, 10), second(4 * 3 * 4, 20), small(2 * 2 * 4, 30);
  const auto shownAt = [&](int x, int y) { return desktop().Frames().back().Frame.Pixels[(y * desktop().Frames().back().Frame.Width + x) * 4]; };
  const TRect corner[] = {{1, 1, 3, 2}};
  ASSERT_TRUE(UpdateLayeredWindow(wnd, first.data(), 4, 3, 16, 255, 1.0, corner)) << "the first present is whole";
  EXPECT_EQ(shownAt(0, 0), 10);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, second.data(), 4, 3, 16, 255, 1.0, corner));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(shownAt(x, y), corner[0].Contains({x, y}) ? 20 : 10) << x << "," << y;
  EXPECT_EQ(desktop().Frames().back().Frame.Damage, (std::vector<TRect>{{1, 1, 3, 2}}));
  ASSERT_TRUE(UpdateLayeredWindow(wnd, small.data(), 2, 2, 8, 255, 1.0, corner)) << "another size";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(shownAt(x, y), 30);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, small.data(), 2, 2, 8, 128, 1.0));
  EXPECT_EQ(shownAt(0, 0), 15) << "no damage: all of it, with the constant alpha";
}

// Written in place: the fill is asked for the damage of a frame that builds on the last
// one, for all of it otherwise; a fill that fails shows nothing and leaves nothing to build on.
TEST_F(LayeredWindowTest, AFillInPlaceWritesWhatThePresentNeeds) {
  MessageLog log;
  const HWND wnd = CreateLayered(log);
  std::vector<std::vector<TRect>> asked;
  const auto fillWith = [&](std::uint8_t value, bool answer) {
    return [&asked, value, answer](std::uint8_t* pixels, std::size_t stride, std::span<const TRect> rects) {
      asked.emplace_back(rects.begin(), rects.end());
      for (const TRect& r : rects)
        for (int y = r.Top; y < r.Bottom; ++y)
          std::memset(pixels + stride * y + 4 * r.Left, value, 4 * static_cast<std::size_t>(r.Width()));
      return answer;
    };
  };
  const auto shownAt = [&](int x, int y) {
    const LayeredFrame& f = desktop().Frames().back().Frame;
    return f.Pixels[(y * f.Width + x) * 4];
  };
  const TRect corner[] = {{1, 1, 3, 2}};
  const TRect whole{0, 0, 4, 3};
  ASSERT_TRUE(UpdateLayeredWindowInPlace(wnd, 4, 3, 255, 1.0, corner, fillWith(10, true)));
  ASSERT_TRUE(UpdateLayeredWindowInPlace(wnd, 4, 3, 128, 1.0, corner, fillWith(200, true)));
  EXPECT_EQ(shownAt(1, 1), 100) << "the constant alpha on what was written";
  EXPECT_EQ(shownAt(0, 0), 10) << "the rest as it was";
  const std::size_t frames = desktop().Frames().size();
  EXPECT_FALSE(UpdateLayeredWindowInPlace(wnd, 4, 3, 255, 1.0, corner, fillWith(50, false)));
  EXPECT_EQ(desktop().Frames().size(), frames) << "a failed fill presents nothing";
  ASSERT_TRUE(UpdateLayeredWindowInPlace(wnd, 4, 3, 255, 1.0, corner, fillWith(60, true)));
  EXPECT_EQ(shownAt(0, 0), 60);
  EXPECT_EQ(asked, (std::vector<std::vector<TRect>>{{whole}, {corner[0]}, {corner[0]}, {whole}}));
}

}  // namespace
