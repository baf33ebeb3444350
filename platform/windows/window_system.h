#pragma once
// The process-wide window system: one desktop, one message queue, the table of windows.
// The free functions below are the operations the rest of the program calls.
//
// The loop contract, which both desktops keep and everything above the platform relies on:
// - One queue, strictly first in, first out. Posted messages, converted mouse input and
//   timer records are served in the order they arrived, one record per dispatch. There is
//   no priority between them: the framework's chains of posted messages (redraw, effect
//   steps) and the mouse must interleave in the order they happened, and a handler that
//   posts to itself must not overtake input that is already waiting.
// - Mouse moves are coalesced: at most one WM_MOUSEMOVE waits per window, holding the
//   latest position; a newer move replaces the waiting one and takes its place behind
//   whatever arrived since, so presses, releases and double clicks keep their order
//   relative to the move. Moves posted with PostMessage are not touched.
// - Nested loops keep serving the queue. A handler may run a nested pass
//   (TApplication::ProcessMessages), a modal loop (Desktop::RunLoop, a form's ShowModal, a
//   message box, a popup menu): records that were waiting before the nested loop started
//   are served inside it, in order.
// - Every message has an error boundary. An error thrown by a handler of a dispatched
//   record, of a message sent by an operation (SetWindowBounds, DestroyWindow, a present
//   that resizes), of a timer callback or of an idle handler goes to OnException (the
//   application's standard error report) and the operation that sent it completes. With
//   no OnException installed, the operation still completes and then passes the first
//   error on to its caller.
// - Idle: when a dispatch leaves the queue empty, the idle handlers run (platform/windows/
//   idle.h), once per time the queue runs dry.
// - Input follows the windows' state: mouse input for a disabled window is dropped, and a
//   control's notifications (native_controls.h) come only from controls the user can reach.
// - Handlers are re-entered, never threaded: dispatching holds no iterator or lock across
//   a handler, and a handler may destroy its own window or replace its own handler.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/windows/idle.h"
#include "platform/windows/message_queue.h"
#include "platform/windows/window_procedures.h"

namespace platform {

// What the window system keeps of each window besides its handler.
struct WindowRecord {
  WindowParams::Kind Kind = WindowParams::Kind::Host;
  TRect Bounds;
  bool Visible = false;
  bool Enabled = true;
  // Host windows: caption, frame and stacking as last set.
  std::string Caption;
  bool Frameless = true;
  bool StayOnTop = true;
  std::int32_t ExStyle = 0;
  std::optional<Desktop::Clock::time_point> LastPresent;
  // The device size of the last present: a frame of another size is taken whole.
  int PresentWidth = 0;
  int PresentHeight = 0;
  // The latest picture of a layered window whose desktop keeps none of its own (see
  // Desktop::LayeredBuffer), kept so that the frames of an animation reuse one buffer
  // instead of allocating (and faulting in) the window's size anew.
  LayeredFrame Frame;
  bool Destroying = false;
};

using TIMERPROC = std::function<void(HWND wnd, UINT msg, std::uintptr_t id, std::uint32_t time)>;

class WindowSystem {
 public:
  explicit WindowSystem(std::unique_ptr<Desktop> desktop);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // The one installed instance; throws when there is none.
  static WindowSystem& Current();
  static bool Exists();

  Desktop& desktop() { return *desktop_; }
  MessageQueue& queue() { return queue_; }
  WindowProcedures& procs() { return procs_; }
  IdleHandlers& idle() { return idle_; }

  // Serves the oldest record through its window's current handler (a timer record through
  // its timer's callback); when that leaves the queue empty, runs the idle handlers. False
  // when the queue was empty. An error thrown by the handler or an idle handler goes to
  // OnException (the application's error report) and dispatching goes on; with no
  // OnException installed it is passed on to the caller.
  bool DispatchOne();
  std::function<void(const std::exception&)> OnException;
  // Runs the idle handlers behind the same error boundary as a dispatch.
  void RunIdle();

  // --- used by the window operations and the desktops ---
  WindowRecord* Record(HWND wnd);
  void AddRecord(HWND wnd, WindowRecord rec) { records_[wnd] = std::move(rec); }
  void RemoveRecord(HWND wnd) { records_.erase(wnd); }
  // Host windows from bottom to top (creation order; all of them stay on top).
  std::vector<HWND> HostWindows() const;

  // A desktop's timer for (wnd, id) elapsed: queues one WM_TIMER unless one is waiting.
  void TimerElapsed(HWND wnd, std::uintptr_t id);
  // The user moved or resized a host window (its frame, the window manager): the window
  // takes `bounds` when the record this queues is served, and its handler hears the change
  // as from SetWindowBounds then. Reports that come before it is served replace each other;
  // bounds equal to the window's by then change nothing.
  void NativeBoundsChanged(HWND wnd, const TRect& bounds);
  void ForgetNativeBounds(HWND wnd) { nativeBounds_.erase(wnd); }

  struct Timer {
    unsigned Interval = 0;
    TIMERPROC Callback;
    LPARAM Token = 0;  // marks the queued WM_TIMER records of this setting of the timer
    bool Pending = false;
  };
  std::map<std::pair<HWND, std::uintptr_t>, Timer>& timers() { return timers_; }
  LPARAM NextTimerToken() { return ++lastTimerToken_; }
  LPARAM LastTimerToken() const { return lastTimerToken_; }

