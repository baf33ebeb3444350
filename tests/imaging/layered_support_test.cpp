// The binding of the layered-window update and the screen and monitor rectangles.
#include <gtest/gtest.h>

#include "imaging/layered_support.h"
#include "platform/windows/layered_window.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;

TEST(LayeredSupportBindingTest, FailsWithoutAWindowSystemAndBindsOnceOneExists) {
  ASSERT_FALSE(WindowSystem::Exists());
  // The steps must run in this order, from no window system through one without support to a bound
  // entry, because the entry is process-wide and stays set once bound.
  EXPECT_FALSE(imaging::LoadUpdateLayeredWindow());
  {
    // The simulation lives only in this block, so the last check of the test runs after it has
    // been destroyed.
    testing_support::SimulatedWindowSystem sim;
    sim.desktop().SetLayeredSupported(false);
    EXPECT_FALSE(imaging::LoadUpdateLayeredWindow()) << "no per-pixel alpha";
    sim.desktop().SetLayeredSupported(true);
    ASSERT_TRUE(imaging::LoadUpdateLayeredWindow());
    const auto entry = imaging::UpdateLayeredWindow;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(imaging::LoadUpdateLayeredWindow());
    EXPECT_EQ(imaging::UpdateLayeredWindow, entry) << "the same entry both times";

    // The entry presents like the window system's own call.
    WindowParams params;
    params.bounds = {5, 6, 7, 8};
    const HWND wnd = CreateWindowHandle(params, [](TMessage&) {});
    // The layered style has to be set first, as the Windows call of that name works only on
    // layered windows.
    SetWindowLongA(wnd, GWL_EXSTYLE, WS_EX_LAYERED);
    const std::uint8_t px[4] = {1, 2, 3, 4};
    // One pixel, four bytes per row, full alpha. Exactly one frame with these bytes must arrive,
    // so the binding itself has presented nothing.
    EXPECT_TRUE(imaging::UpdateLayeredWindow(wnd, px, 1, 1, 4, 255, 1.0, {}));
    ASSERT_EQ(sim.desktop().Frames().size(), 1u);
    EXPECT_EQ(sim.desktop().Frames()[0].Frame.Pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  }
  EXPECT_NE(imaging::UpdateLayeredWindow, nullptr) << "never reset";
}

class LayeredSupportTest : public testing_support::SimulatedDesktopFixture {
 protected:
  HWND Window(TRect r) { return CreateHost(r, [](TMessage&) {}); }
};

TEST_F(LayeredSupportTest, SingleMonitorGivesTheScreenRectForEveryWindow) {
  desktop().SetSingleMonitor(1920, 1080, 40);
  EXPECT_FALSE(imaging::MultiMonitorAvailable());
  // True asks for the work area, which leaves out the 40 rows reserved at the bottom: 1080 - 40 =
  // 1040. False gives the full screen.
  EXPECT_EQ(imaging::GetScreenRect(true), (TRect{0, 0, 1920, 1040}));
  EXPECT_EQ(imaging::GetScreenRect(false), (TRect{0, 0, 1920, 1080}));
  // One window on the screen, one far beyond it and one to its left; with a single monitor the
  // position makes no difference.
  for (TRect r : {TRect{0, 0, 10, 10}, TRect{5000, 5000, 5100, 5100}, TRect{-300, 0, -200, 10}}) {
    const HWND wnd = Window(r);
    EXPECT_EQ(imaging::GetMonitorRect(wnd, true), imaging::GetScreenRect(true));
    EXPECT_EQ(imaging::GetMonitorRect(wnd, false), imaging::GetScreenRect(false));
  }
}

TEST_F(LayeredSupportTest, WindowMostlyOnTheSecondMonitorGetsThatMonitorsRectangles) {
  desktop().SetMonitors({TMonitor{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                         TMonitor{2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
  EXPECT_TRUE(imaging::MultiMonitorAvailable());
  // The window spans x 1800 to 2153: 120 columns on the first monitor and 233 on the second. The
  // larger part decides, although the left edge lies on the first.
  const HWND wnd = Window({1800, 100, 2153, 752});
  EXPECT_EQ(imaging::GetMonitorRect(wnd, true), (TRect{1920, 0, 3840, 1040}));
  EXPECT_EQ(imaging::GetMonitorRect(wnd, false), (TRect{1920, 0, 3840, 1080}));
  // A window that is gone has no monitor: the primary one's rectangle is used.
  DestroyWindow(wnd);
  EXPECT_EQ(imaging::GetMonitorRect(wnd, true), (TRect{0, 0, 1920, 1040}));
}

}  // namespace
