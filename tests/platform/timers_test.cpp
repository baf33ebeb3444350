// Timers: callbacks run from the queue, one waiting record at most, kill and reset.
#include <gtest/gtest.h>

#include "platform/windows/timers.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing_support::MessageLog;

class TimersTest : public testing_support::SimulatedDesktopFixture {
 protected:
  struct Call {
    HWND wnd;
    UINT msg;
    std::uintptr_t id;
  };
  // Filled only when a callback really runs, so an empty list also proves that no record was
  // dispatched.
  std::vector<Call> calls;
  // The callback captures the fixture and so must not run after it is gone. The last argument is
  // ignored.
  TIMERPROC Recorder() {
    return [this](HWND w, UINT m, std::uintptr_t id, std::uint32_t) { calls.push_back({w, m, id}); };
  }
};

TEST_F(TimersTest, CallbackRunsFromTheQueueAboutEveryInterval) {
  MessageLog log;
  const HWND util = CreateUtility(log.Handler());
  ASSERT_EQ(SetTimer(util, 2040, 100, Recorder()), 2040u);
  // One millisecond short of the interval nothing may be queued; the next millisecond makes the
  // timer due, but only Pump runs the callback.
  desktop().AdvanceTime(99ms);
  EXPECT_EQ(Pump(), 0);
  desktop().AdvanceTime(1ms);
  EXPECT_TRUE(calls.empty()) << "the callback waits for the queue";
  EXPECT_EQ(Pump(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].wnd, util);
  EXPECT_EQ(calls[0].msg, WM_TIMER);
  EXPECT_EQ(calls[0].id, 2040u);
  for (int i = 0; i < 5; ++i) {
    desktop().AdvanceTime(100ms);
    // Pumping after every step matters: five intervals without it would leave one waiting record
    // and give one call instead of five.
    Pump();
  }
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_TRUE(log.Messages.empty()) << "a timer with a callback does not reach the handler";
}

TEST_F(TimersTest, OneRecordWaitsAtMostWhileTheQueueIsBusy) {
  const HWND util = CreateUtility([](TMessage&) {});
  SetTimer(util, 1, 10, Recorder());
  // The first expiry queues a record; the other nine find it still waiting and add none.
  for (int i = 0; i < 10; ++i) desktop().AdvanceTime(10ms);
  EXPECT_EQ(windows().queue().Size(), 1u);
  Pump();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimersTest, KilledTimerStopsAndItsWaitingRecordIsDropped) {
  const HWND util = CreateUtility([](TMessage&) {});
  SetTimer(util, 7, 50, Recorder());
  desktop().AdvanceTime(50ms);
  // The timer has already expired and its record is in the queue, so killing must remove both. The
  // first Pump would reveal a leftover record, the second a timer still running.
  EXPECT_TRUE(KillTimer(util, 7));
  EXPECT_FALSE(KillTimer(util, 7)) << "killed twice";
  EXPECT_FALSE(KillTimer(util, 8)) << "never set";
  Pump();
  desktop().AdvanceTime(500ms);
  Pump();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(desktop().Timers().empty());
}

// The new interval counts from the reset. The timer is reset at 50 ms with an interval of 200, so
// it is due at 250 and must stay silent at 249.
TEST_F(TimersTest, ResetTimerTakesTheNewIntervalAndCallbackAndDropsTheOldRecord) {
  const HWND util = CreateUtility([](TMessage&) {});
  int old = 0;
  SetTimer(util, 3, 50, [&](HWND, UINT, std::uintptr_t, std::uint32_t) { ++old; });
  desktop().AdvanceTime(50ms);  // a record of the old setting waits
  SetTimer(util, 3, 200, Recorder());
  Pump();
  EXPECT_EQ(old, 0);
  EXPECT_TRUE(calls.empty());
  desktop().AdvanceTime(199ms);
  Pump();
  EXPECT_TRUE(calls.empty());
  desktop().AdvanceTime(1ms);
  Pump();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TimersTest, CallbackMayKillItsOwnTimerAndTimersWithoutCallbackReachTheHandler) {
  MessageLog log;
  const HWND util = CreateUtility(log.Handler());
  int fired = 0;
  // The timer is removed while its own callback is running, so the code that calls it must not
  // rely on the timer's entry afterwards.
  SetTimer(util, 1, 10, [&](HWND w, UINT, std::uintptr_t id, std::uint32_t) {
    ++fired;
    KillTimer(w, id);
  });
  SetTimer(util, 2, 10, nullptr);
  desktop().AdvanceTime(10ms);
  Pump();
  // In this second round only timer 2 is left, which gives one call for timer 1 and two messages
  // for timer 2 in all.
  desktop().AdvanceTime(10ms);
  Pump();
  EXPECT_EQ(fired, 1);
  ASSERT_EQ(log.Numbers(), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
  EXPECT_EQ(log.Messages[0].WParam, 2u);
  // A WM_TIMER somebody posts is an ordinary message.
  log.Clear();
  // No timer 99 exists, so the message must not be mistaken for the record of a killed timer and
  // dropped.
  PostMessage(util, WM_TIMER, 99, 0);
  Pump();
  EXPECT_EQ(log.Numbers(), std::vector<UINT>{WM_TIMER});
}

TEST_F(TimersTest, TimersNeedALiveWindowAndGoWithIt) {
  const HWND util = CreateUtility([](TMessage&) {});
  EXPECT_EQ(SetTimer(util, 0, 10, Recorder()), 0u) << "identifier 0";
  SetTimer(util, 5, 10, Recorder());
  desktop().AdvanceTime(10ms);
  // A record is waiting at this moment; it must go together with the timer, or Pump would call
  // back for a dead window.
  DestroyWindow(util);
  Pump();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(desktop().Timers().empty());
  EXPECT_FALSE(KillTimer(util, 5));
  EXPECT_EQ(SetTimer(util, 5, 10, Recorder()), 0u);
  // An interval below the floor is raised to it.
  const HWND other = CreateUtility([](TMessage&) {});
  SetTimer(other, 1, 0, Recorder());
  // The timer table is keyed by window and identifier together, so two windows may use the same
  // number.
  EXPECT_EQ(desktop().Timers().at({other, 1}).Interval, 10u);
}

}  // namespace