  // What was last handed to the tray for each shown icon, so that a modify can keep the
  // fields its flags leave out.
  std::map<std::pair<HWND, UINT>, TrayIconState>& trayIcons() { return trayIcons_; }

  // What changed on the desktop's screens: a monitor plugged in or out, a new resolution or
  // arrangement (Monitors), or only a work area, as a panel comes, goes or changes size.
  enum class ScreenChange { Monitors, WorkArea };
  // The desktop reports each change as it sees it. Reports are coalesced: once none has come
  // for kScreenSettleMs, every host window is posted one message, WM_DISPLAYCHANGE (WParam
  // 32 bits per pixel, LParam the primary monitor's width and height) when any report of the
  // burst was about monitors, else WM_SETTINGCHANGE with WParam SPI_SETWORKAREA. A storm of
  // changes thus places windows once, at its end.
  void ScreensChanged(ScreenChange change);
  static constexpr unsigned kScreenSettleMs = 250;

  // The monitors the desktop reports; when it reports none, the last ones it reported (or
  // one nominal 1024 x 768 screen) so that placement always has a rectangle to work with.
  std::vector<TMonitor> Monitors();

 private:
  bool DispatchTimer(const QueuedMessage& rec);
  void DispatchNativeBounds(HWND wnd);
  void ScreensSettled(std::uint64_t burst);

  std::unique_ptr<Desktop> desktop_;
  MessageQueue queue_;
  WindowProcedures procs_;
  IdleHandlers idle_;
  std::map<HWND, WindowRecord> records_;
  std::map<std::pair<HWND, std::uintptr_t>, Timer> timers_;
  LPARAM lastTimerToken_ = 0;
  std::vector<TMonitor> lastMonitors_;
  std::map<std::pair<HWND, UINT>, TrayIconState> trayIcons_;
  std::map<HWND, TRect> nativeBounds_;  // reported by the desktop, not yet served
  // The burst of screen changes being coalesced: counted by report, so that a settle that
  // a newer report overtook is ignored.
  std::uint64_t screenReports_ = 0;
  bool screenBurst_ = false;
  bool screenBurstMonitors_ = false;
};

// Sends from inside an operation. A handler's error does not stop the operation: it goes
// to the window system's OnException, or, when none is installed, Finish passes the first
// one on once the operation is done.
class SendBoundary {
 public:
  explicit SendBoundary(WindowSystem& ws) : ws_(ws) {}
  void Send(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  void Finish();

 private:
  WindowSystem& ws_;
  std::exception_ptr error_;
};

// Tells the window's handler that its bounds went from `before` to `now`: WM_WINDOWPOSCHANGED,
// then WM_SIZE when the size changed and WM_MOVE when the position changed, each behind its
// own error boundary, all before this returns.
void SendBoundsChange(HWND wnd, const TRect& before, const TRect& now);

HWND CreateWindowHandle(const WindowParams& params, TWndMethod proc);
// Sends WM_DESTROY and WM_NCDESTROY through the current handler, drops the window's queued
// messages and timers and removes it, also when a handler throws (see SendBoundary).
// Unknown handles are ignored.
void DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);
// False (and nothing queued) when the window does not exist.
bool PostMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
// Takes the oldest waiting message of `wnd` in [first, last] out of the queue.
bool PeekMessage(TMessage& out, HWND wnd, UINT first, UINT last);
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
TWndMethod GetWindowProc(HWND wnd);
void SetWindowProc(HWND wnd, TWndMethod proc);
// The default handling of messages a window's own handler leaves alone: 0.
LRESULT DefWindowProcA(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// --- bounds and visibility of a window (the bounds are those of its client area) ---

// Given with WM_WINDOWPOSCHANGED: LParam points to it for the duration of the call.
struct TWindowPos {
  HWND Window = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// Moves and sizes the window in one operation. When the bounds change, the window's current
// handler gets, before this returns, WM_WINDOWPOSCHANGED, then WM_SIZE (LParam = width,
// height) when the size changed and WM_MOVE (LParam = left, top as signed 16-bit words) when
// the position changed. A negative width or height counts as 0. False for an unknown window.
// A handler that throws does not stop the others from being told (see SendBoundary).
bool SetWindowBounds(HWND wnd, int left, int top, int width, int height);
// Screen rectangle of the window; empty for an unknown window.
TRect GetWindowBounds(HWND wnd);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;
// Hides (SW_HIDE) or shows (any other command) the window; answers whether it was visible.
bool ShowWindow(HWND wnd, int cmdShow);
bool IsWindowVisible(HWND wnd);
// A disabled window gets no mouse input (the desktop's input for it is dropped before it is
// queued) and no keys; it goes on showing. Answers whether it was disabled before.
bool EnableWindow(HWND wnd, bool enable);
// False for an unknown window.
bool IsWindowEnabled(HWND wnd);
// The title, frame and stacking of a host window. A frameless window has no title bar and
// no border (layered windows are frameless); one with a frame has a close box, whose click
// posts WM_CLOSE, and a border the user may resize it by (see NativeBoundsChanged).
// False for an unknown window.
bool SetWindowStyle(HWND wnd, const std::string& caption, bool frameless, bool stayOnTop);
// Client point <-> screen point. False (point unchanged) for an unknown window.
bool ClientToScreen(HWND wnd, TPoint& point);
bool ScreenToClient(HWND wnd, TPoint& point);

}  // namespace platform
