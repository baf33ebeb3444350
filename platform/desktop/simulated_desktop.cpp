/*
 * Keeps a whole desktop in memory: host windows, tray icons, monitors, timers, started programs
 * and managed windows are plain records, and the clock is a counter that stands still until
 * AdvanceTime moves it. The program's calls fill the records, while the Inject, User and Trigger
 * methods play the user and the system. Injected mouse input is posted to the message queue and
 * waits there until RunLoop, Pump or PumpOne dispatches it. Due timers, screen changes and session
 * callbacks are instead reported from within the call that causes them.
 */
#include "platform/desktop/simulated_desktop.h"

#include <algorithm>

#include <cmath>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/windows/cursor.h"
#include "platform/windows/window_system.h"

namespace platform {

SimulatedDesktop::SimulatedDesktop() : now_(Clock::time_point{} + std::chrono::hours(1)) {
  SetSingleMonitor(1920, 1080, 40);
}

// Queued messages go first; the loop driver is asked only when the queue is dry, and a true answer
// from it means another round. With neither, the outermost loop returns although done() is still
// false, but a nested one throws, since its caller waits for a result that nothing can bring any
// more.
void SimulatedDesktop::RunLoop(const std::function<bool()>& done) {
  // Counts the nesting through a destructor, so the depth is also right again after an exception
  // leaves the loop.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(loopDepth_);
  while (!done()) {
    if (WindowSystem::Current().DispatchOne()) continue;
    if (loopDriver_ && loopDriver_(loopDepth_)) continue;
    if (loopDepth_ > 1) throw std::runtime_error("A nested loop waits for input that never comes");
    return;
  }
}

void SimulatedDesktop::ShowErrorReport(const std::string& caption, const std::string& text) {
  errorReports_.push_back({caption, text});
}

// Only host windows get an entry in windows_; a control is kept by controls_, and other kinds
// leave no record. Creating a host again under the same handle replaces its record, frame
// included.
void SimulatedDesktop::CreateNativeWindow(HWND wnd, const WindowParams& params) {
  if (params.kind == WindowParams::Kind::Control) controls_.Create(wnd, params.parent, params.control);
  if (params.kind != WindowParams::Kind::Host) return;
  NativeWindow w;
  w.Params = params;
  windows_[wnd] = std::move(w);
}

void SimulatedDesktop::DestroyNativeWindow(HWND wnd) {
  windows_.erase(wnd);
  controls_.Destroy(wnd);
}

// Copies only the three properties that may change later; the kind and the parent stay as they
// were at creation.
void SimulatedDesktop::SetNativeStyle(HWND wnd, const WindowParams& params) {
  const auto it = windows_.find(wnd);
  if (it == windows_.end()) return;
  it->second.Params.caption = params.caption;
  it->second.Params.frameless = params.frameless;
  it->second.Params.stayOnTop = params.stayOnTop;
}

// Refused for a frameless, hidden or disabled window, which offers the user no border to drag. The
// new bounds are reported at once, whereas UserClose only posts WM_CLOSE, which takes effect when
// the queue is served.
bool SimulatedDesktop::UserResize(HWND wnd, const TRect& bounds) {
  const auto it = windows_.find(wnd);
  if (it == windows_.end() || it->second.Params.frameless || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd))
    return false;
  WindowSystem::Current().NativeBoundsChanged(wnd, bounds);
  return true;
}

bool SimulatedDesktop::UserClose(HWND wnd) {
  const auto it = windows_.find(wnd);
  if (it == windows_.end() || it->second.Params.frameless || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd))
    return false;
  return PostMessage(wnd, WM_CLOSE, 0, 0);
}

// Nothing to store here or in SetNativeVisible: this code asks GetWindowBounds and IsWindowVisible
// whenever it needs the current state.
void SimulatedDesktop::SetNativeBounds(HWND, const TRect&) {}

void SimulatedDesktop::SetNativeVisible(HWND, bool) {}

void SimulatedDesktop::SetNativeLayered(HWND wnd, bool layered) {
  if (auto it = windows_.find(wnd); it != windows_.end()) it->second.Layered = layered;
}

bool SimulatedDesktop::PresentLayered(HWND wnd, const LayeredFrame& frame) {
  const auto it = windows_.find(wnd);
  if (it == windows_.end() || !layeredSupported_) return false;
  it->second.Frame = frame;
  if (keepFrames_) frames_.push_back({wnd, GetWindowBounds(wnd), frame, now_});
  return true;
}

