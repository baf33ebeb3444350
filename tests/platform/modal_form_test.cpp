// Forms as dialogs: the modal loop and its results, the other windows disabled while it
// runs, OnClose and the release of a dialog after it closed, the window's title, frame and
// position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/timers.h"
#include "tests/platform/dialog_test_support.h"

namespace dialog_test {
namespace {

using ModalFormTest = DialogFixture;

// Acts as the user while the modal loop waits: runs the steps in turn, one per wait.
std::function<bool(int)> Steps(std::vector<std::function<void()>> steps) {
  // The index is held through a shared pointer because std::function copies its target: the copies
  // of the driver then advance one common counter, where an index of their own would let a copy
  // begin again at step 0.
  auto next = std::make_shared<std::size_t>(0);
  return [steps = std::move(steps), next](int) {
    if (*next >= steps.size()) return false;
    // The index moves on before the step runs, so a step that itself leads to another wait gets
    // the next step there and is not entered a second time.
    steps[(*next)++]();
    return true;
  };
}

TEST_F(ModalFormTest, TheModalResultComesFromTheButtonsTheCloseBoxOrAHandler) {
  const struct {
    const char* what;
    std::function<void(TDialogForm&)> act;
    int result;
    std::vector<std::string> events;
  } cases[] = {
      {"Ok, whose OnClick sets the result", [this](TDialogForm& d) { controls().Click(d.BitBtn1->Handle()); }, mrOk,
       {"OkClick", "FormClose"}},
      {"Cancel, a button with a modal result", [this](TDialogForm& d) { controls().Click(d.BitBtn2->Handle()); },
       mrCancel, {"FormClose"}},
      {"the close box", [this](TDialogForm& d) { desktop().UserClose(d.Handle()); }, mrCancel, {"FormClose"}},
      {"a change handler that sets the result",
       [this](TDialogForm& d) {
         // This replaces the handler that records "Edit1Change ...", which is why typing adds no
         // event here and FormClose is the row's sole entry.
         d.Edit1->OnChange = TNotifyEvent([&d](TObject*) { d.SetModalResult(mrOk); });
         controls().Type(d.Edit1->Handle(), "1");
       },
       mrOk, {"FormClose"}},
      {"Close called by a handler",
       [this](TDialogForm& d) {
         d.Action3->OnExecute = TNotifyEvent([&d](TObject*) { d.Close(); });
         controls().Click(d.SpeedButton3->Handle());
       },
       mrCancel, {"FormClose"}},
  };
  // The rows share one dialog, so the order of the table tests something too: the Cancel row
  // follows one that ended with mrOk and would fail if that result were still set.
  for (const auto& c : cases) {
    dialog_->events.clear();
    // The driver has to be in place before ShowModal, which returns only once the dialog has a
    // result or its loop ends.
    desktop().SetLoopDriver(Steps({[&] { c.act(*dialog_); }}));
    EXPECT_EQ(dialog_->ShowModal(), c.result) << c.what;
    EXPECT_EQ(dialog_->events, c.events) << c.what;
    EXPECT_FALSE(dialog_->Visible()) << c.what;
    EXPECT_FALSE(dialog_->Modal()) << c.what;
    // Shown again, the dialog starts without a result.
    dialog_->Edit1->OnChange = TNotifyEvent([](TObject*) {});
    // Empty handlers take the place of those a row may have set; otherwise a later row that types
    // or clicks would still set a result or close the dialog.
    dialog_->Action3->OnExecute = TNotifyEvent([](TObject*) {});
  }
}

TEST_F(ModalFormTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  // Both helpers return steps that read dialog_ when they run, not when the table is built,
  // because the loop below gives each row a new dialog.
  const auto key = [this](WPARAM k) { return [this, k] { ASSERT_TRUE(controls().PressKey(dialog_->Handle(), k)); }; };
  // Tab until `control` has the focus.
  const auto focus = [this](std::function<TWinControl*()> control) {
    // The control comes as a function for the same reason: a pointer taken here would belong to
    // the dialog that existed before the first row. The limit of 8 tabs ends the search if the
    // control never gets the focus.
    return [this, control] {
      for (int i = 0; i < 8 && controls().Focused() != control()->Handle(); ++i) controls().Tab(dialog_->Handle());
    };
  };
  // The result alone does not tell whether a key pressed Cancel, since a row in which nothing is
  // pressed also ends with mrCancel. The events do: CancelClick before FormClose means that the
  // button was pressed, FormClose alone that it was not.
  const struct {
    const char* what;
    std::function<void(TDialogForm&)> setUp;
    std::vector<std::function<void()>> steps;
    int result;
    std::vector<std::string> events;
  } cases[] = {
      {"Enter presses the Default button", [](TDialogForm& d) { d.BitBtn1->SetDefault(true); }, {key(VK_RETURN)},
       mrOk, {"OkClick", "FormClose"}},
      {"Enter presses a button with mrOk when none is Default", [](TDialogForm& d) { d.BitBtn1->SetModalResult(mrOk); },
       {key(VK_RETURN)}, mrOk, {"OkClick", "FormClose"}},
      {"Enter in an edit box presses the Default button", [](TDialogForm& d) { d.BitBtn1->SetDefault(true); },
       {[this] { controls().Type(dialog_->Edit1->Handle(), "x"); }, key(VK_RETURN)}, mrOk,
       {"Edit1Change edt1x", "OkClick", "FormClose"}},
      {"Enter in the list presses nothing", [](TDialogForm& d) { d.BitBtn1->SetDefault(true); },
       {[this] { controls().Select(dialog_->ListBox1->Handle(), 1); }, key(VK_RETURN)}, mrCancel,
       {"ListBox1Click 1", "FormClose"}},
      {"Enter on a focused button presses that button", [](TDialogForm& d) { d.BitBtn1->SetDefault(true); },
       {focus([this] { return dialog_->BitBtn2; }), key(VK_RETURN)}, mrCancel, {"CancelClick", "FormClose"}},
      {"a disabled Default button is not pressed",
       [](TDialogForm& d) {
         // Default and disabled at once: Enter must neither press this button nor turn to BitBtn2,
         // whose CancelClick would then show up in the events.
         d.BitBtn1->SetDefault(true);
         d.BitBtn1->SetEnabled(false);
       },
       {key(VK_RETURN)}, mrCancel, {"FormClose"}},
      {"Escape presses the button with mrCancel", nullptr, {key(VK_ESCAPE)}, mrCancel, {"CancelClick", "FormClose"}},
      {"Escape presses the Cancel button before one with mrCancel", [](TDialogForm& d) { d.BitBtn1->SetCancel(true); },
       {key(VK_ESCAPE)}, mrOk, {"OkClick", "FormClose"}},
      {"without such buttons neither key presses one", [](TDialogForm& d) { d.BitBtn2->SetModalResult(mrNone); },
       {key(VK_RETURN), key(VK_ESCAPE)}, mrCancel, {"FormClose"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Default, Cancel and ModalResult settings would carry over from row to row, so each row reads
    // a fresh dialog from the text.
    dialog_ = NewComponent<TDialogForm>(*main_);
    ReadComponentText(*dialog_, kDialogText);
    dialog_->BitBtn2->OnClick = TNotifyEvent([this](TObject*) { dialog_->events.push_back("CancelClick"); });
    // A row may have no setUp, as the first Escape row does; calling an empty std::function would
    // throw.
    if (c.setUp) c.setUp(*dialog_);
    desktop().SetLoopDriver(Steps(c.steps));
    EXPECT_EQ(dialog_->ShowModal(), c.result);
    EXPECT_EQ(dialog_->events, c.events);
  }
}

TEST_F(ModalFormTest, OtherWindowsTakeNoInputWhileTheDialogIsOpenButTimersGoOn) {
  int ticks = 0;
  const HWND ticker = [] {
    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    return CreateWindowHandle(params, [](TMessage&) {});
  }();
  ASSERT_NE(SetTimer(ticker, 1, 100, [&](HWND, UINT, std::uintptr_t, std::uint32_t) { ++ticks; }), 0u);
  // Both values start as the opposite of what is expected, so the checks after ShowModal also fail
  // if the step never ran.
  HWND clicked = 1;
  bool mainEnabledInside = true;
  desktop().SetLoopDriver(Steps({
      [&] {
        mainEnabledInside = IsWindowEnabled(main_->Handle());
        // A click on the launcher's window reaches nothing.
        desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {50, 500});
        clicked = desktop().InjectMouse(MouseAction::Release, MouseButton::Left, {50, 500});
        desktop().AdvanceTime(std::chrono::milliseconds(250));
      },
      [&] { controls().Click(dialog_->BitBtn1->Handle()); },
  }));
  EXPECT_EQ(dialog_->ShowModal(), mrOk);
  EXPECT_FALSE(mainEnabledInside);
  EXPECT_EQ(clicked, 0u);
  EXPECT_EQ(mainInput_, std::vector<UINT>{});
  // The clock jumps 250 ms in a single step, past the due times at 100 and 200 ms, before the
  // queue is served again. The missed periods count as one tick, hence 1 and not 2.
  EXPECT_EQ(ticks, 1) << "the queue was served inside the modal loop";
  // Enabled again afterwards.
  EXPECT_TRUE(IsWindowEnabled(main_->Handle()));
  EXPECT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, {50, 500}), main_->Handle());
  // The press waits in the queue until Pump delivers it, so mainInput_ can be checked only after
  // this call.
  Pump();
  EXPECT_EQ(mainInput_, std::vector<UINT>{WM_LBUTTONDOWN});
  // A window that was disabled before stays disabled.
  EnableWindow(main_->Handle(), false);
  desktop().SetLoopDriver(Steps({[&] { controls().Click(dialog_->BitBtn2->Handle()); }}));
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);
  EXPECT_FALSE(IsWindowEnabled(main_->Handle()));
  DestroyWindow(ticker);
}

