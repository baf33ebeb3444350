/*
 * Runs the windows of one process over a Desktop. Operations update a window's record, pass the
 * change to the desktop and, for bounds and destruction, tell the window's handler. What the
 * desktop reports (elapsed timers, native bounds, screen changes) first becomes a queue record;
 * DispatchOne later takes the records one by one and gives each to an internal step, a timer's
 * callback or the window's handler. A WindowSystem must be installed before operations that go
 * through Current, which throws without one, while queries such as GetWindowBounds answer an empty
 * value.
 */
#include "platform/windows/window_system.h"

#include <algorithm>
#include <stdexcept>

#include "platform/windows/monitors.h"

namespace platform {
namespace {
WindowSystem* g_current = nullptr;

// Queued when the desktop reports new bounds of a window; never reaches a handler.
constexpr UINT kNativeBounds = 0x7FFF0001;
// Queued when the screens have been quiet long enough (WParam: the report count then).
constexpr UINT kScreensSettled = 0x7FFF0002;
// The desktop timer that waits for the screens to be quiet; it belongs to no window.
constexpr std::uintptr_t kScreenSettleTimer = 0x5C4EE9;

std::uint32_t TickCount(Desktop& desktop) {
  // The count is cut to 32 bits, so it wraps to 0 after 4294967296 ms, about 49.7 days.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(desktop.Now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}
}  // namespace

WindowSystem::WindowSystem(std::unique_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {
  // Checked before g_current is set: a constructor that throws runs no destructor, so the system
  // already installed stays current.
  if (g_current) throw std::logic_error("A window system is already installed");
  g_current = this;
  queue_.OnPosted = [this] { desktop_->WakeUp(); };
}

WindowSystem::~WindowSystem() {
  // Native timers and tray icons are taken back while desktop_ is alive, as members are destroyed
  // only after this body. g_current is cleared last, so Current still works during these calls.
  desktop_->StopNativeTimer(0, kScreenSettleTimer);
  for (const auto& [key, timer] : timers_) desktop_->StopNativeTimer(key.first, key.second);
  timers_.clear();
  for (const auto& [key, icon] : trayIcons_) desktop_->TrayDelete(key.first, key.second);
  trayIcons_.clear();
  queue_.OnPosted = nullptr;
  g_current = nullptr;
}

WindowSystem& WindowSystem::Current() {
  if (!g_current) throw std::logic_error("No window system installed");
  return *g_current;
}

bool WindowSystem::Exists() { return g_current != nullptr; }

WindowRecord* WindowSystem::Record(HWND wnd) {
  const auto it = records_.find(wnd);
  return it == records_.end() ? nullptr : &it->second;
}

std::vector<HWND> WindowSystem::HostWindows() const {
  std::vector<HWND> out;
  for (const auto& [wnd, rec] : records_)  // handles grow with creation
    if (rec.Kind == WindowParams::Kind::Host) out.push_back(wnd);
  return out;
}

bool WindowSystem::DispatchOne() {
  // The record has left the queue before its handler runs, so a nested loop inside the handler
  // goes on with the next one.
  auto rec = queue_.TakeFront();
  if (!rec) return false;
  try {
    if (rec->Message.Msg == kNativeBounds) {
      DispatchNativeBounds(rec->Window);
    } else if (rec->Window == 0 && rec->Message.Msg == kScreensSettled) {
      ScreensSettled(rec->Message.WParam);
    } else if (rec->Message.Msg != WM_TIMER || rec->Message.LParam == 0 || !DispatchTimer(*rec)) {
      // Also reached by a WM_TIMER whose LParam is 0 or no token handed out so far; it is treated
      // as an ordinary message.
      procs_.Send(rec->Window, rec->Message);
    }
  } catch (const std::exception& e) {
    // Rethrowing leaves the function here, so the idle handlers do not run after this record.
    if (!OnException) throw;
    OnException(e);
  }
  if (queue_.Empty()) RunIdle();
  return true;
}

void WindowSystem::RunIdle() {
  try {
    idle_.Run();
  } catch (const std::exception& e) {
    if (!OnException) throw;
    OnException(e);
  }
}

// Our own timer records carry a token in LParam; a record of a timer that was killed or set
// anew since it was queued is dropped. Answers false for a WM_TIMER someone else posted.
bool WindowSystem::DispatchTimer(const QueuedMessage& rec) {
  const LPARAM token = rec.Message.LParam;
  // With lastTimerToken_ at 7, an LParam of 9 was never handed out and goes to the window's
  // handler. A 5 is ours, but if the timer now holds 7 the record is stale, and answering true
  // drops it.
  if (token < 0 || token > lastTimerToken_) return false;
  const auto it = timers_.find({rec.Window, rec.Message.WParam});
  if (it == timers_.end() || it->second.Token != token) return true;
  // Cleared before the callback, so that the timer can queue its next record while the callback
  // runs a nested loop.
  it->second.Pending = false;
  const TIMERPROC callback = it->second.Callback;  // the callback may kill or reset its timer
  if (callback) {
    callback(rec.Window, WM_TIMER, rec.Message.WParam, TickCount(*desktop_));
  } else {
    procs_.Send(rec.Window, WM_TIMER, rec.Message.WParam, 0);
  }
  return true;
}

void WindowSystem::NativeBoundsChanged(HWND wnd, const TRect& bounds) {
  if (!Record(wnd)) return;
  // One record per window waits, and later reports only overwrite the rectangle: three reports
  // before it is served lead to one change, to the third bounds.
  const bool waiting = nativeBounds_.count(wnd) != 0;
  nativeBounds_[wnd] = bounds;
  if (!waiting) queue_.Post(wnd, kNativeBounds, 0, 0);
}

void WindowSystem::DispatchNativeBounds(HWND wnd) {
  const auto it = nativeBounds_.find(wnd);
  if (it == nativeBounds_.end()) return;
  const TRect now = it->second;
  // Erased before the handler is told, so that a report arriving while it runs queues a record of
  // its own.
  nativeBounds_.erase(it);
  WindowRecord* rec = Record(wnd);
  if (!rec || rec->Bounds == now) return;
  const TRect before = rec->Bounds;
  rec->Bounds = now;  // the native window is there already
  SendBoundsChange(wnd, before, now);
}

void WindowSystem::ScreensChanged(ScreenChange change) {
  ++screenReports_;
  screenBurst_ = true;
  if (change == ScreenChange::Monitors) screenBurstMonitors_ = true;
  desktop_->StartNativeTimer(0, kScreenSettleTimer, kScreenSettleMs);  // starts the wait anew
}

// Served from the queue, not from inside the desktop's timer, which is stopped here.
void WindowSystem::ScreensSettled(std::uint64_t reports) {
  // If the timer queues count 3 and a fourth report comes before that record is served, 3 no
  // longer matches 4 and the record is ignored; the restarted timer queues 4 later.
  if (!screenBurst_ || reports != screenReports_) return;
  desktop_->StopNativeTimer(0, kScreenSettleTimer);
  const bool monitors = screenBurstMonitors_;
  // Reset before posting: a second record with the same count then finds no burst and does
  // nothing.
  screenBurst_ = screenBurstMonitors_ = false;
  const auto all = Monitors();
  const TRect primary = all.empty() ? TRect{} : all.front().Full;
  for (HWND wnd : HostWindows()) {
    if (monitors) {
      queue_.Post(wnd, WM_DISPLAYCHANGE, 32, MakeLParam(primary.Width(), primary.Height()));
    } else {
      queue_.Post(wnd, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    }
  }
}

void WindowSystem::TimerElapsed(HWND wnd, std::uintptr_t id) {
  // The settle timer has no entry in timers_, so it must be recognised before the lookup.
  if (wnd == 0 && id == kScreenSettleTimer) {
    if (screenBurst_) queue_.Post(0, kScreensSettled, static_cast<WPARAM>(screenReports_), 0);
    return;
  }
  const auto it = timers_.find({wnd, id});
  // Elapses are not counted while a record waits: a 100 ms timer whose window is busy for a second
  // leaves one WM_TIMER, not ten.
  if (it == timers_.end() || it->second.Pending) return;
  it->second.Pending = true;
  queue_.Post(wnd, WM_TIMER, id, it->second.Token);
}

std::vector<TMonitor> WindowSystem::Monitors() {
  auto monitors = desktop_->Monitors();
  if (!monitors.empty()) {
    lastMonitors_ = monitors;
    return monitors;
  }
  if (lastMonitors_.empty()) {
    const TRect nominal{0, 0, 1024, 768};
    return {TMonitor{1, nominal, nominal}};
  }
  return lastMonitors_;
}

void SendBoundary::Send(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    ws_.procs().Send(wnd, msg, wp, lp);
  } catch (const std::exception& e) {
    if (ws_.OnException) {
      ws_.OnException(e);
    } else if (!error_) {
      error_ = std::current_exception();
    }
  } catch (...) {
    // What is not a std::exception cannot be given to OnException, so it is kept for Finish even
    // when OnException is installed.
    if (!error_) error_ = std::current_exception();
  }
}

void SendBoundary::Finish() {
  // The exchange empties error_ before the throw, so a second Finish throws nothing.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void SendBoundsChange(HWND wnd, const TRect& before, const TRect& now) {
  // A handler may destroy the window during one of these sends; the later ones then find no
  // handler and do nothing.
  SendBoundary boundary(WindowSystem::Current());
  // Sent, not posted: callers rely on the handler having seen the change when this returns.
  TWindowPos pos{wnd, now.Left, now.Top, now.Width(), now.Height()};
  boundary.Send(wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Going from (0, 0, 100, 50) to (10, 0, 110, 50) keeps the size at 100 x 50, so WM_MOVE is sent
  // but not WM_SIZE.
  if (now.Width() != before.Width() || now.Height() != before.Height())
    boundary.Send(wnd, WM_SIZE, 0, MakeLParam(now.Width(), now.Height()));
  if (now.Left != before.Left || now.Top != before.Top)
    boundary.Send(wnd, WM_MOVE, 0, MakeLParam(now.Left, now.Top));
  boundary.Finish();
}

HWND CreateWindowHandle(const WindowParams& params, TWndMethod proc) {
  auto& ws = WindowSystem::Current();
  const HWND wnd = ws.procs().Add(std::move(proc));
  WindowRecord rec;
  rec.Kind = params.kind;
  // A control starts with empty bounds, so the first SetWindowBounds that gives it a real place
  // counts as a change and its handler hears of it.
  rec.Bounds = params.kind == WindowParams::Kind::Control ? TRect{} : params.bounds;
  rec.Caption = params.caption;
  rec.Frameless = params.frameless;
  rec.StayOnTop = params.stayOnTop;
  ws.AddRecord(wnd, rec);
  // Handler and record are in place first, so that a lookup of wnd made during native creation
  // finds them.
  ws.desktop().CreateNativeWindow(wnd, params);
  return wnd;
}

void DestroyWindow(HWND wnd) {
  auto& ws = WindowSystem::Current();
  if (!ws.procs().Contains(wnd)) return;
  if (WindowRecord* rec = ws.Record(wnd)) {
    if (rec->Destroying) return;  // DestroyWindow again from inside its own WM_DESTROY
    // Set before the first send; rec is not used once handlers have run.
    rec->Destroying = true;
  }
  // A handler that throws still gets its window destroyed.
  SendBoundary boundary(ws);
  boundary.Send(wnd, WM_DESTROY);
  boundary.Send(wnd, WM_NCDESTROY);
  // Cleared only after both sends, because until the handler is removed PostMessage still accepts
  // messages for this window, including those posted by its own WM_DESTROY handling.
  ws.queue().RemoveWindow(wnd);
  ws.procs().Remove(wnd);
  auto& timers = ws.timers();
  // Keys sort by window, then identifier, so the window's timers lie side by side from {wnd, 0}
  // on. With (256, 5), (256, 9) and (257, 1), destroying 256 erases the first two and stops at the
  // third.
  for (auto it = timers.lower_bound({wnd, 0}); it != timers.end() && it->first.first == wnd;) {
    ws.desktop().StopNativeTimer(wnd, it->first.second);
    it = timers.erase(it);
  }
  // A window's tray icons go with it.
  auto& icons = ws.trayIcons();
  for (auto it = icons.lower_bound({wnd, 0}); it != icons.end() && it->first.first == wnd;) {
    ws.desktop().TrayDelete(wnd, it->first.second);
    it = icons.erase(it);
  }
  ws.RemoveRecord(wnd);
  ws.ForgetNativeBounds(wnd);
  ws.desktop().DestroyNativeWindow(wnd);
  // A kept error is thrown only now, when the window has been removed everywhere.
  boundary.Finish();
}

bool IsWindow(HWND wnd) { return WindowSystem::Exists() && WindowSystem::Current().procs().Contains(wnd); }

bool PostMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto& ws = WindowSystem::Current();
  if (!ws.procs().Contains(wnd)) return false;
  ws.queue().Post(wnd, msg, wp, lp);
  return true;
}

bool PeekMessage(TMessage& out, HWND wnd, UINT first, UINT last) {
  auto msg = WindowSystem::Current().queue().TakeFirst(wnd, first, last);
  if (!msg) return false;
  out = *msg;
  return true;
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  return WindowSystem::Current().procs().Send(wnd, msg, wp, lp);
}

TWndMethod GetWindowProc(HWND wnd) { return WindowSystem::Current().procs().Get(wnd); }

void SetWindowProc(HWND wnd, TWndMethod proc) { WindowSystem::Current().procs().Set(wnd, std::move(proc)); }

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool SetWindowBounds(HWND wnd, int left, int top, int width, int height) {
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec) return false;
  const TRect now{left, top, left + std::max(0, width), top + std::max(0, height)};
  const TRect before = rec->Bounds;
  if (now == before) return true;
  // Stored before anyone is told, so a handler that asks for the bounds gets the new ones, and a
  // desktop report of the same bounds is later dropped as no change.
  rec->Bounds = now;
  ws.desktop().SetNativeBounds(wnd, now);
  SendBoundsChange(wnd, before, now);
  return true;
}

TRect GetWindowBounds(HWND wnd) {
  if (!WindowSystem::Exists()) return {};
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  return rec ? rec->Bounds : TRect{};
}

bool ShowWindow(HWND wnd, int cmdShow) {
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec) return false;
  const bool was = rec->Visible;
  const bool visible = cmdShow != SW_HIDE;
  // Only a real change reaches the desktop, and the window's handler is sent no message about it.
  if (was != visible) {
    rec->Visible = visible;
    ws.desktop().SetNativeVisible(wnd, visible);
  }
  return was;
}

bool EnableWindow(HWND wnd, bool enable) {
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec) return false;
  // The answer is about the disabled state: disabling a newly created window answers false, and
  // enabling it again answers true.
  const bool wasDisabled = !rec->Enabled;
  if (rec->Enabled != enable) {
    rec->Enabled = enable;
    ws.desktop().SetNativeEnabled(wnd, enable);
  }
  return wasDisabled;
}