// The window's top-left corner decides. A corner outside every monitor gets the first monitor's
// scale.
double SimulatedDesktop::WindowScale(HWND wnd) const {
  if (monitors_.empty()) return 1.0;
  const TRect b = GetWindowBounds(wnd);
  for (const TMonitor& m : monitors_)
    if (m.Full.Contains({b.Left, b.Top})) return m.Scale;
  return monitors_.front().Scale;
}

// Does not really wait: the clock jumps to `when` and timers due by then are reported. A moment
// already past changes nothing.
void SimulatedDesktop::SleepUntil(Clock::time_point when) {
  if (when > now_) AdvanceTime(when - now_);
}

// Starting a timer that is already running replaces it, so its interval counts anew from now.
void SimulatedDesktop::StartNativeTimer(HWND wnd, std::uintptr_t id, unsigned ms) {
  timers_[{wnd, id}] = NativeTimer{ms, now_ + std::chrono::milliseconds(ms)};
}

void SimulatedDesktop::StopNativeTimer(HWND wnd, std::uintptr_t id) { timers_.erase({wnd, id}); }

// Adding an icon that is already there fails and leaves the old one unchanged. Failed calls are
// logged too, with their result.
bool SimulatedDesktop::TrayAdd(const TrayIconState& icon) {
  const auto key = std::make_pair(icon.Window, icon.Id);
  const bool ok = trayAvailable_ && trayIcons_.count(key) == 0;
  if (ok) trayIcons_[key] = icon;
  trayCalls_.push_back({TrayOp::Add, icon, ok});
  return ok;
}

bool SimulatedDesktop::TrayModify(const TrayIconState& icon) {
  const auto it = trayIcons_.find({icon.Window, icon.Id});
  const bool ok = it != trayIcons_.end();
  if (ok) it->second = icon;
  trayCalls_.push_back({TrayOp::Modify, icon, ok});
  return ok;
}

bool SimulatedDesktop::TrayDelete(HWND wnd, UINT id) {
  const bool ok = trayIcons_.erase({wnd, id}) != 0;
  TrayIconState icon;
  icon.Window = wnd;
  icon.Id = id;
  trayCalls_.push_back({TrayOp::Delete, icon, ok});
  return ok;
}

int SimulatedDesktop::Spawn(const std::string& program, const std::vector<std::string>& args) {
  spawns_.push_back({program, args});
  // Made-up process groups, one per start, that no real process has.
  return spawnSucceeds_ ? kFirstSpawnGroup + static_cast<int>(spawns_.size()) - 1 : 0;
}

std::optional<std::vector<TManagedWindow>> SimulatedDesktop::ManagedWindows() { return managedWindows_; }

namespace {
// The pointer leads into the list itself, so it holds only until the list is replaced or loses
// entries.
TManagedWindow* Listed(std::optional<std::vector<TManagedWindow>>& list, std::uint64_t id) {
  if (!list) return nullptr;
  for (TManagedWindow& w : *list)
    if (w.Id == id) return &w;
  return nullptr;
}
}  // namespace

// False means that there is no window list at all; an unknown id still answers true, but changes
// nothing and calls no callback. The request is logged in either case.
bool SimulatedDesktop::ActivateManagedWindow(std::uint64_t id, std::uint32_t time) {
  windowRequests_.push_back({WindowRequest::Kind::Activate, id, time});
  if (!managedWindows_) return false;
  TManagedWindow* target = Listed(managedWindows_, id);
  if (!target) return true;
  const bool switchWorkspace = !target->OnCurrentWorkspace;
  int top = -1;
  for (TManagedWindow& w : *managedWindows_) {
    top = std::max(top, w.Stacking);
    w.Active = false;
    // Flipping every window models exactly two workspaces: those shown disappear and those of the
    // other one appear.
    if (switchWorkspace) w.OnCurrentWorkspace = !w.OnCurrentWorkspace;
  }
  target->Active = true;
  target->Minimized = false;
  target->Attention = false;
  target->OnCurrentWorkspace = true;
  // Raises the target above the highest: with stackings 0, 1 and 2, activating the window at 1
  // gives it 3. One already at the top keeps its number, unless all are negative; then it gets top
  // + 1.
  if (target->Stacking != top || top < 0) target->Stacking = top + 1;
  if (OnManagedWindowsChanged) OnManagedWindowsChanged();
  return true;
}

