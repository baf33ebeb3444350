// Layered windows on a real X display: what a screenshot shows, where clicks go, pacing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/windows/layered_window.h"
#include "platform/desktop/x11_shape.h"
#include "tests/display/display_support.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using display_support::PumpFor;
using display_support::PumpUntil;
using display_support::Rgb;
using display_support::RunTool;
using testing_support::MessageLog;

class LayeredDisplayTest : public testing::Test {
 protected:
  void TearDown() override {
    // The tests' message logs are gone by now: the windows go without reaching them.
    for (HWND w : windows_) {
      SetWindowProc(w, [](TMessage&) {});
      DestroyWindow(w);
    }
    PumpFor(100);
  }
  HWND Host(TRect bounds, MessageLog& log, bool layered) {
    WindowParams params;
    params.bounds = bounds;
    const HWND wnd = CreateWindowHandle(params, log.Handler());
    if (layered) SetWindowLongA(wnd, GWL_EXSTYLE, GetWindowLongA(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    ShowWindow(wnd, SW_SHOW);
    windows_.push_back(wnd);
    return wnd;
  }
  static void Click(int x, int y) {
    ASSERT_TRUE(RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
  }
  std::vector<HWND> windows_;
};

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

std::string Text(Rgb c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

TEST_F(LayeredDisplayTest, CompositorIsRunningExactlyWhenThePassExpectsIt) {
  EXPECT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
}

// A 200 x 100 picture at (300, 300): columns 0-99 opaque red, 100-149 red at alpha 128,
// 150-199 alpha 0; over an ordinary window at (200, 200, 700, 600).
TEST_F(LayeredDisplayTest, PictureIsShownAndClicksOnAlphaZeroReachTheWindowBelow) {
  ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
  MessageLog belowLog, topLog;
  const HWND below = Host({200, 200, 700, 600}, belowLog, false);
  PumpFor(200);
  const HWND top = Host({300, 300, 310, 310}, topLog, true);
  std::vector<std::uint8_t> px(200 * 100 * 4, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 150; ++x) {
      const std::uint8_t a = x < 100 ? 255 : 128;
      std::uint8_t* p = &px[(y * 200 + x) * 4];
      p[0] = 0, p[1] = 0, p[2] = a, p[3] = a;  // premultiplied red
    }
  ASSERT_TRUE(UpdateLayeredWindow(top, px.data(), 200, 100, 800, 255));
  EXPECT_EQ(GetWindowBounds(top), (TRect{300, 300, 500, 400})) << "the picture's size at the same position";
  PumpFor(300);

  const Rgb red{255, 0, 0};
  display_support::Screenshot shot;
  Rgb lower, opaque, clear, half;
  // The X server and the compositor draw in their own time: look until it settles.
  const bool shown = PumpUntil(
      [&] {
        shot = display_support::TakeScreenshot();
        lower = shot.At(250, 250);
        opaque = shot.At(350, 350);
        clear = shot.At(480, 350);
        half = shot.At(425, 350);
        return Near(opaque, red, 2) && Near(clear, lower, 2) && !Near(lower, red, 40);
      },
      5000);
  EXPECT_TRUE(shown) << "below " << Text(lower) << " opaque " << Text(opaque) << " alpha-0 " << Text(clear);
  EXPECT_EQ(shot.At(550, 350).R, lower.R) << "nothing is drawn right of the picture";
  if (display_support::CompositorExpected()) {
    // Half-transparent red over the window below: red + below * (1 - 128/255).
    const double keep = 1.0 - 128.0 / 255.0;
    const Rgb expected{static_cast<int>(128 + lower.R * keep + 0.5), static_cast<int>(lower.G * keep + 0.5),
                       static_cast<int>(lower.B * keep + 0.5)};
    EXPECT_TRUE(Near(half, expected, 3)) << "blend " << Text(half) << " expected " << Text(expected);
  } else {
    // Without a compositor only alpha 0 is cut away; other pixels show their colour.
    EXPECT_TRUE(Near(half, Rgb{128, 0, 0}, 2)) << Text(half);
  }

  // A click on the opaque half reaches the layered window in its client coordinates.
  Click(350, 350);
  EXPECT_TRUE(PumpUntil([&] { return topLog.Numbers().size() >= 2 && topLog.Messages.back().Msg == WM_LBUTTONUP; }, 3000));
  bool sawDown = false;
  for (const auto& m : topLog.Messages)
    if (m.Msg == WM_LBUTTONDOWN) {
      sawDown = true;
      EXPECT_EQ(LoWordSigned(m.LParam), 50);
      EXPECT_EQ(HiWordSigned(m.LParam), 50);
      EXPECT_EQ(m.WParam & MK_LBUTTON, MK_LBUTTON);
    }
  EXPECT_TRUE(sawDown);
  for (const auto& m : belowLog.Messages) EXPECT_NE(m.Msg, WM_LBUTTONDOWN) << "the window below got the click";

  // A click on the alpha-0 part falls through to the window below.
  topLog.Clear();
  belowLog.Clear();
  PumpFor(600);  // not a double click
  Click(480, 360);
  bool belowDown = false;
  EXPECT_TRUE(PumpUntil(
      [&] {
        for (const auto& m : belowLog.Messages)
          if (m.Msg == WM_LBUTTONDOWN) {
            belowDown = true;
            EXPECT_EQ(LoWordSigned(m.LParam), 280);
            EXPECT_EQ(HiWordSigned(m.LParam), 160);
          }
        return belowDown;
      },
      3000));
  for (const auto& m : topLog.Messages) EXPECT_FALSE(IsMouseMessage(m.Msg) && m.Msg != WM_MOUSEMOVE) << m.Msg;
  (void)below;
}

// A w x h picture: columns [from, to) opaque in the premultiplied B, G, R given, the rest
// alpha 0.
std::vector<std::uint8_t> Band(int w, int h, int from, int to, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = from; x < to; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
  return px;
}

// Each frame replaces the whole picture and where clicks go: a frame of the same size whose
// alpha moved, and a larger one.
TEST_F(LayeredDisplayTest, LaterFramesReplaceThePictureAndWhereClicksGo) {
  ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
  MessageLog belowLog, topLog;
  const HWND below = Host({900, 200, 1500, 700}, belowLog, false);
  PumpFor(200);
  const HWND top = Host({1000, 300, 1010, 310}, topLog, true);
  // 200 x 100: first the left half red, then the right half green.
  const auto red = Band(200, 100, 0, 100, 0, 0, 255);
  const auto green = Band(200, 100, 100, 200, 0, 255, 0);
  ASSERT_TRUE(UpdateLayeredWindow(top, red.data(), 200, 100, 800, 255));
  PumpFor(100);
  ASSERT_TRUE(UpdateLayeredWindow(top, green.data(), 200, 100, 800, 255));

  Rgb lower, left, right;
  EXPECT_TRUE(PumpUntil(
      [&] {
        const display_support::Screenshot shot = display_support::TakeScreenshot();
        lower = shot.At(950, 250);
        left = shot.At(1050, 350);
        right = shot.At(1150, 350);
        return Near(right, Rgb{0, 255, 0}, 2) && Near(left, lower, 2);
      },
      5000))
      << "below " << Text(lower) << " left " << Text(left) << " right " << Text(right);

  // The left half no longer takes clicks; the right half does.
  Click(1050, 360);
  EXPECT_TRUE(PumpUntil(
      [&] {
        for (const auto& m : belowLog.Messages)
          if (m.Msg == WM_LBUTTONDOWN) return true;
        return false;
      },
      3000))
      << "the click on the part that became transparent did not reach the window below";
  for (const auto& m : topLog.Messages) EXPECT_NE(m.Msg, WM_LBUTTONDOWN);
  PumpFor(600);  // not a double click
  belowLog.Clear();
  Click(1150, 360);
  EXPECT_TRUE(PumpUntil([&] { return !topLog.Messages.empty() && topLog.Messages.back().Msg == WM_LBUTTONUP; }, 3000))
      << "the click on the part that became opaque did not reach the layered window";
  for (const auto& m : belowLog.Messages) EXPECT_NE(m.Msg, WM_LBUTTONDOWN);

  // A larger frame, all blue: it shows in full, beyond the old size too.
  const auto blue = Band(300, 150, 0, 300, 255, 0, 0);
  ASSERT_TRUE(UpdateLayeredWindow(top, blue.data(), 300, 150, 1200, 255));
  Rgb inside, beyond;
  EXPECT_TRUE(PumpUntil(
      [&] {
        const display_support::Screenshot shot = display_support::TakeScreenshot();
        inside = shot.At(1050, 350);
        beyond = shot.At(1280, 430);
        return Near(inside, Rgb{0, 0, 255}, 2) && Near(beyond, Rgb{0, 0, 255}, 2);
      },
      5000))
      << "inside " << Text(inside) << " beyond the old size " << Text(beyond);
  (void)below;
}

// Every pixel of the last frame reaches the screen, also where the server refuses the
// shared memory the frames would go through (a display reached over TCP: the run script's
// last pass).
TEST_F(LayeredDisplayTest, TheWindowShowsEveryPixelOfTheLastFrame) {
  ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
  MessageLog log;
  const HWND wnd = Host({600, 650, 610, 660}, log, true);
  constexpr int w = 64, h = 48;
  // Opaque pixels, each its own colour (what the compositor shows of them is exact).
  const auto frame = [&](int seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 4 + seed), p[1] = static_cast<std::uint8_t>(y * 5 + seed);
        p[2] = static_cast<std::uint8_t>((x + y) * 2 + seed * 3), p[3] = 255;
      }
    return px;
  };
  const auto first = frame(0);
  const auto second = frame(40);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, first.data(), w, h, w * 4, 255));
  PumpFor(100);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, second.data(), w, h, w * 4, 255));
  int wrong = 0;
  std::string firstWrong;
  const bool shown = PumpUntil(
      [&] {
        const display_support::Screenshot shot = display_support::TakeScreenshot();
        wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &second[(static_cast<std::size_t>(y) * w + x) * 4];
            const Rgb expected{p[2], p[1], p[0]};
            const Rgb seen = shot.At(600 + x, 650 + y);
            if (Near(seen, expected, 0)) continue;
            if (wrong++ == 0) firstWrong = std::to_string(x) + "," + std::to_string(y) + ": " + Text(seen) + " expected " + Text(expected);
          }
        return wrong == 0;
      },
      5000);
  EXPECT_TRUE(shown) << wrong << " pixels differ, first at " << firstWrong;
}

