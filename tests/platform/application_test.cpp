// The application's loop over our own queue: posting order, re-entrant handlers, the
// standard error report, and ending by closing the main form.
#include "platform/components/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/components/class_info.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/windows/layered_window.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

// Runs a TApplication on a simulated desktop whose clock and input the tests control.
// ApplicationTest builds both anew for each test. A test posts messages to bare utility windows or
// to forms, lets ProcessMessages, Run or ShowModal serve them, and then compares what the handlers
// appended to local vectors with the expected order. Errors that escape a handler are read back
// from the desktop's ErrorReports, and presented pictures from its Frames.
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
    // The raw pointer is taken before the move hands the desktop to the application; afterwards
    // `desktop` is null.
    desktop_ = desktop.get();
    app_ = std::make_unique<TApplication>(std::move(desktop));
  }
  // Owned by app_, so valid only as long as app_ lives.
  SimulatedDesktop* desktop_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(ApplicationTest, MessagesAreServedOneAtATimeInPostingOrderAndHandlersMayNest) {
  std::vector<std::string> seen;
  // Declared before the handlers because a's handler captures b by reference; b gets its value
  // before any message is served.
  HWND a = 0;
  HWND b = 0;
  a = CreateWindowHandle(Utility(), [&](TMessage& m) {
    seen.push_back("a" + std::to_string(m.WParam));
    if (m.WParam == 1) {
      // A nested pass from inside a handler serves what waits, in order.
      PostMessage(b, WM_USER, 9, 0);
      // At this point b2 and a3 are still waiting and b9 has joined behind them, so the nested
      // pass serves b2, a3, b9 before a1 finishes. The outer pass then finds the queue empty.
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
    // Thrown after the count, so `served` reaches 2 only if the loop survives the first message.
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
  // The form created first becomes the main form; `other` is created second and its Close leaves
  // the application running.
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
  // WM_CLOSE is already queued, so Run has something to end it. The test never shows the main form
  // itself: the one OnShow comes from Run.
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
  // The wrapper records each message and passes it on to the form's own procedure. No
  // ProcessMessages follows, so whatever is recorded arrived during SetBounds itself.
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
  // The wrapper refers to locals of this test, while the form lives on until the fixture is
  // destroyed. Putting the old procedure back keeps later messages from reaching dead references.
  form->WindowProc = own;
}

TEST_F(ApplicationTest, AHandlerThatThrowsOnASentMessageDoesNotStopTheMove) {
  auto* form = app_->CreateForm<TPlainForm>();
  std::vector<UINT> messages;
  const TWndMethod own = form->WindowProc;
  form->WindowProc = [&](TMessage& m) {
    messages.push_back(m.Msg);
    // Thrown before own(m), so the form's procedure never sees this message; WM_SIZE and WM_MOVE
    // must still follow and the new bounds must hold.
    if (m.Msg == WM_WINDOWPOSCHANGED) throw Exception("broken position handler");
    own(m);
  };
  form->SetBounds(40, 50, 300, 200);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(form->Left(), 40);
  EXPECT_EQ(form->Top(), 50);
  EXPECT_EQ(form->Width(), 300);
  ASSERT_EQ(desktop_->ErrorReports().size(), 1u);
  EXPECT_EQ(desktop_->ErrorReports()[0].Text, "broken position handler");
  form->WindowProc = own;
}

TEST_F(ApplicationTest, IdleHandlersRunEachTimeTheQueueRunsDry) {
  const HWND w = CreateWindowHandle(Utility(), [](TMessage&) {});
  std::vector<std::string> seen;
  IdleHandlers& idle = app_->Windows().idle();
  int idles = 0;
  // Lives outside the handler, which reads it by reference: the token is known only once Add has
  // returned.
  IdleHandlers::Token second = 0;
  const IdleHandlers::Token first = idle.Add([&] {
    seen.push_back("idle " + std::to_string(app_->Windows().queue().Size()));
    // The first time it posts once more: that message is served, then idle comes again.
    if (++idles == 1) PostMessage(w, WM_USER, 0, 0);
    // Second round: the first handler logs "idle 0" and throws. The other handler had already
    // removed itself in round one.
    if (idles == 2) throw Exception("broken idle handler");
  });
  second = idle.Add([&] {
    seen.push_back("second");
    idle.Remove(second);  // a handler may remove itself
  });
  PostMessage(w, WM_USER, 0, 0);
  PostMessage(w, WM_USER, 0, 0);
  app_->ProcessMessages();
  // Once per time the queue ran dry; the error ended its round and was reported.
  EXPECT_EQ(seen, (std::vector<std::string>{"idle 0", "second", "idle 0"}));
  ASSERT_EQ(desktop_->ErrorReports().size(), 1u);
  EXPECT_EQ(desktop_->ErrorReports()[0].Text, "broken idle handler");
  idle.Remove(first);
  // No handler is left, so this message is served without adding a fourth entry.
  PostMessage(w, WM_USER, 0, 0);
  app_->ProcessMessages();
  EXPECT_EQ(seen.size(), 3u);
  DestroyWindow(w);
}

TEST_F(ApplicationTest, AModalFormRunsItsOwnLoopThatATestDrivesFromInside) {
  auto* main = app_->CreateForm<TPlainForm>();
  auto* dialog = app_->CreateForm<TPlainForm>();
  main->Show();
  std::vector<std::string> seen;
  const HWND w = CreateWindowHandle(Utility(), [&](TMessage& m) { seen.push_back("posted " + std::to_string(m.WParam)); });
  ASSERT_NE(SetTimer(w, 7, 100, [&](HWND, UINT, std::uintptr_t, std::uint32_t) { seen.push_back("timer"); }), 0u);
  PostMessage(w, WM_USER, 1, 0);  // waiting before the modal loop starts
  int step = 0;
  // Called when the modal loop has run out of messages; true lets the loop look again. Here
  // "posted 1" is served first, then step 0 moves the clock by one timer period, which gives one
  // "timer", and step 1 sets the result that ends the loop.
  desktop_->SetLoopDriver([&](int depth) {
    seen.push_back("driver at depth " + std::to_string(depth));
    switch (step++) {
      case 0: desktop_->AdvanceTime(std::chrono::milliseconds(100)); return true;
      case 1: dialog->SetModalResult(mrOk); return true;
      default: return false;
    }
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(seen, (std::vector<std::string>{"posted 1", "driver at depth 1", "timer", "driver at depth 1"}));

  // Closing the form ends the loop with mrCancel.
  step = 0;
  seen.clear();
  desktop_->SetLoopDriver([&](int) {
    if (step++ > 0) return false;
    PostMessage(dialog->Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);

  // A modal loop inside a running loop that nothing will ever end fails instead of hanging.
  desktop_->SetLoopDriver(nullptr);
  bool threw = false;
  const HWND opener = CreateWindowHandle(Utility(), [&](TMessage&) {
    // Caught inside the handler, since an exception that left it would be reported by the loop and
    // `threw` would stay false.
    try {
      dialog->ShowModal();
    } catch (const std::runtime_error&) {
      threw = true;
    }
  });
  PostMessage(opener, WM_USER, 0, 0);
  // The outer loop's condition never becomes true, yet it returns once the opener's message is
  // served; only the ShowModal nested in it throws.
  desktop_->RunLoop([] { return false; });
  EXPECT_TRUE(threw);
  DestroyWindow(opener);
  DestroyWindow(w);
}

TEST_F(ApplicationTest, APacedPresentMovesTheClockAndDueTimersFire) {
  auto* form = app_->CreateForm<TPlainForm>();
  form->SetBounds(0, 0, 4, 4);
  form->Show();
  // UpdateLayeredWindow works only on a window that has the layered style, so this comes before
  // the first present.
  SetWindowLongA(form->Handle(), GWL_EXSTYLE, WS_EX_LAYERED);
  int ticks = 0;
  ASSERT_NE(SetTimer(form->Handle(), 2040, 100, [&](HWND, UINT, std::uintptr_t, std::uint32_t) { ++ticks; }), 0u);
  desktop_->SetRefreshInterval(std::chrono::milliseconds(79));
  const std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
  // Five presents: four paced waits of 79 ms, 316 ms in all, so three 100 ms ticks fall due.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(UpdateLayeredWindow(form->Handle(), pixels.data(), 4, 4, 16, 255));
    // Serves the timer after each present. Counted from the first, presents fall at 0, 79, 158,
    // 237 and 316 ms, so the ticks due at 100, 200 and 300 come in the last three passes, one
    // each.
    app_->ProcessMessages();
  }
  EXPECT_EQ(desktop_->Frames().back().At - desktop_->Frames().front().At, std::chrono::milliseconds(316));
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace platform