bool SimulatedDesktop::MinimizeManagedWindow(std::uint64_t id) {
  windowRequests_.push_back({WindowRequest::Kind::Minimize, id, 0});
  if (!managedWindows_) return false;
  TManagedWindow* target = Listed(managedWindows_, id);
  if (!target) return true;
  target->Minimized = true;
  target->Active = false;
  if (OnManagedWindowsChanged) OnManagedWindowsChanged();
  return true;
}

bool SimulatedDesktop::CloseManagedWindow(std::uint64_t id, std::uint32_t time) {
  windowRequests_.push_back({WindowRequest::Kind::Close, id, time});
  if (!managedWindows_) return false;
  if (!Listed(managedWindows_, id)) return true;
  std::erase_if(*managedWindows_, [id](const TManagedWindow& w) { return w.Id == id; });
  if (OnManagedWindowsChanged) OnManagedWindowsChanged();
  return true;
}

void SimulatedDesktop::SetManagedWindows(std::optional<std::vector<TManagedWindow>> windows) {
  managedWindows_ = std::move(windows);
  if (OnManagedWindowsChanged) OnManagedWindowsChanged();
}

// Reaching the limit is itself the failure: with a limit of 3, the third message served throws
// even if the queue is empty after it.
int SimulatedDesktop::Pump(int limit) {
  int served = 0;
  while (WindowSystem::Current().DispatchOne()) {
    if (++served >= limit) throw std::runtime_error("The message queue did not run dry");
  }
  return served;
}

bool SimulatedDesktop::PumpOne() { return WindowSystem::Current().DispatchOne(); }

// A timer is reported once per call, however many intervals went by: with 100 ms due at 100, a
// jump from 0 to 350 reports it once and sets the next time to 400. Reports follow the order of
// the map, not of the due times, and now_ already holds the final time.
void SimulatedDesktop::AdvanceTime(Clock::duration by) {
  now_ += by;
  // Due timers are collected first and reported after the walk over the map.
  std::vector<std::pair<HWND, std::uintptr_t>> due;
  for (auto& [key, timer] : timers_) {
    if (timer.Due > now_) continue;
    due.push_back(key);
    // An interval of 0 counts as 1 ms, because the loop below would never end if it added nothing.
    const auto interval = std::chrono::milliseconds(timer.Interval == 0 ? 1 : timer.Interval);
    while (timer.Due <= now_) timer.Due += interval;
  }
  for (const auto& key : due) WindowSystem::Current().TimerElapsed(key.first, key.second);
}

// Reports a running timer out of turn; its due time stays, so AdvanceTime still reports it as
// planned.
void SimulatedDesktop::FireTimer(HWND wnd, std::uintptr_t id) {
  if (timers_.count({wnd, id})) WindowSystem::Current().TimerElapsed(wnd, id);
}

void SimulatedDesktop::TriggerEndSession() {
  if (OnEndSession) OnEndSession();
}

void SimulatedDesktop::TriggerSaveSession() {
  if (OnSaveSession) OnSaveSession();
}

void SimulatedDesktop::TriggerDisplayLost() {
  if (OnDisplayLost) {
    OnDisplayLost();
  } else {
    TriggerEndSession();
  }
}

void SimulatedDesktop::ChangeMonitors(std::vector<TMonitor> monitors) {
  // A monitor whose scale changed counts as changed, as its full rectangle would.
  const auto fulls = [](const std::vector<TMonitor>& list) {
    std::vector<std::tuple<std::uintptr_t, TRect, double>> out;
    for (const TMonitor& m : list) out.emplace_back(m.Id, m.Full, m.Scale);
    return out;
  };
  const bool monitorsChanged = fulls(monitors) != fulls(monitors_);
  bool worksChanged = false;
  // Equal ids, rectangles and scales imply lists of equal length, so monitors_[i] exists whenever
  // this loop runs. It must come before the move below, which overwrites the old work areas.
  for (std::size_t i = 0; !monitorsChanged && i < monitors.size(); ++i) worksChanged |= monitors[i].Work != monitors_[i].Work;
  monitors_ = std::move(monitors);
  if (monitorsChanged || worksChanged)
    WindowSystem::Current().ScreensChanged(monitorsChanged ? WindowSystem::ScreenChange::Monitors
                                                           : WindowSystem::ScreenChange::WorkArea);
}

