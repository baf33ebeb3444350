// Actions and their list: a speed button shows its action and runs it; the list's OnUpdate
// runs when the application is idle, once each time the queue runs dry, and not for a hidden
// form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

using ActionListTest = DialogFixture;

TEST_F(ActionListTest, TheActionEnablesItsSpeedButtonAndAClickRunsIt) {
  dialog_->Show();
  const HWND button = dialog_->SpeedButton3->Handle();
  dialog_->Action3->SetEnabled(false);
  EXPECT_FALSE(dialog_->SpeedButton3->Enabled());
  EXPECT_FALSE(Native(dialog_->SpeedButton3).Shown.Enabled);
  EXPECT_FALSE(controls().Click(button)) << "a disabled button cannot be clicked";
  dialog_->Action3->SetEnabled(true);
  ASSERT_TRUE(controls().Click(button));
  EXPECT_EQ(dialog_->events, std::vector<std::string>{}) << "the click waits in the queue";
  desktop().PumpOne();
  EXPECT_EQ(dialog_->events, std::vector<std::string>{"Action3Execute"});
  // Run by the program, a disabled action does nothing.
  dialog_->Action3->SetEnabled(false);
  EXPECT_FALSE(dialog_->Action3->Execute());
  dialog_->Action3->SetEnabled(true);
  EXPECT_TRUE(dialog_->Action3->Execute());
  EXPECT_EQ(dialog_->events, (std::vector<std::string>{"Action3Execute", "Action3Execute"}));
  // A button with its own OnClick runs that instead.
  dialog_->SpeedButton3->OnClick = TNotifyEvent([this](TObject*) { dialog_->events.push_back("own click"); });
  ASSERT_TRUE(controls().Click(button));
  desktop().PumpOne();
  EXPECT_EQ(dialog_->events.back(), "own click");
}

TEST_F(ActionListTest, OnUpdateRunsWhenTheQueueRunsDryAndMayEnableControls) {
  // The editor's rule: the action and the edit box are enabled exactly when an item is
  // selected.
  dialog_->noteUpdates = true;
  dialog_->onUpdate = [this] {
    const bool selected = dialog_->ListBox1->ItemIndex() >= 0;
    dialog_->Action3->SetEnabled(selected);
    dialog_->Edit1->SetEnabled(selected);
  };
  dialog_->Show();
  const HWND utility = [] {
    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    return CreateWindowHandle(params, [](TMessage&) {});
  }();
  PostMessage(utility, WM_USER, 0, 0);
  PostMessage(utility, WM_USER, 0, 0);
  EXPECT_EQ(Pump(), 2);
  // Once for the two messages: the queue ran dry once.
  EXPECT_EQ(dialog_->events, std::vector<std::string>{"ActionList1Update Action3"});
  EXPECT_FALSE(dialog_->SpeedButton3->Enabled());
  EXPECT_FALSE(controls().Reachable(dialog_->Edit1->Handle()));
  // The user selects: the click, then the update that follows it.
  ASSERT_TRUE(controls().Select(dialog_->ListBox1->Handle(), 0));
  EXPECT_EQ(Pump(), 1) << "the update posts nothing: no loop of updates";
  EXPECT_EQ(dialog_->events,
            (std::vector<std::string>{"ActionList1Update Action3", "ListBox1Click 0", "ActionList1Update Action3"}));
  EXPECT_TRUE(dialog_->SpeedButton3->Enabled());
  EXPECT_TRUE(controls().Reachable(dialog_->SpeedButton3->Handle()));
  EXPECT_TRUE(controls().Reachable(dialog_->Edit1->Handle()));
  // Nothing happens, nothing is asked: the update does not run by itself.
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(dialog_->events.size(), 3u);
  // A hidden form's actions are not asked.
  dialog_->Hide();
  PostMessage(utility, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(dialog_->events.size(), 3u);
  DestroyWindow(utility);
}

TEST_F(ActionListTest, AnUpdateHandlerThatFailsIsReportedAndTheNextIdleAsksAgain) {
  int calls = 0;
  dialog_->onUpdate = [&] {
    if (++calls == 1) throw Exception("update failed");
  };
  dialog_->Show();
  controls().Select(dialog_->ListBox1->Handle(), 1);
  Pump();
  controls().Select(dialog_->ListBox1->Handle(), 2);
  Pump();
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(desktop().ErrorReports().size(), 1u);
  EXPECT_EQ(desktop().ErrorReports()[0].Text, "update failed");
}

TEST_F(ActionListTest, ActionsLeaveTheirListAndControlsLetGoOfGoneActions) {
  auto* extra = NewComponent<TAction>(*dialog_);
  extra->SetActionList(dialog_->ActionList1);
  ASSERT_EQ(dialog_->ActionList1->ActionCount(), 2);
  dialog_->BitBtn1->SetAction(extra);
  extra->SetCaption("Apply");
  EXPECT_EQ(dialog_->BitBtn1->Caption(), "Apply");
  dialog_->RemoveComponent(extra).reset();
  EXPECT_EQ(dialog_->ActionList1->ActionCount(), 1);
  EXPECT_EQ(dialog_->BitBtn1->Action(), nullptr);
  // The list goes first: its actions stay, outside any list.
  dialog_->RemoveComponent(dialog_->ActionList1).reset();
  EXPECT_EQ(dialog_->Action3->ActionList(), nullptr);
  EXPECT_TRUE(dialog_->Action3->Execute());
}

}  // namespace
}  // namespace dialog_test
