// Changes of the monitors and their work areas reach every host window as one message once
// the screens have been quiet for a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/windows/monitors.h"
#include "tests/support/simulated_desktop_fixture.h"

namespace {

using namespace platform;
using testing_support::MessageLog;
using std::chrono::milliseconds;

// Each test changes the simulated monitors, moves the simulated clock by hand and counts the
// screen messages that reached each window's log. Two host windows show that every one of them is
// told, and the utility window shows who is left out.
class ScreenChangesTest : public testing_support::SimulatedDesktopFixture {
 protected:
  // The monitors are set before any window exists, and the queue is served before the logs are
  // cleared, so messages from setting up do not count in a test.
  void SetUp() override {
    desktop().SetMonitors({Monitor(1, {0, 0, 1920, 1080}, 40)});
    host_ = CreateHost({0, 0, 50, 50}, log_.Handler());
    other_ = CreateHost({60, 0, 110, 50}, otherLog_.Handler(), false);
    CreateUtility(utilityLog_.Handler());
    Pump();
    log_.Clear();
    otherLog_.Clear();
  }
  // The panel is cut from the bottom of the work area only: {0, 0, 1920, 1080} with a panel of 40
  // keeps its full rectangle and gets a work area ending at 1040.
  static TMonitor Monitor(std::uintptr_t id, TRect full, int bottomPanel = 0) {
    return TMonitor{id, full, TRect{full.Left, full.Top, full.Right, full.Bottom - bottomPanel}};
  }
  // Lets `ms` pass, serving the queue.
  void Wait(int ms) {
    desktop().AdvanceTime(milliseconds(ms));
    Pump();
  }
  std::vector<TMessage> ScreenMessages(const MessageLog& log) const {
    std::vector<TMessage> out;
    for (const TMessage& m : log.Messages)
      if (m.Msg == WM_DISPLAYCHANGE || m.Msg == WM_SETTINGCHANGE) out.push_back(m);
    return out;
  }

  MessageLog log_, otherLog_, utilityLog_;
  HWND host_ = 0, other_ = 0;
};

TEST_F(ScreenChangesTest, EachKindOfChangeGivesItsMessageToEveryHostWindow) {
  // The cases build on each other, since each starts from the monitors the one before left. The
  // second keeps 1280x800 and only moves the work area's bottom from 760 to 710, hence the
  // work-area message. Plugging in a monitor still reports the first one's size; unplugging the
  // primary reports the remaining one, 3200 - 1280 = 1920 wide.
  const struct {
    const char* name;
    std::vector<TMonitor> monitors;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  } cases[] = {
      {"a new resolution", {Monitor(1, {0, 0, 1280, 800}, 40)}, WM_DISPLAYCHANGE, 32, MakeLParam(1280, 800)},
      {"a panel grows", {Monitor(1, {0, 0, 1280, 800}, 90)}, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0},
      {"a monitor plugged in", {Monitor(1, {0, 0, 1280, 800}, 90), Monitor(2, {1280, 0, 3200, 1080})}, WM_DISPLAYCHANGE, 32,
       MakeLParam(1280, 800)},
      {"the primary unplugged", {Monitor(2, {1280, 0, 3200, 1080})}, WM_DISPLAYCHANGE, 32, MakeLParam(1920, 1080)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    otherLog_.Clear();
    utilityLog_.Clear();
    desktop().ChangeMonitors(c.monitors);
    // One millisecond short of the settle time nothing may arrive, and the next millisecond must
    // bring the message, which pins the delay exactly.
    Wait(WindowSystem::kScreenSettleMs - 1);
    EXPECT_TRUE(ScreenMessages(log_).empty()) << "not before the screens are quiet";
    Wait(1);
    for (const MessageLog* log : {&log_, &otherLog_}) {
      const auto got = ScreenMessages(*log);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].Msg, c.msg);
      EXPECT_EQ(got[0].WParam, c.wp);
      EXPECT_EQ(got[0].LParam, c.lp);
    }
    EXPECT_TRUE(ScreenMessages(utilityLog_).empty()) << "message-only windows have no place on a screen";
  }
  log_.Clear();
  // These are the monitors the last case left, so there is no difference to report however long
  // the wait.
  desktop().ChangeMonitors({Monitor(2, {1280, 0, 3200, 1080})});
  Wait(1000);
  EXPECT_TRUE(ScreenMessages(log_).empty()) << "nothing changed";
}

TEST_F(ScreenChangesTest, AStormOfChangesGivesOneMessageAtItsEnd) {
  // Ten changes in a second, work areas and resolutions mixed: one monitor change, told once
  // the last one has settled.
  for (int i = 0; i < 10; ++i) {
    // The width differs from 1920 only when i is a multiple of 3: 1620 at 3, 1320 at 6 and 1020 at
    // 9. The last step therefore decides the size expected below.
    std::vector<TMonitor> monitors{Monitor(1, {0, 0, 1920 - (i % 3 == 0 ? 100 * i : 0), 1080}, 40 + i)};
    desktop().ChangeMonitors(monitors);
    Wait(100);
    EXPECT_TRUE(ScreenMessages(log_).empty()) << "change " << i;
  }
  Wait(WindowSystem::kScreenSettleMs);
  const auto got = ScreenMessages(log_);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Msg, WM_DISPLAYCHANGE);
  EXPECT_EQ(got[0].LParam, MakeLParam(1020, 1080));
  Wait(2000);
  EXPECT_EQ(ScreenMessages(log_).size(), 1u) << "and nothing after it";

  // Work areas only, however many: one work-area message.
  log_.Clear();
  // The size stays at the 1020x1080 the storm ended with, so only the panel differs, and the
  // pauses of 50 ms are too short for the screens to settle in between.
  for (int panel : {50, 60, 70}) {
    desktop().ChangeMonitors({Monitor(1, {0, 0, 1020, 1080}, panel)});
    Wait(50);
  }
  Wait(WindowSystem::kScreenSettleMs);
  const auto works = ScreenMessages(log_);
  ASSERT_EQ(works.size(), 1u);
  EXPECT_EQ(works[0].Msg, WM_SETTINGCHANGE);
  EXPECT_EQ(works[0].WParam, SPI_SETWORKAREA);
}

TEST_F(ScreenChangesTest, AWindowDestroyedDuringTheWaitIsNotTold) {
  desktop().ChangeMonitors({Monitor(1, {0, 0, 1280, 800})});
  // The window goes after the change but before the settle time is over, so the receivers must be
  // those alive when the message is sent.
  DestroyWindow(other_);
  Wait(WindowSystem::kScreenSettleMs);
  EXPECT_EQ(ScreenMessages(log_).size(), 1u);
  EXPECT_TRUE(ScreenMessages(otherLog_).empty());
}

}  // namespace
