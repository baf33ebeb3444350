// The layer form's handling of the host window's messages: the framework's own messages,
// mouse routing to the controls, the current control, dragging, magnetic edges and
// placement; and the utility window with the hover check.
#include <algorithm>
#include <memory>

#include "imaging/layered_support.h"
#include "layers/custom_layer_control.h"
#include "layers/layer_form.h"
#include "layers/layer_messages.h"
#include "platform/windows/cursor.h"
#include "platform/windows/monitors.h"
#include "platform/windows/timers.h"
#include "platform/windows/window_system.h"

namespace layers {

using platform::TMessage;
using platform::TPoint;

void TCustomLayerForm::HostWindowProc(TMessage& Message) {
  // Copied: the handler it calls may be replaced while it runs.
  const auto passOn = [this, &Message] {
    const platform::TWndMethod old = FOldWindowProc;
    if (old) old(Message);
  };
  if (!FActive) return passOn();
  switch (Message.Msg) {
    case platform::WM_DESTROY:
      FActive = false;
      return passOn();
    case platform::WM_MOVE: return MagneticMove(Message);
    case platform::WM_ERASEBKGND:
    case platform::WM_NCPAINT: return;
    case platform::WM_WINDOWPOSCHANGED:
      RequestReposition();
      CheckHoverAfterChange();
      return passOn();
    case platform::WM_DISPLAYCHANGE:
      ScreensChanged();
      return passOn();
    case platform::WM_SETTINGCHANGE:
      if (Message.WParam == platform::SPI_SETWORKAREA) ScreensChanged();
      return passOn();
    case platform::WM_MOUSEMOVE: return MouseMove(Message);
    // The pointer went onto something else: nothing is under it any more. The hover check
    // would see the same where the pointer's position can be asked for; where it cannot (a
    // Wayland surface beside the dock), the leave is all there is.
    case platform::WM_MOUSELEAVE: return SetCurrentControl(nullptr);
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP: return MouseButton(Message);
    case platform::WM_LBUTTONDBLCLK:
    case platform::WM_RBUTTONDBLCLK:
    case platform::WM_MBUTTONDBLCLK: return MouseDoubleClick(Message);
    case platform::WM_MOUSEWHEEL: return MouseWheel(Message);
    case LM_REDRAW:
      if (FRedrawPending == 0) return;
      FRedrawPending = 0;
      Redraw();
      return CheckHoverAfterChange();
    // The cursor left the desktop's following (left our windows, a grab took it): the
    // timer checks again.
    case platform::CN_CURSORUNFOLLOWED: return SyncHoverTimer();
    case LM_REPOSITION:
      if (FRepositionPending == 0) return;
      FRepositionPending = 0;
      return Reposition();
    case LM_EFFECTSTEP:
      FEffectStepPending = 0;
      if (FEffectList) FEffectList->PrepareEffect();
      return;
    case LM_EFFECTBEGIN:
    case LM_EFFECTEND: return EffectNotification(Message);
    default: return passOn();
  }
}

// --- mouse ---

void TCustomLayerForm::MouseMove(const TMessage& Message) {
  if (FDisplayState == TDisplayState::Minimized) return SetCurrentControl(nullptr);
  SetCurrentControl(ControlAtPoint({platform::LoWordUnsigned(Message.LParam), platform::HiWordUnsigned(Message.LParam)}));
  if (!FDragging || !FHostForm) return;
  TPoint cursor;
  if (!platform::GetCursorPos(cursor) || cursor == FDragCursorPos) return;
  FNormalPos = {FHostForm->Left() + cursor.X - FDragCursorPos.X, FHostForm->Top() + cursor.Y - FDragCursorPos.Y};
  FDragCursorPos = cursor;
  RequestReposition();
}

TCustomLayerControl* TCustomLayerForm::HandToControl(const TMessage& Message, bool& survived) {
  const int x = platform::LoWordSigned(Message.LParam);
  const int y = platform::HiWordSigned(Message.LParam);
  TCustomLayerControl* control = ControlAtPoint({x, y});
  survived = true;
  if (control && control->Enabled()) {
    const std::weak_ptr<const int> life = control->Life();
    control->Perform(Message.Msg, Message.WParam, platform::MakeLParam(x - control->Left(), y - control->Top()));
    survived = !life.expired();
  }
  return survived ? control : nullptr;
}

void TCustomLayerForm::MouseButton(const TMessage& Message) {
  if (FDisplayState == TDisplayState::Minimized) return DoClick();
  bool survived = true;
  TCustomLayerControl* control = HandToControl(Message, survived);
  if (Message.Msg == platform::WM_LBUTTONDOWN) {
    FDragging = false;
    // Also a disabled control drags; one that went away with its own event does not.
    if (control && control->DraggAble())
      BeginDrag(platform::LoWordSigned(Message.LParam), platform::HiWordSigned(Message.LParam));
  } else if (Message.Msg == platform::WM_LBUTTONUP) {
    EndDrag();
  }
}

// The wheel goes to the control under the pointer, as a button does.
void TCustomLayerForm::MouseWheel(const TMessage& Message) {
  if (FDisplayState == TDisplayState::Minimized) return;
  bool survived = true;
  HandToControl(Message, survived);
}

void TCustomLayerForm::MouseDoubleClick(const TMessage& Message) {
  if (FDisplayState == TDisplayState::Minimized) return DoDblClick();
  bool survived = true;
  HandToControl(Message, survived);
}

TCustomLayerControl* TCustomLayerForm::ControlAtPoint(TPoint APoint) {
  // Top first; a hit test may not change the list, but a stale index must not be read.
  for (std::size_t i = FLinks.size(); i-- > 0;) {
    if (i >= FLinks.size()) continue;
    TLayerFormLink* link = FLinks[i];
    if (link && link->DoHitTest(APoint)) return link->Control;
  }
  return nullptr;
}

void TCustomLayerForm::SetCurrentControl(TCustomLayerControl* AControl) {
  if (AControl == FCurrentControl) return;
  // Leave and enter handlers can start effects whose passes hand newer mouse messages to
  // this form, which then sets a newer current control from inside this call. Such a call
  // supersedes this one: it is not overwritten with the older answer.
  const unsigned change = ++FCurrentChange;
  const std::weak_ptr<const int> life = AControl ? AControl->Life() : std::weak_ptr<const int>();
  if (TCustomLayerControl* old = FCurrentControl) {
    old->SetMouseOver(false);
    if (FCurrentChange != change) return;
    if (AControl && life.expired()) AControl = nullptr;  // went away during the leave
  }
  FCurrentControl = AControl;
  SyncHoverTimer();
  if (AControl) {
    // Told when it goes, so that the pointer never outlives it.
    FreeNotification(AControl);
    AControl->SetMouseOver(true);
    if (FCurrentChange != change) return;
  }
  OnChangeCurrentControl(this);
}

void TCustomLayerForm::PostEffectBegin(TCustomLayerControl* AControl) {
  if (AControl) platform::PostMessage(HostHandle(), LM_EFFECTBEGIN, AControl->EffectToken(), 0);
}

void TCustomLayerForm::PostEffectEnd(TCustomLayerControl* AControl) {
  if (!AControl) return;
  const std::uintptr_t serial = AControl->KeepEffectEnd();
  platform::PostMessage(HostHandle(), LM_EFFECTEND, AControl->EffectToken(), static_cast<platform::LPARAM>(serial));
}

void TCustomLayerForm::EffectNotification(const TMessage& Message) {
  for (std::size_t i = 0; i < FLinks.size(); ++i) {
    TCustomLayerControl* control = FLinks[i]->Control;
    if (control && control->EffectToken() == Message.WParam) return control->Perform(Message.Msg, 0, Message.LParam);
  }
}

// --- window placement ---

void TCustomLayerForm::BeginDrag(int X, int Y) {
  FDragging = true;
  FDragCursorPos = FHostForm ? FHostForm->ClientToScreen({X, Y}) : TPoint{X, Y};
}

void TCustomLayerForm::MagneticMove(const TMessage& Message) {
  if (!FMagnetic || !FHostForm) return;
  const bool minimized = FDisplayState == TDisplayState::Minimized;
  if ((minimized ? FFormMinimizedState : FFormNormalState) != fsDefault) return;
  int x = platform::LoWordSigned(Message.LParam);
  int y = platform::HiWordSigned(Message.LParam);
  (minimized ? FMinimizedPos : FNormalPos) = {x, y};
  SnapToEdges(x, y, FClientSize.X, FClientSize.Y);
  // Each move comes back here, nested, and is remembered and snapped in its turn.
  FHostForm->SetLeft(x);
  FHostForm->SetTop(y);
  RequestReposition();
}

void TCustomLayerForm::SnapToEdges(int& ALeft, int& ATop, int AWidth, int AHeight) {
  const platform::TRect work = imaging::GetMonitorRect(HostHandle(), true);
  const int M = FMagneticSize;
  if (work.Left - M < ALeft && ALeft < work.Left + M) ALeft = work.Left;
  if (work.Top - M < ATop && ATop < work.Top + M) ATop = work.Top;
  if (work.Right - M < ALeft + AWidth && ALeft + AWidth < work.Right + M) ALeft = work.Right - AWidth;
  if (work.Bottom - M < ATop + AHeight && ATop + AHeight < work.Bottom + M) ATop = work.Bottom - AHeight;
}

namespace {
// The work area of the monitor that holds most of the window, or of the primary monitor when
// none holds any of it (its own was unplugged).
platform::TRect PlacementWorkArea(platform::HWND wnd) {
  platform::TMonitorInfo info;
  if (platform::GetMonitorInfoA(platform::MonitorFromWindow(wnd, platform::MONITOR_DEFAULTTOPRIMARY), &info))
    return info.rcWork;
  return imaging::GetMonitorRect(wnd, true);
}
}  // namespace

void TCustomLayerForm::ScreensChanged() {
  if (!FActive || !FHostForm) return;
  const bool minimized = FDisplayState == TDisplayState::Minimized;
  const platform::HWND wnd = HostHandle();
  if ((minimized ? FFormMinimizedState : FFormNormalState) == fsDefault &&
      platform::MonitorFromWindow(wnd, platform::MONITOR_DEFAULTTONULL) == 0) {
    const platform::TRect work = PlacementWorkArea(wnd);
    TPoint& pos = minimized ? FMinimizedPos : FNormalPos;
    pos.X = std::max(work.Left, std::min(pos.X, work.Right - FClientSize.X));
    pos.Y = std::max(work.Top, std::min(pos.Y, work.Bottom - FClientSize.Y));
  }
  // Moved to a screen of another scale, or the screen's scale changed.
  CheckScale();
  RequestReposition();
}

void TCustomLayerForm::Reposition() {
  if (!FActive || !FHostForm) return;
  const platform::TRect work = PlacementWorkArea(HostHandle());
  const int W = FClientSize.X;
  const int H = FClientSize.Y;
  const bool minimized = FDisplayState == TDisplayState::Minimized;
  const TPoint at = FormStatePosition(minimized ? FFormMinimizedState : FFormNormalState, work, W, H,
                                      minimized ? FMinimizedPos : FNormalPos);
  FHostForm->SetBounds(at.X, at.Y, W, H);
}

// --- utility window ---

void TCustomLayerForm::UtilWindowProc(TMessage& Message) {
  switch (Message.Msg) {
    case LM_TRAYICON:
      if (Message.LParam == static_cast<platform::LPARAM>(platform::WM_LBUTTONDBLCLK)) RestoreFromTray();
      break;
    case platform::WM_DESTROY:
    case platform::WM_CLOSE:
    case platform::WM_QUERYENDSESSION:
    case platform::WM_QUIT:
    case platform::WM_USERCHANGED:
    case platform::WM_NCDESTROY: Message.Result = 1; break;
    case LM_HOVERCHECK:
      FHoverCheckPosted = false;
      HoverCheck();
      break;
    default:
      Message.Result = platform::DefWindowProcA(FUtilWindow, Message.Msg, Message.WParam, Message.LParam);
      break;
  }
}

void TCustomLayerForm::ClearCurrentControl() {
  FCurrentControl = nullptr;
  SyncHoverTimer();
}

// The check exists to notice the cursor leaving the current control (no mouse message
// reaches a window the cursor has left); with nothing current there is nothing to notice,
// and an idle dock wakes no one. Moving onto the window again always sends a mouse message.
// Where the desktop follows the cursor, its input and its notice of the end of following
// tell what the check would find; a dock with the pointer resting on a button wakes no one.
void TCustomLayerForm::SyncHoverTimer() {
  const bool wanted = FCurrentControl && FUtilWindow && FHostForm && !FHostForm->IsDesigning() &&
                      platform::WindowSystem::Exists() && !platform::CursorFollowed(HostHandle());
  if (wanted && FHoverTimer == 0) {
    FHoverTimer = platform::SetTimer(FUtilWindow, HoverTimerId, HoverTimerInterval,
                                     [this](platform::HWND wnd, platform::UINT msg, std::uintptr_t id,
                                            std::uint32_t time) { HoverTimerProc(wnd, msg, id, time); });
  } else if (!wanted && FHoverTimer != 0) {
    if (FUtilWindow && platform::WindowSystem::Exists()) platform::KillTimer(FUtilWindow, FHoverTimer);
    FHoverTimer = 0;
  }
}

void TCustomLayerForm::CheckHoverAfterChange() {
  if (FHoverCheckPosted || !FCurrentControl || !FUtilWindow || !platform::CursorFollowed(HostHandle())) return;
  FHoverCheckPosted = platform::PostMessage(FUtilWindow, LM_HOVERCHECK, 0, 0);
}

void TCustomLayerForm::HoverTimerProc(platform::HWND Wnd, platform::UINT, std::uintptr_t Id, std::uint32_t) {
  if (Id == HoverTimerId) platform::PostMessage(Wnd, LM_HOVERCHECK, 0, 0);
}

void TCustomLayerForm::HoverCheck() {
  // A check posted before the current control was let go of (a leave of the window) has
  // nothing to notice; it must not bring back what the leave ended from a stale position.
  if (!FActive || !FCurrentControl) return;
  TPoint cursor;
  if (!platform::GetCursorPos(cursor)) return;
  // Controls are hit only while they are shown: not in the minimized look, not while the
  // host window is hidden (in the tray).
  const platform::HWND wnd = HostHandle();
  if (FDisplayState != TDisplayState::Normal || !platform::IsWindowVisible(wnd)) return SetCurrentControl(nullptr);
  platform::ScreenToClient(wnd, cursor);
  SetCurrentControl(ControlAtPoint(cursor));
  // Following may have begun again since the timer was armed.
  SyncHoverTimer();
}

}  // namespace layers
