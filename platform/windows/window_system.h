#pragma once
// The process-wide window system: one desktop, one message queue, the table of windows.
// The free functions below are the operations the rest of the program calls.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/windows/message_queue.h"
#include "platform/windows/window_procedures.h"

namespace platform {

// What the window system keeps of each window besides its handler.
struct WindowRecord {
  WindowParams::Kind Kind = WindowParams::Kind::Host;
  TRect Bounds;
  bool Visible = false;
  std::int32_t ExStyle = 0;
  std::optional<Desktop::Clock::time_point> LastPresent;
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

  // Serves the oldest record through its window's current handler (a timer record through
  // its timer's callback). False when the queue was empty. An error thrown by the handler
  // goes to OnException (the application's error report) and dispatching goes on.
  bool DispatchOne();
  std::function<void(const std::exception&)> OnException;

  // --- used by the window operations and the desktops ---
  WindowRecord* Record(HWND wnd);
  void AddRecord(HWND wnd, WindowRecord rec) { records_[wnd] = std::move(rec); }
  void RemoveRecord(HWND wnd) { records_.erase(wnd); }
  // Host windows from bottom to top (creation order; all of them stay on top).
  std::vector<HWND> HostWindows() const;

  // A desktop's timer for (wnd, id) elapsed: queues one WM_TIMER unless one is waiting.
  void TimerElapsed(HWND wnd, std::uintptr_t id);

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

  // The monitors the desktop reports; when it reports none, the last ones it reported (or
  // one nominal 1024 x 768 screen) so that placement always has a rectangle to work with.
  std::vector<TMonitor> Monitors();

 private:
  bool DispatchTimer(const QueuedMessage& rec);

  std::unique_ptr<Desktop> desktop_;
  MessageQueue queue_;
  WindowProcedures procs_;
  std::map<HWND, WindowRecord> records_;
  std::map<std::pair<HWND, std::uintptr_t>, Timer> timers_;
  LPARAM lastTimerToken_ = 0;
  std::vector<TMonitor> lastMonitors_;
  std::map<std::pair<HWND, UINT>, TrayIconState> trayIcons_;
};

HWND CreateWindowHandle(const WindowParams& params, TWndMethod proc);
// Sends WM_DESTROY and WM_NCDESTROY through the current handler, drops the window's queued
// messages and timers and removes it. Unknown handles are ignored.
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

// --- bounds and visibility of a window (client area = window area: windows are frameless) ---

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
// Client point <-> screen point. False (point unchanged) for an unknown window.
bool ClientToScreen(HWND wnd, TPoint& point);
bool ScreenToClient(HWND wnd, TPoint& point);

}  // namespace platform
