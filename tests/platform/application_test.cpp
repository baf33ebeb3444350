// The application's loop over our own queue: posting order, re-entrant handlers, the
// standard error report, and ending by closing the main form.
#include "platform/components/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/class_info.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

class TPlainForm : public TForm {
 public:
  explicit TPlainForm(TComponent* owner) : TForm(owner) {}
  std::vector<std::string> events;
};

WindowParams Utility() {
  WindowParams params;
  params.kind = WindowParams::Kind::Utility;
  return params;
}

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() {
    auto desktop = std::make_unique<SimulatedDesktop>();
    desktop_ = desktop.get();
    app_ = std::make_unique<TApplication>(std::move(desktop));
  }
  SimulatedDesktop* desktop_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(ApplicationTest, MessagesAreServedOneAtATimeInPostingOrderAndHandlersMayNest) {
  std::vector<std::string> seen;
  HWND a = 0;
  HWND b = 0;
  a = CreateWindowHandle(Utility(), [&](TMessage& m) {
    seen.push_back("a" + std::to_string(m.WParam));
    if (m.WParam == 1) {
      // A nested pass from inside a handler serves what waits, in order.
      PostMessage(b, WM_USER, 9, 0);
      app_->ProcessMessages();
      seen.push_back("a1 done");
    }
  });
  b = CreateWindowHandle(Utility(), [&](TMessage& m) { seen.push_back("b" + std::to_string(m.WParam)); });
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(b, WM_USER, 2, 0);
  PostMessage(a, WM_USER, 3, 0);
  EXPECT_EQ(app_->Windows().queue().Size(), 3u);
  app_->ProcessMessages();
  const std::vector<std::string> expected = {"a1", "b2", "a3", "b9", "a1 done"};
  EXPECT_EQ(seen, expected);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(ApplicationTest, AnErrorThatReachesTheLoopIsReportedAndTheLoopGoesOn) {
  int served = 0;
  const HWND w = CreateWindowHandle(Utility(), [&](TMessage& m) {
    ++served;
    if (m.WParam == 1) throw Exception("The value can not be less than 0.01");
  });
  PostMessage(w, WM_USER, 1, 0);
  PostMessage(w, WM_USER, 2, 0);
  app_->ProcessMessages();
  EXPECT_EQ(served, 2);
  ASSERT_EQ(desktop_->ErrorReports().size(), 1u);
  EXPECT_EQ(desktop_->ErrorReports()[0].Text, "The value can not be less than 0.01");
  DestroyWindow(w);
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheLoop) {
  auto* main = app_->CreateForm<TPlainForm>();
  auto* other = app_->CreateForm<TPlainForm>();
  EXPECT_EQ(app_->MainForm(), main);
  int shows = 0;
  main->OnShow = TNotifyEvent([&](TObject*) { ++shows; });
  other->Show();
  other->Close();  // another form only hides
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(app_->Terminated());

  // A close asked for through the window system, served by the loop.
  PostMessage(main->Handle(), WM_CLOSE, 0, 0);
  app_->Run();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(app_->Terminated());
}

TEST_F(ApplicationTest, OnCloseMayRefuse) {
  auto* main = app_->CreateForm<TPlainForm>();
  main->OnClose = TCloseEvent([](TObject*, TCloseAction& action) { action = caNone; });
  main->Close();
  EXPECT_FALSE(app_->Terminated());
}

TEST_F(ApplicationTest, BoundsChangesReachTheFormsHandlerAtOnce) {
  auto* form = app_->CreateForm<TPlainForm>();
  std::vector<UINT> messages;
  const TWndMethod own = form->WindowProc;
  form->WindowProc = [&](TMessage& m) {
    messages.push_back(m.Msg);
    own(m);
  };
  form->SetBounds(10, 20, 353, 652);
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->Top(), 20);
  EXPECT_EQ(form->ClientWidth(), 353);
  EXPECT_EQ(form->ClientHeight(), 652);
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_WINDOWPOSCHANGED), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_MOVE), messages.end());
  EXPECT_EQ(form->ClientToScreen({5, 6}), (TPoint{15, 26}));
  form->WindowProc = own;
}

}  // namespace
}  // namespace platform
