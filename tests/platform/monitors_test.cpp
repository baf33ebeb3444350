// Monitors: count, screen size, work area, the monitor nearest a window, unplugged ones.
#include <gtest/gtest.h>

#include "platform/windows/cursor.h"
#include "platform/windows/monitors.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;

// Checks the monitor, metrics and cursor queries against a simulated desktop whose monitors and
// cursor position each test sets. A test lays out the monitors, often with TwoMonitors, then calls
// the query functions and compares handles and rectangles. Some tests change the layout halfway to
// show what a query gives when monitors disappear. The nominal-screen test builds its own window
// system instead of using the fixture, because it must start with no monitors known.
class MonitorsTest : public testing_support::SimulatedDesktopFixture {
 protected:
  void TwoMonitors() {
    // The two share the edge x = 1920. One loses 40 rows at the bottom and the other 30 at the
    // top, so a swapped work area would show.
    desktop().SetMonitors({TMonitor{11, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                           TMonitor{22, {1920, 0, 3840, 1080}, {1920, 30, 3840, 1080}}});
  }
  // The handler ignores its messages; only the window's rectangle matters here.
  HWND Window(TRect r) { return CreateHost(r, [](TMessage&) {}); }
};

TEST_F(MonitorsTest, MetricsAndWorkAreaComeFromThePrimaryMonitor) {
  TwoMonitors();
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  // An unknown metric index yields 0.
  EXPECT_EQ(GetSystemMetrics(12345), 0);
  TRect work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (TRect{0, 0, 1920, 1040}));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(0x31, 0, &work, 0));
}

struct NearestCase {
  const char* name;
  TRect window;
  std::uint32_t flags;
  // 0 stands for no monitor.
  HMONITOR expected;
};

TEST_F(MonitorsTest, MonitorFromWindowTakesTheOneHoldingMostOfItOrTheNearest) {
  TwoMonitors();
  // The window from 1800 to 2100 has 120 columns on the first monitor and 180 on the second, so 22
  // wins; from 1700 to 2000 the split is 220 to 80, so 11 wins. The flags decide only when nothing
  // overlaps. An empty window has no area to compare and is placed by its position.
  const std::vector<NearestCase> cases{
      {"inside the first", {100, 100, 400, 400}, MONITOR_DEFAULTTONULL, 11},
      {"mostly on the second", {1800, 100, 2100, 400}, MONITOR_DEFAULTTONULL, 22},
      {"mostly on the first", {1700, 100, 2000, 400}, MONITOR_DEFAULTTONULL, 11},
      {"right of everything, nearest", {4000, 100, 4100, 200}, MONITOR_DEFAULTTONEAREST, 22},
      {"above the first, nearest", {100, -500, 200, -400}, MONITOR_DEFAULTTONEAREST, 11},
      {"off screen, primary", {4000, 100, 4100, 200}, MONITOR_DEFAULTTOPRIMARY, 11},
      {"off screen, null", {4000, 100, 4100, 200}, MONITOR_DEFAULTTONULL, 0},
      {"empty window on the second", {2500, 500, 2500, 500}, MONITOR_DEFAULTTONEAREST, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND wnd = Window(c.window);
    EXPECT_EQ(MonitorFromWindow(wnd, c.flags), c.expected);
  }
}

TEST_F(MonitorsTest, MonitorInfoGivesFullAndWorkRectangles) {
  TwoMonitors();
  // cbSize is left as constructed, and the call accepts it; the size 12 set further down is
  // refused.
  TMonitorInfo info;
  ASSERT_TRUE(GetMonitorInfoA(22, &info));
  EXPECT_EQ(info.rcMonitor, (TRect{1920, 0, 3840, 1080}));
  EXPECT_EQ(info.rcWork, (TRect{1920, 30, 3840, 1080}));
  EXPECT_EQ(info.dwFlags, 0u);
  ASSERT_TRUE(GetMonitorInfoA(11, &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  TMonitorInfo wrongSize;
  wrongSize.cbSize = 12;
  EXPECT_FALSE(GetMonitorInfoA(11, &wrongSize));
  EXPECT_FALSE(GetMonitorInfoA(11, nullptr));
  EXPECT_FALSE(GetMonitorInfoA(0, &info));
}

TEST_F(MonitorsTest, UnpluggedMonitorIsGoneAndWindowsFindTheRemainingOne) {
  TwoMonitors();
  const HWND wnd = Window({2000, 100, 2300, 400});
  const HMONITOR second = MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
  // The 40 is taken off the bottom, which gives a work area ending at 1040.
  desktop().SetSingleMonitor(1920, 1080, 40);
  TMonitorInfo info;
  EXPECT_FALSE(GetMonitorInfoA(second, &info)) << "a handle of an unplugged monitor";
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  // The window still starts at x = 2000, outside the remaining monitor, so only the nearest rule
  // can find one.
  const HMONITOR now = MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(GetMonitorInfoA(now, &info));
  EXPECT_EQ(info.rcWork, (TRect{0, 0, 1920, 1040}));
}

TEST_F(MonitorsTest, EveryMonitorGoneKeepsTheLastKnownOnes) {
  TwoMonitors();
  // Queried while both monitors exist, so there is a known list to fall back on.
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  desktop().SetMonitors({});
  TRect work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (TRect{0, 0, 1920, 1040}));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}

TEST(MonitorsNominalTest, NoMonitorEverSeenGivesANominalScreen) {
  testing_support::SimulatedWindowSystem sim;
  // Emptied before the first query, so no earlier list can be used.
  sim.desktop().SetMonitors({});
  TRect work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (TRect{0, 0, 1024, 768}));
}

TEST_F(MonitorsTest, CursorPositionComesFromTheDesktop) {
  // A recognisable start value shows that a failed call leaves the point alone.
  TPoint p{1, 2};
  desktop().SetCursor(std::nullopt);
  EXPECT_FALSE(GetCursorPos(p));
  EXPECT_EQ(p, (TPoint{1, 2}));
  // Negative coordinates are valid positions, not errors.
  desktop().SetCursor(TPoint{-5, 700});
  ASSERT_TRUE(GetCursorPos(p));
  EXPECT_EQ(p, (TPoint{-5, 700}));
}

}  // namespace