// Frames of straight pixels that go into the window's storage in one pass (the layered
// forms' way): after a partial frame every pixel shows the last one, also where the shared
// memory is refused and the frames take the ordinary way.
TEST_F(LayeredDisplayTest, StraightFramesShowEveryPixelOfTheLastOne) {
  ASSERT_TRUE(PumpUntil([] { return x11::CompositorRunning() == display_support::CompositorExpected(); }, 5000));
  MessageLog log;
  const HWND wnd = Host({700, 650, 710, 660}, log, true);
  constexpr int w = 64, h = 48;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  const auto paint = [&](int seed, const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 3 + seed), p[1] = static_cast<std::uint8_t>(y * 4 + seed);
        p[2] = static_cast<std::uint8_t>((x + y) * 2 + seed * 3), p[3] = 255;
      }
  };
  int wrong = 0;
  std::string firstWrong;
  const auto shows = [&] {
    return PumpUntil(
        [&] {
          const display_support::Screenshot shot = display_support::TakeScreenshot();
          wrong = 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
              const Rgb expected{p[2], p[1], p[0]};
              const Rgb seen = shot.At(700 + x, 650 + y);
              if (Near(seen, expected, 0)) continue;
              if (wrong++ == 0)
                firstWrong = std::to_string(x) + "," + std::to_string(y) + ": " + Text(seen) + " expected " + Text(expected);
            }
          return wrong == 0;
        },
        5000);
  };
  paint(0, {0, 0, w, h});
  ASSERT_TRUE(UpdateLayeredWindowStraight(wnd, px.data(), w * 4, w, h, 255, 1.0, {}));
  ASSERT_TRUE(shows()) << "first frame: " << wrong << " pixels differ, first at " << firstWrong;
  // Whatever paint the window's mapping asked for is done before the partial frames.
  PumpFor(200);
  for (int seed : {70, 140}) {
    const TRect part{10 + seed / 70, 5, 30, 20};
    paint(seed, part);
    ASSERT_TRUE(
        UpdateLayeredWindowStraight(wnd, px.data(), w * 4, w, h, 255, 1.0, std::span<const TRect>(&part, 1)));
  }
  EXPECT_TRUE(shows()) << wrong << " pixels differ, first at " << firstWrong;
}

