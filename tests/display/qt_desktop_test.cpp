// The Qt desktop's loop, timers, cursor and monitors on a real X display (the end of the
// session is session_end_test's: it needs a process of its own).
#include <gtest/gtest.h>

#include "platform/windows/cursor.h"
#include "platform/windows/monitors.h"
#include "platform/windows/timers.h"
#include "tests/display/display_support.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using display_support::PumpUntil;
using display_support::Windows;
using display_support::RunTool;
using testing_support::MessageLog;

// Every test destroys the window itself. Its procedure usually captures test locals by reference,
// so the window must be gone before those locals are.
HWND Utility(TWndMethod proc) {
  WindowParams params;
  params.kind = WindowParams::Kind::Utility;
  return CreateWindowHandle(params, std::move(proc));
}

TEST(QtDesktopTest, PostedMessagesAreServedInOrderAlsoFromANestedLoop) {
  std::vector<UINT> seen;
  // Declared before the window exists so that the procedure can capture it; by the time the loop
  // serves WM_USER it holds the real handle.
  HWND wnd = 0;
  wnd = Utility([&](TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == WM_USER) {
      // A nested loop (as a modal dialog runs) keeps serving our queue.
      PostMessage(wnd, WM_USER + 10, 0, 0);
      // The two records posted behind WM_USER are older than WM_USER + 10, so this loop has to
      // serve them first. The condition therefore becomes true only at the fourth record, and seen
      // is never empty here because WM_USER was pushed above.
      PumpUntil([&] { return seen.back() == WM_USER + 10; }, 2000);
    }
  });
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_USER + 1, 0, 0);
  PostMessage(wnd, WM_USER + 2, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return seen.size() == 4; }, 3000));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 10}));
  DestroyWindow(wnd);
}

TEST(QtDesktopTest, ANestedLoopServesWhatWaitedBeforeItStarted) {
  // Nothing else may wake the loop: only a slow timer, as the last resort of a broken loop.
  display_support::SetTickerRunning(false);
  std::vector<UINT> seen;
  // Starts as true so that the test also fails when WM_USER + 1 is never served.
  bool wokenByTimer = true;
  HWND wnd = 0;
  wnd = Utility([&](TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == WM_USER) {
      // Nothing new is posted: the record behind this one must still be served in here.
      PumpUntil([&] { return seen.size() >= 2; }, 5000);
    } else if (m.Msg == WM_USER + 1) {
      // Read at the moment the second record arrives: a timer already pending by then means the
      // loop slept until it fired.
      wokenByTimer = Windows().timers().at({wnd, 5}).Pending;
    }
  });
  // 1500 ms is well inside the 5000 ms pump limits, so a loop that sleeps on the waiting record is
  // still woken and the test can tell why.
  ASSERT_NE(SetTimer(wnd, 5, 1500, nullptr), 0u);
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_USER + 1, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return seen.size() >= 2; }, 5000));
  display_support::SetTickerRunning(true);
  EXPECT_FALSE(wokenByTimer) << "the waiting record was served only when the timer fired";
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1}));
  DestroyWindow(wnd);
}

TEST(QtDesktopTest, IdleHandlersRunWhenTheQueueRunsDry) {
  const HWND wnd = Utility([](TMessage&) {});
  int idles = 0;
  const auto token = Windows().idle().Add([&] { ++idles; });
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_USER, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return idles == 1; }, 2000));
  // Had the handler run between the two messages, idles would be 1 with one record still waiting,
  // and this would report it.
  EXPECT_EQ(Windows().queue().Size(), 0u);
  // The handler refers to the local idles, so it has to leave the list before the test returns.
  Windows().idle().Remove(token);
  DestroyWindow(wnd);
}

TEST(QtDesktopTest, TimerCallbackRunsRepeatedlyFromTheQueueUntilKilled) {
  MessageLog log;
  const HWND util = Utility(log.Handler());
  int fired = 0;
  ASSERT_EQ(SetTimer(util, 2040, 20, [&](HWND w, UINT msg, std::uintptr_t id, std::uint32_t) {
              EXPECT_EQ(w, util);
              EXPECT_EQ(msg, WM_TIMER);
              EXPECT_EQ(id, 2040u);
              ++fired;
            }),
            2040u);
  EXPECT_TRUE(PumpUntil([&] { return fired >= 3; }, 3000));
  EXPECT_TRUE(KillTimer(util, 2040));
  // Taken after the kill. The 200 ms that follow cover about ten periods of 20 ms, so a timer that
  // survived, or a tick left in the queue, would raise the count.
  const int atKill = fired;
  display_support::PumpFor(200);
  EXPECT_EQ(fired, atKill);
  // A timer with a callback must not reach the window's own procedure as well.
  EXPECT_TRUE(log.Messages.empty());
  DestroyWindow(util);
}

TEST(QtDesktopTest, CursorPositionIsReadFromTheDisplay) {
  ASSERT_TRUE(RunTool("xdotool mousemove 123 456"));
  TPoint p;
  // Another process moves the pointer, so the position is polled until it matches rather than read
  // once.
  EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(p) && p == TPoint{123, 456}; }, 3000))
      << p.X << "," << p.Y;
}

TEST(QtDesktopTest, MonitorsAndWorkAreaAreReadFromTheDisplay) {
  // These values require the test display to be a single monitor of 1920 by 1080.
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  TRect work;
  // A panel reserving the bottom 40 rows announces it on the root window.
  ASSERT_TRUE(RunTool("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1920, 1040'"));
  EXPECT_TRUE(PumpUntil([&] { return SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && work == TRect{0, 0, 1920, 1040}; }, 3000))
      << work.Left << "," << work.Top << "," << work.Right << "," << work.Bottom;
  const HWND wnd = Utility([](TMessage&) {});
  const HWND host = [] {
    WindowParams p;
    p.bounds = {100, 100, 200, 200};
    return CreateWindowHandle(p, [](TMessage&) {});
  }();
  TMonitorInfo info;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST), &info));
  // The panel takes rows from the work area only: the monitor keeps 1080 rows while the work area
  // ends at 1080 - 40 = 1040.
  EXPECT_EQ(info.rcMonitor, (TRect{0, 0, 1920, 1080}));
  EXPECT_EQ(info.rcWork, (TRect{0, 0, 1920, 1040}));
  // The property belongs to the root window and outlives this process, so the full area is put
  // back for whatever runs next.
  ASSERT_TRUE(RunTool("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1920, 1080'"));
  EXPECT_TRUE(PumpUntil([&] { return SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && work == TRect{0, 0, 1920, 1080}; }, 3000));
  DestroyWindow(host);
  DestroyWindow(wnd);
}

}  // namespace

namespace {

TEST(QtDesktopHostWindowTest, HostWindowStaysOnTopAndKeepsOutOfTheTaskBar) {
  WindowParams params;
  // The caption is how xdotool finds the window, so no other window on the display may carry it.
  params.caption = "dock-host-window-probe";
  params.bounds = {20, 20, 60, 60};
  const HWND wnd = CreateWindowHandle(params, [](TMessage&) {});
  ShowWindow(wnd, SW_SHOW);
  display_support::PumpFor(300);
  const std::string query =
      "xprop -id \"$(xdotool search --name dock-host-window-probe | head -n1)\" _NET_WM_STATE | grep -q ";
  // The pipeline's exit status is that of grep -q, so it succeeds only when the state is listed.
  EXPECT_TRUE(RunTool(query + "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(RunTool(query + "_NET_WM_STATE_ABOVE"));
  DestroyWindow(wnd);
}

}  // namespace