TEST_F(ModalFormTest, ADialogThatFreesItselfIsReadableUntilTheQueueIsServed) {
  dialog_->closeAction = caFree;
  desktop().SetLoopDriver(Steps({
      [&] { controls().Type(dialog_->Edit1->Handle(), "5"); },
      [&] { controls().Click(dialog_->BitBtn1->Handle()); },
  }));
  const int result = dialog_->ShowModal();
  EXPECT_EQ(result, mrOk);
  // Still there: the caller reads what the user entered.
  ASSERT_EQ(main_->FindComponent("Dialog"), dialog_);
  // The text is the initial "edt1" with the typed "5" added.
  EXPECT_EQ(dialog_->Edit1->Text(), "edt15");
  EXPECT_EQ(dialog_->events, (std::vector<std::string>{"Edit1Change edt15", "OkClick", "FormClose"}));
  Pump();
  EXPECT_EQ(main_->FindComponent("Dialog"), nullptr);
  // Pump released the dialog, so the fixture's pointer would dangle from here on.
  dialog_ = nullptr;
}

TEST_F(ModalFormTest, AFormClosedOutsideAModalLoopHidesAndIsReleasedLater) {
  dialog_->closeAction = caFree;
  dialog_->Show();
  dialog_->Close();
  EXPECT_FALSE(dialog_->Visible());
  // The release is deferred without a modal loop as well: Close only hides the form, and it stays
  // with its owner until Pump.
  EXPECT_EQ(main_->FindComponent("Dialog"), dialog_);
  Pump();
  EXPECT_EQ(main_->FindComponent("Dialog"), nullptr);
  dialog_ = nullptr;
}

