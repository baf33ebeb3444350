// The queue, the handler table and dispatch: posting order, the mouse pump, re-entrancy,
// replaced handlers, destroyed windows and handlers that throw.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/windows/window_system.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using testing_support::MessageLog;

class WindowMessagesTest : public testing_support::SimulatedDesktopFixture {};

TEST_F(WindowMessagesTest, PostedMessagesArriveLaterInPostingOrderAcrossWindows) {
  std::vector<std::pair<HWND, UINT>> seen;
  // The handlers capture these by reference, since each handle is known only after its window has
  // been created.
  HWND a = 0, b = 0;
  a = CreateHost({0, 0, 10, 10}, [&](TMessage& m) { seen.push_back({a, m.Msg}); });
  b = CreateUtility([&](TMessage& m) { seen.push_back({b, m.Msg}); });
  ASSERT_TRUE(PostMessage(a, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessage(b, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessage(a, WM_USER + 3, 7, -9));
  EXPECT_TRUE(seen.empty()) << "posting must not deliver at once";
  EXPECT_EQ(Pump(), 3);
  // The alternation a, b, a shows that all windows share one queue; a queue for each window could
  // deliver both messages of a together.
  const std::vector<std::pair<HWND, UINT>> expected{{a, WM_USER + 1}, {b, WM_USER + 2}, {a, WM_USER + 3}};
  EXPECT_EQ(seen, expected);
}

TEST_F(WindowMessagesTest, PostToDestroyedWindowIsRefusedAndQueuedMessagesAreDropped) {
  MessageLog log;
  const HWND wnd = CreateHost({0, 0, 10, 10}, log.Handler());
  PostMessage(wnd, WM_USER + 1, 0, 0);
  DestroyWindow(wnd);
  // Both messages are sent during DestroyWindow itself, without a pump, and the one queued earlier
  // is not among them.
  EXPECT_EQ(log.Numbers(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  log.Clear();
  EXPECT_FALSE(PostMessage(wnd, WM_USER + 2, 0, 0));
  EXPECT_FALSE(IsWindow(wnd));
  // A count of zero means that the waiting message was removed, not dispatched to nobody.
  EXPECT_EQ(Pump(), 0);
  EXPECT_TRUE(log.Messages.empty());
  // A handle is never handed out again, so nothing can reach a newer window by mistake.
  const HWND next = CreateHost({0, 0, 10, 10}, log.Handler());
  EXPECT_NE(next, wnd);
  DestroyWindow(wnd);  // unknown handle: ignored
  EXPECT_TRUE(IsWindow(next));
}

TEST_F(WindowMessagesTest, DestroyWindowFromInsideItsOwnDestroyMessageRunsOnce) {
  int destroys = 0;
  HWND wnd = 0;
  wnd = CreateHost({0, 0, 10, 10}, [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) {
      ++destroys;
      // The window is already being destroyed here, so this call has to return without sending
      // WM_DESTROY again; otherwise the two would call each other without end.
      DestroyWindow(wnd);
    }
  });
  DestroyWindow(wnd);
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(IsWindow(wnd));
}

// The exception reaches the caller, but only after the teardown is complete: WM_NCDESTROY is still
// sent, the native window is removed and the waiting message is dropped. Stopping at the throw
// would leave a half-dead window behind.
TEST_F(WindowMessagesTest, HandlerThatThrowsOnDestroyStillLosesItsWindow) {
  int ncdestroys = 0;
  const HWND wnd = CreateHost({0, 0, 10, 10}, [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) throw std::runtime_error("broken destroy");
    if (m.Msg == WM_NCDESTROY) ++ncdestroys;
  });
  PostMessage(wnd, WM_USER, 0, 0);
  EXPECT_THROW(DestroyWindow(wnd), std::runtime_error);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(ncdestroys, 1);
  EXPECT_EQ(desktop().Window(wnd), nullptr);
  EXPECT_EQ(Pump(), 0);
}

// Unlike an error thrown out of DestroyWindow, one thrown during dispatch does not reach the
// caller of Pump. It goes to OnException, the failed message still counts as dispatched, and the
// next window gets its message.
TEST_F(WindowMessagesTest, HandlerThatThrowsGoesToTheErrorReportAndDispatchGoesOn) {
  std::vector<std::string> reports;
  windows().OnException = [&](const std::exception& e) { reports.push_back(e.what()); };
  MessageLog log;
  const HWND bad = CreateHost({0, 0, 10, 10}, [](TMessage& m) {
    if (m.Msg == WM_USER) throw std::runtime_error("broken handler");
  });
  const HWND good = CreateHost({0, 0, 10, 10}, log.Handler());
  PostMessage(bad, WM_USER, 0, 0);
  PostMessage(good, WM_USER + 5, 0, 0);
  EXPECT_EQ(Pump(), 2);
  EXPECT_EQ(reports, std::vector<std::string>{"broken handler"});
  EXPECT_EQ(log.Numbers(), std::vector<UINT>{WM_USER + 5});
}

// WM_USER is 1024. Message 1024 passes through the hook to the saved handler; 1025 reaches the
// hook alone, which puts the saved handler back; 1026 then goes straight to that handler.
TEST_F(WindowMessagesTest, HandlerCanBeSavedReplacedAndRestoredAndReplaceItselfWhileRunning) {
  std::vector<std::string> seen;
  const HWND wnd = CreateHost({0, 0, 10, 10}, [&](TMessage& m) { seen.push_back("own " + std::to_string(m.Msg)); });
  const TWndMethod saved = GetWindowProc(wnd);
  SetWindowProc(wnd, [&](TMessage& m) {
    seen.push_back("hook " + std::to_string(m.Msg));
    if (m.Msg == WM_USER + 1) {
      // This replaces the handler that is executing. The dispatcher must keep the running one
      // alive until it returns, or the next line would use captures that have been freed.
      SetWindowProc(wnd, saved);  // gives the window back while this handler still runs
      seen.push_back("still running");
    } else {
      saved(m);  // hands the message on
    }
  });
  // Sent, so it is handled before the two messages below are even posted.
  SendMessage(wnd, WM_USER);
  PostMessage(wnd, WM_USER + 1, 0, 0);
  PostMessage(wnd, WM_USER + 2, 0, 0);
  Pump();
  const std::vector<std::string> expected{"hook 1024", "own 1024", "hook 1025", "still running", "own 1026"};
  EXPECT_EQ(seen, expected);
}

// WM_USER enters at depth 0. The nested send enters at depth 1 and returns, then the nested
// dispatch takes the second posted message, also at depth 1. The outer Pump finds nothing left, so
// there are three entries.
TEST_F(WindowMessagesTest, HandlerMayBeReenteredFromInsideItself) {
  std::vector<int> depthAtEntry;
  int depth = 0;
  HWND wnd = 0;
  wnd = CreateHost({0, 0, 10, 10}, [&](TMessage& m) {
    depthAtEntry.push_back(depth);
    ++depth;
    if (m.Msg == WM_USER) {
      SendMessage(wnd, WM_USER + 1);     // nested send
      windows().DispatchOne();           // nested dispatch of a posted message
    }
    --depth;
  });
  PostMessage(wnd, WM_USER, 0, 0);
  PostMessage(wnd, WM_USER + 2, 0, 0);
  Pump();
  EXPECT_EQ(depthAtEntry, (std::vector<int>{0, 1, 1}));
}

// A message has to match both the window and the range to be taken. The others are near misses:
// the wrong window, numbers outside the range, and one that lies just below its lower end.
TEST_F(WindowMessagesTest, MousePumpTakesOnlyTheWindowsMouseMessagesOldestFirst) {
  MessageLog log;
  const HWND host = CreateHost({0, 0, 100, 100}, log.Handler());
  const HWND other = CreateHost({200, 0, 300, 100}, log.Handler());
  PostMessage(host, WM_USER, 0, 0);
  PostMessage(host, WM_MOUSEMOVE, 0, MakeLParam(1, 2));
  PostMessage(other, WM_LBUTTONDOWN, 0, 0);
  PostMessage(host, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 4));
  PostMessage(host, WM_TIMER, 0, 0);
  PostMessage(host, WM_MBUTTONDBLCLK, MK_MBUTTON, MakeLParam(5, 6));
  PostMessage(host, WM_MOUSEMOVE - 1, 0, 0);

  std::vector<std::pair<UINT, LPARAM>> pumped;
  // PeekMessage fills this and removes the message from the queue; if it left the message there,
  // the loop below would not end.
  TMessage m;
  while (PeekMessage(m, host, WM_MOUSEMOVE, WM_MBUTTONDBLCLK)) pumped.push_back({m.Msg, m.LParam});
  const std::vector<std::pair<UINT, LPARAM>> expected{
      {WM_MOUSEMOVE, MakeLParam(1, 2)}, {WM_LBUTTONDOWN, MakeLParam(3, 4)}, {WM_MBUTTONDBLCLK, MakeLParam(5, 6)}};
  EXPECT_EQ(pumped, expected);
  EXPECT_TRUE(log.Messages.empty()) << "the pump must not dispatch";
  Pump();
  // What the pump passed over keeps its posting order. The WM_LBUTTONDOWN here belongs to the
  // other window, which writes to the same log.
  EXPECT_EQ(log.Numbers(), (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_TIMER, WM_MOUSEMOVE - 1}));
}