// Sets the list without reporting a change, unlike ChangeMonitors. The task bar is cut from the
// bottom: 1080 high with a bar of 40 leaves a work area down to 1040.
void SimulatedDesktop::SetSingleMonitor(int width, int height, int taskBar) {
  monitors_ = {TMonitor{1, TRect{0, 0, width, height}, TRect{0, 0, width, height - taskBar}}};
}

// Walks from the last key to the first, so where windows overlap the later key wins. A layered
// window is hit only where its frame has a visible pixel; elsewhere the search goes on to the
// windows beneath.
HWND SimulatedDesktop::WindowAt(TPoint screen) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const NativeWindow& w = it->second;
    const TRect bounds = GetWindowBounds(it->first);
    if (!IsWindowVisible(it->first) || !bounds.Contains(screen)) continue;
    if (w.Layered) {
      if (!w.Frame) continue;
      const double s = w.Frame->Scale;
      // Takes the centre of the screen pixel into the frame: 3 pixels from the left at scale 1.5
      // gives 3.5 * 1.5 = 5.25, so column 5. The frame may be smaller than the bounds, hence the
      // range check before AlphaAt.
      const int x = static_cast<int>(std::floor((screen.X - bounds.Left + 0.5) * s));
      const int y = static_cast<int>(std::floor((screen.Y - bounds.Top + 0.5) * s));
      if (x >= w.Frame->Width || y >= w.Frame->Height || w.Frame->AlphaAt(x, y) == 0) continue;
    }
    return it->first;
  }
  return 0;
}

// The cursor and the held buttons are updated even when no window is hit, so a release over empty
// desktop still counts.
HWND SimulatedDesktop::InjectMouse(MouseAction action, MouseButton button, TPoint screen, WPARAM modifierKeys) {
  cursor_ = screen;
  WPARAM flag = 0;
  switch (button) {
    case MouseButton::Left: flag = MK_LBUTTON; break;
    case MouseButton::Right: flag = MK_RBUTTON; break;
    case MouseButton::Middle: flag = MK_MBUTTON; break;
    case MouseButton::None: break;
  }
  // Done before Keys is filled: a press reports its own button as held, a release no longer does.
  // With left held, pressing right reports both and releasing it reports left alone.
  if (action == MouseAction::Press || action == MouseAction::DoubleClick) heldButtons_ |= flag;
  if (action == MouseAction::Release) heldButtons_ &= ~flag;
  const HWND wnd = WindowAt(screen);
  if (wnd == 0) return 0;
  const TRect b = GetWindowBounds(wnd);
  MouseInput input;
  input.Action = action;
  input.Button = button;
  input.Client = {screen.X - b.Left, screen.Y - b.Top};
  input.Keys = heldButtons_ | (modifierKeys & (MK_SHIFT | MK_CONTROL));
  return PostMouseInput(wnd, input) ? wnd : 0;
}

HWND SimulatedDesktop::InjectWheel(TPoint screen, int delta, WPARAM modifierKeys) {
  cursor_ = screen;
  const HWND wnd = WindowAt(screen);
  if (wnd == 0) return 0;
  const TRect b = GetWindowBounds(wnd);
  MouseInput input;
  input.Action = MouseAction::Wheel;
  input.Client = {screen.X - b.Left, screen.Y - b.Top};
  input.Keys = heldButtons_ | (modifierKeys & (MK_SHIFT | MK_CONTROL));
  input.WheelDelta = delta;
  return PostMouseInput(wnd, input) ? wnd : 0;
}

void SimulatedDesktop::InjectLeave(HWND wnd) {
  MouseInput input;
  input.Action = MouseAction::Leave;
  PostMouseInput(wnd, input);
}

bool SimulatedDesktop::TrayDoubleClick(HWND wnd, UINT id) {
  const auto it = trayIcons_.find({wnd, id});
  if (it == trayIcons_.end()) return false;
  return PostMessage(wnd, it->second.CallbackMessage, id, WM_LBUTTONDBLCLK);
}

const SimulatedDesktop::NativeWindow* SimulatedDesktop::Window(HWND wnd) const {
  const auto it = windows_.find(wnd);
  return it == windows_.end() ? nullptr : &it->second;
}

// The handle is cleared as it is read, so a second call posts nothing.
void SimulatedDesktop::StopFollowingCursor() {
  const HWND told = std::exchange(cursorFollowedOver_, 0);
  if (told) PostMessage(told, CN_CURSORUNFOLLOWED, 0, 0);
}

}  // namespace platform