TEST_F(ModalFormTest, ADialogOpenedFromAHandlerRunsItsLoopInsideThatHandler) {
  // As the launcher's menu item does: the dialog is opened while a message is served.
  std::vector<std::string> seen;
  const HWND opener = [&] {
    WindowParams params;
    params.kind = WindowParams::Kind::Utility;
    return CreateWindowHandle(params, [&](TMessage& m) {
      // ShowModal runs a nested loop inside this handler, so "result" is noted only after
      // everything that loop served.
      if (m.Msg == WM_USER) {
        seen.push_back("opening");
        seen.push_back("result " + std::to_string(dialog_->ShowModal()));
        seen.push_back("Edit1 " + dialog_->Edit1->Text());
      } else {
        seen.push_back("served " + std::to_string(m.WParam));
      }
    });
  }();
  PostMessage(opener, WM_USER, 0, 0);
  PostMessage(opener, WM_USER + 1, 1, 0);  // waits behind the opener: served in the dialog's loop
  desktop().SetLoopDriver([&](int depth) {
    seen.push_back("user at depth " + std::to_string(depth));
    // Only the dialog's own loop, at depth 2, has a user, and only while the dialog is open
    // without a result. At depth 1 the answer is false, which lets the outer RunLoop end although
    // its own condition never becomes true.
    if (depth != 2 || !dialog_->Visible() || dialog_->ModalResult() != mrNone) return false;
    // The text serves as the step counter: the first wait finds "edt1" and types, the second finds
    // "edt10" and clicks Ok.
    if (dialog_->Edit1->Text() == "edt1") return controls().Type(dialog_->Edit1->Handle(), "0");
    return controls().Click(dialog_->BitBtn1->Handle());
  });
  desktop().RunLoop([] { return false; });
  EXPECT_EQ(seen, (std::vector<std::string>{"opening", "served 1", "user at depth 2", "user at depth 2", "result 1",
                                            "Edit1 edt10", "user at depth 1"}));
  DestroyWindow(opener);
}