TEST_F(LayeredDisplayTest, PresentsArePacedToTheRefreshInterval) {
  MessageLog log;
  const HWND wnd = Host({50, 700, 60, 710}, log, true);
  std::vector<std::uint8_t> px(64 * 64 * 4, 255);
  const auto interval = display_support::Windows().desktop().RefreshInterval();
  ASSERT_GT(interval, std::chrono::milliseconds(1));
  const int frames = 12;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), 64, 64, 256, 255));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // N frames are on screen for at least N - 1 intervals: none finishes unseen.
  EXPECT_GE(elapsed, (frames - 1) * interval);
}

TEST_F(LayeredDisplayTest, EmptyPictureIsRefusedAndTheWindowKeepsItsLastOne) {
  MessageLog log;
  const HWND wnd = Host({800, 300, 810, 310}, log, true);
  std::vector<std::uint8_t> px(40 * 30 * 4, 255);
  ASSERT_TRUE(UpdateLayeredWindow(wnd, px.data(), 40, 30, 160, 255));
  EXPECT_FALSE(UpdateLayeredWindow(wnd, px.data(), 0, 0, 0, 255));
  EXPECT_EQ(GetWindowBounds(wnd), (TRect{800, 300, 840, 330}));
  display_support::Screenshot shot;
  EXPECT_TRUE(PumpUntil(
      [&] {
        shot = display_support::TakeScreenshot();
        return Near(shot.At(820, 315), Rgb{255, 255, 255}, 2);
      },
      5000));
}

}  // namespace