bool IsWindowEnabled(HWND wnd) {
  if (!WindowSystem::Exists()) return false;
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  return rec && rec->Enabled;
}

bool SetWindowStyle(HWND wnd, const std::string& caption, bool frameless, bool stayOnTop) {
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec) return false;
  if (rec->Caption == caption && rec->Frameless == frameless && rec->StayOnTop == stayOnTop) return true;
  rec->Caption = caption;
  rec->Frameless = frameless;
  rec->StayOnTop = stayOnTop;
  // The desktop is handed a full set of parameters, so kind and bounds are filled in from the
  // record although they have not changed.
  WindowParams params;
  params.kind = rec->Kind;
  params.caption = caption;
  params.bounds = rec->Bounds;
  params.frameless = frameless;
  params.stayOnTop = stayOnTop;
  ws.desktop().SetNativeStyle(wnd, params);
  return true;
}

bool IsWindowVisible(HWND wnd) {
  if (!WindowSystem::Exists()) return false;
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  return rec && rec->Visible;
}

bool ClientToScreen(HWND wnd, TPoint& point) {
  if (!WindowSystem::Exists()) return false;
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  if (!rec) return false;
  // Bounds are the client area on the screen, so its corner is the offset: with the window at
  // (200, 100), client point (5, 7) becomes (205, 107).
  point = {point.X + rec->Bounds.Left, point.Y + rec->Bounds.Top};
  return true;
}

bool ScreenToClient(HWND wnd, TPoint& point) {
  if (!WindowSystem::Exists()) return false;
  const WindowRecord* rec = WindowSystem::Current().Record(wnd);
  if (!rec) return false;
  // The same offset taken away: (205, 107) becomes (5, 7) again.
  point = {point.X - rec->Bounds.Left, point.Y - rec->Bounds.Top};
  return true;
}

}  // namespace platform