TEST_F(ModalFormTest, OnCloseMayKeepTheDialogOpen) {
  dialog_->closeAction = caNone;
  desktop().SetLoopDriver(Steps({
      [&] { controls().Click(dialog_->BitBtn2->Handle()); },
      [&] {
        EXPECT_TRUE(dialog_->Visible());
        // The click had set mrCancel; the refused close must put the result back to mrNone, or the
        // loop would end with the dialog still open.
        EXPECT_EQ(dialog_->ModalResult(), mrNone);
        dialog_->closeAction = caHide;
        desktop().UserClose(dialog_->Handle());
      },
  }));
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);
  EXPECT_EQ(dialog_->events, (std::vector<std::string>{"FormClose", "FormClose"}));
}

TEST_F(ModalFormTest, TheLoopEndsWithCancelWhenTheApplicationTerminatesOrTheDialogGoes) {
  desktop().SetLoopDriver(Steps({[&] { app_->Terminate(); }}));
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);
  EXPECT_EQ(dialog_->events, std::vector<std::string>{}) << "no OnClose";
  EXPECT_FALSE(dialog_->Visible());
}

TEST_F(ModalFormTest, ADialogDestroyedByAHandlerEndsItsLoop) {
  // RemoveComponent hands over ownership and reset destroys the dialog while its own ShowModal is
  // still on the stack. That call must still return mrCancel and enable the other windows without
  // using the destroyed object.
  desktop().SetLoopDriver(Steps({[&] { main_->RemoveComponent(dialog_).reset(); }}));
  EXPECT_EQ(dialog_->ShowModal(), mrCancel);
  dialog_ = nullptr;
  EXPECT_TRUE(IsWindowEnabled(main_->Handle()));
}

TEST_F(ModalFormTest, AVisibleFormCannotBeShownModally) {
  dialog_->Show();
  EXPECT_THROW(dialog_->ShowModal(), Exception);
  // The refused call must leave no window disabled, as no loop follows that would enable it again.
  EXPECT_TRUE(IsWindowEnabled(main_->Handle()));
}

