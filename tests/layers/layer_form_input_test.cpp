// The layer form's handling of the host window: what it consumes, mouse routing, the
// current control and the hover check, dragging, placement, magnetic edges, display
// states and the tray icon.
#include <gtest/gtest.h>

#include <chrono>

#include "layer_test_support.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window_system.h"

namespace layers_test {
namespace {

using namespace layers;
using platform::MouseAction;
using platform::MouseButton;
using platform::TMessage;
using platform::TPoint;
using platform::TRect;

class LayerFormInputTest : public LayerFormFixture {
 protected:
  // The host's own handler records what reaches it; the layer form keeps it as OldWindowProc.
  void RecordHostMessages() {
    host_ = platform::MakeComponent<platform::TForm>(nullptr);
    host_->SetBounds(100, 100, 353, 652);
    host_->Show();
    const platform::TWndMethod own = host_->WindowProc;
    host_->WindowProc = [this, own](TMessage& m) {
      hostSaw_.push_back(m.Msg);
      own(m);
    };
    form_ = platform::NewComponent<TLayerForm>(*host_);
  }
  void Send(platform::UINT msg, int x, int y, platform::WPARAM keys = 0) {
    platform::SendMessage(host_->Handle(), msg, keys, platform::MakeLParam(x, y));
  }
  // A form with one control, the cursor over it, the desktop following the cursor.
  TTestControl* FollowedOverAControl() {
    MakeLayerForm();
    TTestControl* control = AddControl("c", {0, 0, 100, 100});
    Pump();
    desktop().FollowCursor(host_->Handle());
    MoveTo(10, 10);
    Pump();
    return control;
  }
  void AdvanceHover() {
    desktop().AdvanceTime(std::chrono::milliseconds(100));
    Pump();
  }
  std::vector<platform::UINT> hostSaw_;
};

TEST_F(LayerFormInputTest, HostMessagesAreConsumedOrPassedOnByTheTable) {
  RecordHostMessages();
  const struct {
    platform::UINT msg;
    bool passedOn;
  } cases[] = {
      {platform::WM_MOVE, false},           {platform::WM_ERASEBKGND, false}, {platform::WM_WINDOWPOSCHANGED, true},
      {platform::WM_NCPAINT, false},        {platform::WM_MOUSEMOVE, false},  {platform::WM_LBUTTONDOWN, false},
      {platform::WM_LBUTTONUP, false},      {platform::WM_RBUTTONDOWN, false}, {platform::WM_RBUTTONUP, false},
      {platform::WM_MBUTTONDOWN, false},    {platform::WM_MBUTTONUP, false},  {platform::WM_LBUTTONDBLCLK, false},
      {platform::WM_RBUTTONDBLCLK, false},  {platform::WM_MBUTTONDBLCLK, false}, {LM_REDRAW, false},
      {LM_REPOSITION, false},               {LM_EFFECTSTEP, false},           {LM_EFFECTBEGIN, false},
      {LM_EFFECTEND, false},                {platform::WM_SIZE, true},        {platform::WM_CLOSE + 0x1000, true},
  };
  // Not yet active: everything reaches the host's own handler.
  for (const auto& c : cases) {
    hostSaw_.clear();
    platform::SendMessage(host_->Handle(), c.msg, 0, 0);
    EXPECT_EQ(hostSaw_.size(), 1u) << "inactive, message " << c.msg;
  }
  form_->Loaded();
  Pump();
  for (const auto& c : cases) {
    hostSaw_.clear();
    platform::SendMessage(host_->Handle(), c.msg, 0, 0);
    EXPECT_EQ(hostSaw_.size(), c.passedOn ? 1u : 0u) << "active, message " << c.msg;
  }
  // WM_DESTROY makes the form inactive and still reaches the host; requests stop.
  hostSaw_.clear();
  platform::DestroyWindow(host_->Handle());
  EXPECT_FALSE(form_->Active());
  EXPECT_EQ(hostSaw_.front(), platform::WM_DESTROY);
  form_->RequestRedraw();
  EXPECT_EQ(form_->RedrawPending(), 0);
}

TEST_F(LayerFormInputTest, ButtonsArriveInTheControlsOwnCoordinates) {
  MakeLayerForm();
  TTestControl* c = AddControl("c", {13, 217, 263, 342});
  Pump();
  ASSERT_EQ(desktop().InjectMouse(MouseAction::Press, MouseButton::Left, Screen(200, 300)), host_->Handle());
  Pump();
  ASSERT_FALSE(c->Received.empty());
  const TMessage& m = c->Received.back();
  EXPECT_EQ(m.Msg, platform::WM_LBUTTONDOWN);
  EXPECT_EQ(platform::LoWordSigned(m.LParam), 187);
  EXPECT_EQ(platform::HiWordSigned(m.LParam), 83);
  EXPECT_EQ(m.WParam & platform::MK_LBUTTON, platform::MK_LBUTTON) << "the key flags are kept";
}

// Moves read LParam's words unsigned, buttons signed: at x = -5 a move finds no control,
// a press finds the control that reaches left of the window.
TEST_F(LayerFormInputTest, MovesReadUnsignedAndButtonsSigned) {
  MakeLayerForm();
  TTestControl* c = AddControl("c", {-10, 0, 20, 20});
  Send(platform::WM_MOUSEMOVE, -5, 5);
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  Send(platform::WM_RBUTTONDOWN, -5, 5);
  ASSERT_EQ(c->Received.size(), 1u);
  EXPECT_EQ(platform::LoWordSigned(c->Received[0].LParam), 5);
  Send(platform::WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(form_->CurrentControl(), c);
}

TEST_F(LayerFormInputTest, CurrentControlLeaveComesBeforeEnter) {
  MakeLayerForm();
  AddControl("lower", {0, 0, 100, 100});
  AddControl("upper", {50, 50, 150, 150});
  Pump();
  MoveTo(10, 10);
  Pump();
  MoveTo(20, 20);  // the same control: nothing
  Pump();
  MoveTo(60, 60);  // onto the overlapping control registered later
  Pump();
  EXPECT_EQ(log_, (EventLog{"lower enter", "change lower", "lower leave", "upper enter", "change upper"}));
}

TEST_F(LayerFormInputTest, HoverCheckNoticesTheCursorLeaving) {
  MakeLayerForm();
  AddControl("c", {0, 0, 100, 100});
  Pump();
  MoveTo(10, 10);
  Pump();
  log_.clear();
  desktop().SetCursor(TPoint{1500, 900});  // no further mouse message reaches the window
  AdvanceHover();
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  EXPECT_EQ(log_, (EventLog{"c leave", "change nil"}));
  AdvanceHover();
  EXPECT_EQ(log_.size(), 2u) << "fired once";
  // Back over the control: the mouse message finds it (with nothing current no check runs).
  MoveTo(5, 5);
  Pump();
  ASSERT_NE(form_->CurrentControl(), nullptr);
  EXPECT_EQ(form_->CurrentControl()->Name(), "c");
}

// Where the desktop follows the cursor, the check needs no timer: what input cannot tell
// (something moved under a cursor at rest) is checked once after a frame or a move of the
// window, and the end of following arms the timer again.
TEST_F(LayerFormInputTest, WhereTheDesktopFollowsTheCursorChangesUnderItAreCheckedWithoutATimer) {
  const auto armed = [this] { return desktop().Timers().count({form_->UtilWindow(), HoverTimerId}) > 0; };
  const struct {
    const char* name;
    std::function<void(TTestControl*)> change;
    bool stillCurrent;
  } cases[] = {
      {"nothing changes", [](TTestControl*) {}, true},
      {"the control moves away from under the cursor", [](TTestControl* c) { c->SetLeft(200); }, false},
      {"the control is hidden", [](TTestControl* c) { c->SetVisible(false); }, false},
      {"the form is minimized", [this](TTestControl*) { form_->Minimize(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestControl* control = FollowedOverAControl();
    ASSERT_EQ(form_->CurrentControl(), control);
    EXPECT_FALSE(armed()) << "the cursor at rest over a control wakes no one";
    const auto queued = windows().queue().Size();
    desktop().AdvanceTime(std::chrono::seconds(5));
    EXPECT_EQ(windows().queue().Size(), queued);
    c.change(control);
    Pump();
    EXPECT_EQ(form_->CurrentControl() == control, c.stillCurrent);
    EXPECT_FALSE(armed());
    host_.reset();
    desktop().FollowCursor(0);
    Pump();
    log_.clear();
  }

  // Following ends (the cursor left without a mouse message): the timer takes over.
  TTestControl* control = FollowedOverAControl();
  ASSERT_EQ(form_->CurrentControl(), control);
  desktop().SetCursor(TPoint{1500, 900});
  desktop().StopFollowingCursor();
  Pump();
  EXPECT_TRUE(armed()) << "told of the end of following";
  EXPECT_EQ(form_->CurrentControl(), control) << "the timer's check, not the notice, decides";
  AdvanceHover();
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  EXPECT_FALSE(armed());
  // Following again over the control: the next check stops the timer.
  MoveTo(10, 10);
  Pump();
  ASSERT_EQ(form_->CurrentControl(), control);
  EXPECT_TRUE(armed()) << "not followed yet";
  desktop().FollowCursor(host_->Handle());
  AdvanceHover();
  EXPECT_EQ(form_->CurrentControl(), control);
  EXPECT_FALSE(armed());
}

// The 100 ms check runs only while a control is current: an idle form with the mouse away
// wakes nothing, and each way of losing the current control stops the check.
TEST_F(LayerFormInputTest, HoverTimerIsArmedOnlyWhileAControlIsCurrent) {
  const auto armed = [this] {
    const auto it = desktop().Timers().find({form_->UtilWindow(), HoverTimerId});
    EXPECT_EQ(form_->HoverTimer() != 0, it != desktop().Timers().end()) << "the form and the desktop agree";
    return it != desktop().Timers().end() && it->second.Interval == 100u;
  };
  const struct {
    const char* name;
    std::function<void(TTestControl*)> lose;
  } cases[] = {
      {"the cursor leaves without a mouse message", [this](TTestControl*) {
         desktop().SetCursor(TPoint{1500, 900});
         AdvanceHover();
       }},
      {"a move onto no control", [this](TTestControl*) { Send(platform::WM_MOUSEMOVE, 300, 400); }},
      {"the control goes away", [this](TTestControl* c) { Destroy(c); Pump(); }},
      // The check notices these: the control no longer stands under the cursor.
      {"the control is unregistered", [this](TTestControl* c) {
         c->SetLayerForm(nullptr);
         AdvanceHover();
       }},
      {"the form is minimized", [this](TTestControl*) {
         form_->Minimize();
         AdvanceHover();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeLayerForm();
    EXPECT_FALSE(armed()) << "loaded, nothing current";
    Send(platform::WM_MOUSEMOVE, 300, 400);  // over the window but over no control
    EXPECT_FALSE(armed());
    TTestControl* control = AddControl("c", {0, 0, 100, 100});
    Pump();
    MoveTo(10, 10);
    Pump();
    ASSERT_EQ(form_->CurrentControl(), control);
    EXPECT_TRUE(armed()) << "a control became current";
    // While current, the check keeps looking: the cursor still over the control keeps it.
    AdvanceHover();
    AdvanceHover();
    EXPECT_EQ(form_->CurrentControl(), control);
    EXPECT_TRUE(armed());
    c.lose(control);
    EXPECT_EQ(form_->CurrentControl(), nullptr);
    EXPECT_FALSE(armed()) << "nothing current";
    const auto queued = windows().queue().Size();
    desktop().AdvanceTime(std::chrono::seconds(5));
    EXPECT_EQ(windows().queue().Size(), queued) << "no timer elapses while nothing is current";
    host_.reset();
    Pump();
    log_.clear();
  }
}

TEST_F(LayerFormInputTest, TransparentPixelWithEnableAlphaReachesTheControlBelow) {
  MakeLayerForm();
  TTestControl* below = AddControl("below", {0, 0, 100, 100});
  TTestControl* above = AddControl("above", {0, 0, 100, 100});
  above->Fill(0, 0, 255, 0);  // alpha 0 everywhere
  EXPECT_EQ(form_->ControlAtPoint({10, 10}), above) << "without EnableAlpha every pixel hits";
  above->SetEnableAlpha(true);
  EXPECT_EQ(form_->ControlAtPoint({10, 10}), below);
  above->Fill(0, 0, 255, 1);
  EXPECT_EQ(form_->ControlAtPoint({10, 10}), above) << "alpha 1 hits";
  EXPECT_EQ(form_->ControlAtPoint({100, 50}), nullptr) << "the right edge is outside";
  EXPECT_EQ(form_->ControlAtPoint({50, 100}), nullptr) << "the bottom edge is outside";
  below->SetVisible(false);
  above->SetVisible(false);
  EXPECT_EQ(form_->ControlAtPoint({10, 10}), nullptr);
}

TEST_F(LayerFormInputTest, DragMovesTheWindowAlsoFromADisabledControl) {
  MakeLayerForm();
  TTestControl* handle = AddControl("handle", {0, 0, 100, 100});
  handle->SetDraggAble(true);
  handle->SetEnabled(false);
  Pump();
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, Screen(10, 10));
  Pump();
  EXPECT_TRUE(handle->Received.empty()) << "a disabled control gets no message";
  EXPECT_TRUE(form_->Dragging());
  EXPECT_EQ(form_->DragCursorPos(), (TPoint{110, 110}));
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {160, 130});
  Pump();
  EXPECT_EQ(form_->NormalPos(), (TPoint{150, 120}));
  EXPECT_EQ(host_->Left(), 150);
  EXPECT_EQ(host_->Top(), 120);
  // A release anywhere ends the drag; a press over nothing clears it too.
  desktop().InjectMouse(MouseAction::Release, MouseButton::Left, {160, 130});
  Pump();
  EXPECT_FALSE(form_->Dragging());
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {200, 200});
  Pump();
  EXPECT_EQ(host_->Left(), 150);
  // Under a placement other than fsDefault a drag changes NormalPos but not the window.
  form_->SetFormNormalState(fsLeft);
  Pump();
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, Screen(10, 10));
  desktop().InjectMouse(MouseAction::Move, MouseButton::None, {300, 300});
  Pump();
  EXPECT_EQ(host_->Left(), 0);
}

TEST_F(LayerFormInputTest, DragFarOutsideEveryMonitorKeepsWorking) {
  MakeLayerForm({100, 100, 400, 400});
  AddControl("handle", {0, 0, 300, 300})->SetDraggAble(true);
  form_->SetMagnetic(true);
  Pump();
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, Screen(10, 10));
  Pump();
  // The cursor reports a point far off every screen (a move the window system still gives).
  desktop().SetCursor(TPoint{-9000, 12000});
  Send(platform::WM_MOUSEMOVE, 10, 10);
  Pump();
  EXPECT_EQ(form_->NormalPos(), (TPoint{100 - 9110, 100 + 11890}));
  // The window follows; snapping takes the nearest monitor's work area, far away: no snap.
  EXPECT_EQ(host_->Left(), -9010);
  EXPECT_EQ(host_->Top(), 12000 - 10);
}

struct Placement {
  TFormState state;
  TPoint expected;
};

TEST_F(LayerFormInputTest, PlacementOnTheWorkAreaByFormState) {
  MakeLayerForm({203, 110, 556, 762});  // 353 x 652
  const Placement cases[] = {
      {fsLeft, {0, 194}},       {fsLeftTop, {0, 0}},       {fsTop, {783, 0}},         {fsTopRight, {1567, 0}},
      {fsRight, {1567, 194}},   {fsRightBottom, {1567, 388}}, {fsBottom, {783, 388}}, {fsBottomLeft, {0, 388}},
      {fsCenter, {783, 194}},   {fsDefault, {203, 110}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(std::to_string(c.state));
    form_->SetFormNormalState(fsDefault == c.state ? fsCenter : fsDefault);
    form_->SetFormNormalState(c.state);
    Pump();
    EXPECT_EQ((TPoint{host_->Left(), host_->Top()}), c.expected);
    EXPECT_EQ(host_->Width(), 353);
  }
}

TEST_F(LayerFormInputTest, PlacementUsesTheMonitorThatHoldsTheWindow) {
  desktop().SetMonitors({{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
  MakeLayerForm({2500, 100, 2853, 752});
  form_->SetFormNormalState(fsRight);
  Pump();
  EXPECT_EQ((TPoint{host_->Left(), host_->Top()}), (TPoint{3487, 194}));
  form_->SetFormNormalState(fsCenter);
  Pump();
  EXPECT_EQ((TPoint{host_->Left(), host_->Top()}), (TPoint{1920 + 783, 194}));
}

TEST_F(LayerFormInputTest, WindowLargerThanTheWorkAreaHalvesTowardZero) {
  desktop().SetSingleMonitor(1920, 1080, 40);
  MakeLayerForm({0, 0, 2021, 1141});  // 101 wider and higher than the work area
  form_->SetFormNormalState(fsCenter);
  Pump();
  EXPECT_EQ((TPoint{host_->Left(), host_->Top()}), (TPoint{-50, -50}));
}

// A 300-wide window, MagneticSize 10, work area (0, 0, 1920, 1040).
TEST_F(LayerFormInputTest, MagneticMoveSnapsToTheWorkAreaEdges) {
  const struct {
    int left;
    int expected;
  } cases[] = {{9, 0}, {10, 10}, {-9, 0}, {1611, 1620}, {1609, 1609}, {1629, 1620}, {1630, 1630}};
  MakeLayerForm({500, 100, 800, 400});
  form_->SetMagnetic(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    host_->SetLeft(c.left);
    Pump();
    EXPECT_EQ(host_->Left(), c.expected);
    EXPECT_EQ(form_->NormalPos().X, c.expected);
    EXPECT_EQ(host_->Top(), 100);
  }
  // Vertical edges too: the bottom edge at 1040.
  host_->SetTop(1040 - 300 + 5);
  Pump();
  EXPECT_EQ(host_->Top(), 740);
}

TEST_F(LayerFormInputTest, MagneticWithAnotherPlacementNeitherRemembersNorSnaps) {
  MakeLayerForm({500, 100, 800, 400});
  form_->SetMagnetic(true);
  form_->SetFormNormalState(fsCenter);
  Pump();
  const TPoint remembered = form_->NormalPos();
  host_->SetLeft(9);
  EXPECT_EQ(host_->Left(), 9) << "not snapped";
  EXPECT_EQ(form_->NormalPos(), remembered);
  Pump();
  EXPECT_EQ(host_->Left(), 810) << "the placement puts it back";
}

TEST_F(LayerFormInputTest, EffectMessagesReachOnlyRegisteredControls) {
  MakeLayerForm();
  TTestControl* c = AddControl("c", {0, 0, 10, 10});
  form_->PostEffectBegin(c);
  form_->PostEffectEnd(c);
  Pump();
  EXPECT_EQ(log_, (EventLog{"c begin", "c end"}));
  log_.clear();
  form_->PostEffectEnd(c);
  c->SetLayerForm(nullptr);  // no longer registered when the message is served
  form_->PostEffectBegin(c);
  Destroy(c);  // nor does a destroyed control get its queued message
  Pump();
  EXPECT_TRUE(log_.empty());
}

TEST_F(LayerFormInputTest, MouseMessageForADestroyedWindowGoesNowhere) {
  MakeLayerForm();
  AddControl("c", {0, 0, 100, 100});
  const platform::HWND wnd = host_->Handle();
  platform::DestroyWindow(wnd);
  EXPECT_FALSE(platform::PostMessage(wnd, platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(5, 5)));
  Pump();
  EXPECT_TRUE(log_.empty());
}

TEST_F(LayerFormInputTest, ControlDestroyedWhileCurrentOrInsideItsOwnEvent) {
  MakeLayerForm();
  TTestControl* a = AddControl("a", {0, 0, 100, 100});
  Pump();
  MoveTo(10, 10);
  Pump();
  log_.clear();
  Destroy(a);
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  EXPECT_TRUE(log_.empty()) << "no leave, no change event";

  // A control that goes away in its own mouse-down handler: no drag, nothing touched after.
  TTestControl* b = AddControl("b", {0, 0, 100, 100});
  b->SetDraggAble(true);
  b->OnMouseDown = platform::TMouseEvent(
      [this, b](platform::TObject*, platform::TMouseButton, platform::TShiftState, int, int) { Destroy(b); });
  Pump();
  desktop().InjectMouse(MouseAction::Press, MouseButton::Left, Screen(10, 10));
  Pump();
  EXPECT_EQ(host_->ComponentCount(), 1) << "only the layer form is left";
  EXPECT_FALSE(form_->Dragging());

  // A control that goes away in its own enter handler.
  TTestControl* c = AddControl("c", {0, 0, 100, 100});
  c->OnMouseEnter = platform::TNotifyEvent([this, c](platform::TObject*) { Destroy(c); });
  Pump();  // its first frame: where nothing is shown the mouse passes through
  MoveTo(20, 20);
  Pump();
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  EXPECT_EQ(log_.back(), "change nil");
}

TEST_F(LayerFormInputTest, CurrentControlUnregisteredThenDestroyedIsForgotten) {
  MakeLayerForm();
  TTestControl* a = AddControl("a", {0, 0, 100, 100});
  Pump();
  MoveTo(10, 10);
  Pump();
  a->SetLayerForm(nullptr);
  EXPECT_EQ(form_->CurrentControl(), a) << "unregistering alone keeps it";
  Destroy(a);
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  MoveTo(20, 20);  // would reach the destroyed control if it were still remembered
  Pump();
}

TEST_F(LayerFormInputTest, TrayTipAndIcon) {
  MakeLayerForm();
  const std::string long200(200, 'h');
  const struct {
    std::string hint;
    bool showHint;
    std::string tip;
  } cases[] = {{long200, true, std::string(127, 'h')}, {long200, false, ""}, {"", true, ""}, {"dock", true, "dock"}};
  for (const auto& c : cases) {
    form_->SetHint(c.hint);
    form_->SetShowHint(c.showHint);
    form_->FillTrayData();
    EXPECT_EQ(std::string(form_->TrayData().szTip), c.tip);
    EXPECT_EQ(form_->TrayData().szTip[127], '\0');
  }
  EXPECT_TRUE(desktop().TrayIcons().empty()) << "modify while no icon is shown is refused";

  form_->SetHint("dock");
  form_->SetIconVisible(true);
  form_->SetIconVisible(true);
  int adds = 0;
  for (const auto& call : desktop().TrayCalls()) adds += call.Op == platform::SimulatedDesktop::TrayOp::Add;
  EXPECT_EQ(adds, 1);
  ASSERT_EQ(desktop().TrayIcons().size(), 1u);
  EXPECT_EQ(desktop().TrayIcons().begin()->second.Tip, "dock");
  EXPECT_FALSE(host_->Visible());
  EXPECT_FALSE(platform::IsWindowVisible(host_->Handle()));

  // A double click on the icon restores: icon gone, host shown.
  ASSERT_TRUE(desktop().TrayDoubleClick(form_->UtilWindow(), 1));
  Pump();
  EXPECT_FALSE(form_->IconVisible());
  EXPECT_TRUE(desktop().TrayIcons().empty());
  EXPECT_TRUE(host_->Visible());
  EXPECT_TRUE(platform::IsWindowVisible(host_->Handle()));
}

TEST_F(LayerFormInputTest, WithoutATrayTheIconIsRefusedAndTheHostStays) {
  desktop().SetTrayAvailable(false);
  MakeLayerForm();
  form_->SetIconVisible(true);
  EXPECT_TRUE(desktop().TrayIcons().empty());
  EXPECT_TRUE(host_->Visible()) << "no icon to come back from: the window stays";
  form_->SetIconVisible(false);
  EXPECT_TRUE(host_->Visible());
}

TEST_F(LayerFormInputTest, MinimizedStateClicksAndRestore) {
  MakeLayerForm({100, 100, 300, 250});
  AddControl("c", {0, 0, 200, 150});
  Pump();
  int clicks = 0, doubles = 0;
  form_->OnClick = platform::TNotifyEvent([&](platform::TObject* s) { clicks += s == form_; });
  form_->OnDblClick = platform::TNotifyEvent([&](platform::TObject* s) { doubles += s == form_; });
  MoveTo(10, 10);
  Pump();
  ASSERT_NE(form_->CurrentControl(), nullptr);
  form_->Minimize();
  EXPECT_EQ(form_->NormalSize(), (TPoint{200, 150}));
  EXPECT_EQ(form_->DisplayState(), TDisplayState::Minimized);
  Send(platform::WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  for (platform::UINT m : {platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP, platform::WM_RBUTTONDOWN,
                           platform::WM_RBUTTONUP, platform::WM_MBUTTONDOWN, platform::WM_MBUTTONUP})
    Send(m, 10, 10);
  Send(platform::WM_LBUTTONDBLCLK, 10, 10);
  EXPECT_EQ(clicks, 6);
  EXPECT_EQ(doubles, 1);
  // The hover check finds no control in the minimized look.
  desktop().SetCursor(Screen(10, 10));
  AdvanceHover();
  EXPECT_EQ(form_->CurrentControl(), nullptr);
  // Restore: the surface gets its normal size back.
  form_->Surface().SetSize(30, 30);
  form_->RestoreFromTray();
  EXPECT_EQ(form_->DisplayState(), TDisplayState::Normal);
  EXPECT_EQ(form_->Surface().Width(), 200);
  EXPECT_EQ(form_->Surface().Height(), 150);
  Pump();
  EXPECT_EQ(host_->Width(), 200);
}

TEST_F(LayerFormInputTest, RestoreWithNothingRecordedKeepsTheSurface) {
  MakeLayerForm({100, 100, 300, 250});
  form_->RestoreFromTray();
  EXPECT_EQ(form_->Surface().Width(), 200);
  EXPECT_EQ(form_->MinimizedPos(), (TPoint{100, 100}));
  // Going to the tray records the size to come back to.
  form_->SetIconVisible(true);
  EXPECT_EQ(form_->NormalSize(), (TPoint{200, 150}));
}

}  // namespace
}  // namespace layers_test