TEST_F(WindowMessagesTest, UtilityWindowDefaultHandlingAnswersZero) {
  // The answer travels back through m.Result, which is what SendMessage returns.
  const HWND util = CreateUtility([](TMessage& m) { m.Result = DefWindowProcA(0, m.Msg, m.WParam, m.LParam); });
  EXPECT_EQ(SendMessage(util, WM_USER + 77, 1, 2), 0);
  EXPECT_FALSE(IsWindowVisible(util));
  EXPECT_EQ(desktop().Window(util), nullptr) << "a utility window has no native window";
}

TEST_F(WindowMessagesTest, RunLoopServesUntilDoneAndEndSessionReachesTheApplication) {
  int served = 0;
  bool ended = false;
  const HWND wnd = CreateHost({0, 0, 10, 10}, [&](TMessage&) { ++served; });
  for (int i = 0; i < 5; ++i) PostMessage(wnd, WM_USER, 0, 0);
  // The condition has to be tested after every message: five are waiting, and the loop must stop
  // with two still queued.
  desktop().RunLoop([&] { return served == 3; });
  EXPECT_EQ(served, 3);
  desktop().OnEndSession = [&] { ended = true; };
  desktop().TriggerEndSession();
  EXPECT_TRUE(ended);
  // Losing the display ends the session too, unless the application asked to hear of it.
  ended = false;
  // OnDisplayLost is not set yet, so the loss falls through to OnEndSession.
  desktop().TriggerDisplayLost();
  EXPECT_TRUE(ended);
  bool lost = false;
  // Still true from the trigger before. Clearing it lets the last check show that OnDisplayLost
  // replaced the end of the session and did not merely run in addition.
  ended = false;
  desktop().OnDisplayLost = [&] { lost = true; };
  desktop().TriggerDisplayLost();
  EXPECT_TRUE(lost);
  EXPECT_FALSE(ended);
  desktop().ShowErrorReport("dock", "Something failed");
  // The report is recorded by the simulated desktop, so the test can read it back instead of
  // showing a window.
  ASSERT_EQ(desktop().ErrorReports().size(), 1u);
  EXPECT_EQ(desktop().ErrorReports()[0].Text, "Something failed");
}

}  // namespace