TEST_F(ModalFormTest, TheWindowHasTheFormsTitleFrameAndPlace) {
  dialog_->Show();
  const SimulatedDesktop::NativeWindow* dialogWindow = desktop().Window(dialog_->Handle());
  ASSERT_NE(dialogWindow, nullptr);
  EXPECT_EQ(dialogWindow->Params.caption, "Viewer");
  EXPECT_FALSE(dialogWindow->Params.frameless);
  EXPECT_FALSE(dialogWindow->Params.stayOnTop);
  // Centred on the 1920 x 1080 screen (the whole screen, not its work area).
  EXPECT_EQ(dialog_->BoundsRect(), (TRect{760, 390, 1160, 690}));
  // The launcher's window: no frame, on top.
  const SimulatedDesktop::NativeWindow* mainWindow = desktop().Window(main_->Handle());
  EXPECT_TRUE(mainWindow->Params.frameless);
  EXPECT_TRUE(mainWindow->Params.stayOnTop);
  EXPECT_FALSE(desktop().UserClose(main_->Handle())) << "no close box";
  dialog_->SetCaption("Other");
  EXPECT_EQ(desktop().Window(dialog_->Handle())->Params.caption, "Other");
  // Centred again each time it is shown.
  dialog_->Hide();
  dialog_->SetBounds(0, 0, 200, 100);
  dialog_->Show();
  // The new size is kept and the position 0, 0 is not: (1920 - 200) / 2 = 860 and (1080 - 100) / 2
  // = 490.
  EXPECT_EQ(dialog_->BoundsRect(), (TRect{860, 490, 1060, 590}));
}

TEST_F(ModalFormTest, TabMovesTheFocusInTabOrderThroughWhatCanTakeIt) {
  dialog_->Show();
  const std::vector<HWND> expected = {dialog_->ListBox1->Handle(), dialog_->Edit1->Handle(),
                                      dialog_->ComboBox1->Handle(), dialog_->BitBtn1->Handle(),
                                      dialog_->BitBtn2->Handle()};
  EXPECT_EQ(controls().FocusOrder(dialog_->Handle()), expected);
  std::vector<HWND> visited;
  // Six tabs over five stops: the sixth shows that the focus wraps to ListBox1, which is where the
  // next round starts.
  for (int i = 0; i < 6; ++i) visited.push_back(controls().Tab(dialog_->Handle()));
  EXPECT_EQ(visited, (std::vector<HWND>{expected[0], expected[1], expected[2], expected[3], expected[4], expected[0]}));
  // Moved to the front of the order: the others follow it; a disabled control is passed over.
  dialog_->BitBtn2->SetTabOrder(0);
  EXPECT_EQ(dialog_->BitBtn2->TabOrder(), 0);
  EXPECT_EQ(dialog_->Panel1->TabOrder(), 1);
  // Tab order also numbers controls that take no focus themselves, such as Panel1, so BitBtn1 is
  // at 6 although it was only the fourth stop.
  EXPECT_EQ(dialog_->BitBtn1->TabOrder(), 6);
  dialog_->Edit1->SetEnabled(false);
  visited.clear();
  // From ListBox1, where the focus is.
  for (int i = 0; i < 4; ++i) visited.push_back(controls().Tab(dialog_->Handle()));
  // Edit1 is skipped, and after BitBtn1 the focus wraps to BitBtn2, now the first stop, before it
  // returns to ListBox1.
  EXPECT_EQ(visited, (std::vector<HWND>{dialog_->ComboBox1->Handle(), dialog_->BitBtn1->Handle(),
                                        dialog_->BitBtn2->Handle(), dialog_->ListBox1->Handle()}));
  // A control in a panel takes the focus at the panel's place.
  auto* inPanel = NewComponent<TEdit>(*dialog_);
  inPanel->SetParent(dialog_->Panel1);
  // BitBtn2 has place 0 and Panel1 place 1, so the edit box inside the panel becomes the second
  // stop, ahead of ListBox1.
  EXPECT_EQ(controls().FocusOrder(dialog_->Handle())[1], inPanel->Handle());
}

}  // namespace
}  // namespace dialog_test
