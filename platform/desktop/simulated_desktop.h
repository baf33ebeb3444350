#pragma once
// A desktop without a display, for tests. Monitors, cursor and mouse input are set and
// injected by the test; presented frames, error reports, tray calls, timers and started
// programs are kept as plain data for it to read. Time stands still until the test moves it.
#include <algorithm>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/simulated_controls.h"
#include "platform/desktop/simulated_desktop_applications.h"
#include "platform/windows/mouse_input.h"

namespace platform {

class SimulatedDesktop : public Desktop {
 public:
  // The native side of a host window. Its bounds and visibility are the window system's
  // (GetWindowBounds, IsWindowVisible): the simulation keeps no copy that could disagree.
  struct NativeWindow {
    WindowParams Params;  // caption, frame and stacking as last set
    bool Layered = false;
    std::optional<LayeredFrame> Frame;  // the last presented picture
  };
  struct PresentedFrame {
    HWND Window = 0;
    TRect Bounds;  // the window's bounds while it showed the frame
    LayeredFrame Frame;
    Clock::time_point At;
  };
  struct ErrorReport {
    std::string Caption;
    std::string Text;
  };
  enum class TrayOp { Add, Modify, Delete };
  struct TrayCall {
    TrayOp Op = TrayOp::Add;
    TrayIconState Icon;
    bool Accepted = false;
  };
  struct NativeTimer {
    unsigned Interval = 0;
    Clock::time_point Due;
  };
  struct WindowRequest {
    enum class Kind { Activate, Minimize, Close };
    Kind What = Kind::Activate;
    std::uint64_t Id = 0;
    std::uint32_t Time = 0;
    friend bool operator==(const WindowRequest&, const WindowRequest&) = default;
  };
  struct SpawnCall {
    std::string Program;
    std::vector<std::string> Args;
  };

  SimulatedDesktop();

  // --- Desktop ---
  void WakeUp() override { ++wakeUps_; }
  // Dispatches until `done` answers true. When the queue is empty the loop driver (if set)
  // acts as the person at the desktop would; the outermost loop returns when nothing is left
  // to do, a nested (modal) loop with nothing left to do throws std::runtime_error, since
  // on a real desktop it would wait forever.
  void RunLoop(const std::function<bool()>& done) override;
  void ShowErrorReport(const std::string& caption, const std::string& text) override;
  void CreateNativeWindow(HWND wnd, const WindowParams& params) override;
  void DestroyNativeWindow(HWND wnd) override;
  void SetNativeBounds(HWND wnd, const TRect& bounds) override;
  void SetNativeVisible(HWND wnd, bool visible) override;
  void SetNativeEnabled(HWND, bool) override {}
  void SetNativeStyle(HWND wnd, const WindowParams& params) override;
  NativeControls& Controls() override { return controls_; }
  bool LayeredSupported() const override { return layeredSupported_; }
  void SetNativeLayered(HWND wnd, bool layered) override;
  bool PresentLayered(HWND wnd, const LayeredFrame& frame) override;
  // The scale of the monitor that holds the window's top-left corner (the primary one's
  // when none does).
  double WindowScale(HWND wnd) const override;
  Clock::duration RefreshInterval() const override { return refreshInterval_; }
  Clock::time_point Now() const override { return now_; }
  void SleepUntil(Clock::time_point when) override;
  void StartNativeTimer(HWND wnd, std::uintptr_t id, unsigned ms) override;
  void StopNativeTimer(HWND wnd, std::uintptr_t id) override;
  std::optional<TPoint> CursorPos() const override { return cursor_; }
  std::vector<TMonitor> Monitors() const override { return monitors_; }
  bool TrayAdd(const TrayIconState& icon) override;
  bool TrayModify(const TrayIconState& icon) override;
  bool TrayDelete(HWND wnd, UINT id) override;
  void ShellOpenRequested(const std::string& item) override { shellItems_.push_back(item); }
  // Answers kFirstSpawnGroup for the first start, one more for each later one.
  int Spawn(const std::string& program, const std::vector<std::string>& args) override;
  static constexpr int kFirstSpawnGroup = 1000001;
  std::optional<std::vector<TManagedWindow>> ManagedWindows() override;
  // The simulated window manager acts on the list as a real one does: an activated window
  // is restored, raised to the top of the stacking, made the only active one, stops
  // demanding attention and has its workspace made the current one; a minimised window is
  // no longer active; a closed window leaves the list. Every change is reported at once.
  // A window that is not listed is left alone. All of them are recorded.
  bool ActivateManagedWindow(std::uint64_t id, std::uint32_t time) override;
  bool MinimizeManagedWindow(std::uint64_t id) override;
  bool CloseManagedWindow(std::uint64_t id, std::uint32_t time) override;
  // The simulation reports every change it is given; the ids are kept for the test.
  void WatchManagedWindowStates(const std::vector<std::uint64_t>& ids) override { watchedStates_ = ids; }
  std::uint32_t LastUserActionTime() const override { return userActionTime_; }
  // The newer time is kept, as the real desktop does (no wrap-around here).
  void NoteUserActionTime(std::uint32_t time) override { userActionTime_ = std::max(userActionTime_, time); }
  void SetNativeDropTarget(HWND wnd, bool accepts) override {
    if (accepts) dropTargets_.insert(wnd); else dropTargets_.erase(wnd);
  }
  std::string IconThemeName() const override { return iconTheme_; }
  DesktopApplications* Applications() override { return &applications_; }
  void SetNativeDock(HWND wnd, const DockRole& role) override { docks_[wnd] = role; }
  // Requests are queued by the tests themselves (QueueDockRequest); the offer is kept.
  void OfferDockRequests(const std::string& settingsFolder, bool keys) override {
    offered_ = DockRequestOffer{settingsFolder, keys};
  }

  // --- driving the simulation ---
  // Serves the queue until it is empty; returns the number of records served. Stops with
  // std::runtime_error after `limit` records (a chain that never ends).
  int Pump(int limit = 100000);
  bool PumpOne();
  // Moves the clock; every timer that fell due is reported once to the window system. The
  // clock also moves, with the same effect, when a paced present sleeps.
  void AdvanceTime(Clock::duration by);
  // What a person does while a loop waits: called by RunLoop whenever the queue is empty
  // and the loop is not done, with the loop's depth (1 = outermost). It acts (injects
  // input, moves the clock, closes a form) and answers true, or answers false when it has
  // nothing more to do. Unset: nothing to do.
  void SetLoopDriver(std::function<bool(int depth)> driver) { loopDriver_ = std::move(driver); }
  int LoopDepth() const { return loopDepth_; }
  void FireTimer(HWND wnd, std::uintptr_t id);
  void TriggerEndSession();
  // The session manager asks the program to save: OnSaveSession.
  void TriggerSaveSession();
  // The display went away: OnDisplayLost, or OnEndSession when that is unset.
  void TriggerDisplayLost();

  void SetCursor(std::optional<TPoint> pos) { cursor_ = pos; }
  // As a desktop that follows the cursor over a window does; stopping tells the window.
  bool CursorFollowed(HWND wnd) const override { return wnd != 0 && wnd == cursorFollowedOver_; }
  void FollowCursor(HWND over) { cursorFollowedOver_ = over; }
  void StopFollowingCursor();
  // Sets the monitors without telling anyone (the desktop as it was when the test began).
  void SetMonitors(std::vector<TMonitor> monitors) { monitors_ = std::move(monitors); }
  // The monitors change as the test runs (plugged in or out, resized, a panel's work area):
  // the window system is told, as a monitor change when any monitor came, went or changed
  // its full rectangle or scale, else as a work-area change; nothing when they are as they
  // were.
  void ChangeMonitors(std::vector<TMonitor> monitors);
  // A desktop of one monitor of the given size; the work area leaves out a bottom task bar
  // of `taskBar` pixels.
  void SetSingleMonitor(int width, int height, int taskBar = 0);
  void SetLayeredSupported(bool value) { layeredSupported_ = value; }
  void SetRefreshInterval(Clock::duration value) { refreshInterval_ = value; }
  void SetTrayAvailable(bool value) { trayAvailable_ = value; }
  void SetSpawnSucceeds(bool value) { spawnSucceeds_ = value; }
  void SetIconThemeName(std::string name) { iconTheme_ = std::move(name); }
  // The installed applications the desktop answers (none until the test sets them).
  SimulatedDesktopApplications& InstalledApplications() { return applications_; }
  // Whether drag sources would be offered the window.
  bool AcceptsDrops(HWND wnd) const { return dropTargets_.count(wnd) != 0; }
  // The window manager's list as it now stands (nullopt: no window manager publishes one);
  // reported at once, as the real desktop reports a change.
  void SetManagedWindows(std::optional<std::vector<TManagedWindow>> windows);
  void SetLastUserActionTime(std::uint32_t time) { userActionTime_ = time; }
  // Off: Frames() stays empty, each window keeps only its last picture (long runs).
  void SetFrameHistory(bool keep) { keepFrames_ = keep; }

  // Mouse input at a screen point: the cursor moves there, and the topmost visible host
  // window that takes input at that point (for a presented window: a pixel of alpha > 0)
  // gets the message in its client coordinates. Returns that window, or 0 when the input
  // reached whatever lies below. Pressed buttons are tracked for the MK_* flags.
  HWND InjectMouse(MouseAction action, MouseButton button, TPoint screen, WPARAM modifierKeys = 0);
  // A turn of the wheel at a screen point by `delta` (WHEEL_DELTA a notch, positive away from
  // the user), to the window there as InjectMouse does.
  HWND InjectWheel(TPoint screen, int delta, WPARAM modifierKeys = 0);
  // The window system tells `wnd` that the pointer left it (the cursor is left where it is:
  // under XWayland the position stays at the last point over an X window).
  void InjectLeave(HWND wnd);
  // The window that takes the mouse at a logical screen point: a layered window where the
  // device pixel at the middle of that logical pixel has alpha > 0.
  HWND WindowAt(TPoint screen) const;
  // A double click on the tray icon (wnd, id): its callback message arrives with LParam
  // WM_LBUTTONDBLCLK. False when no such icon is shown.
  bool TrayDoubleClick(HWND wnd, UINT id);
  // The user drags the border of a visible, enabled window with a frame until its client
  // area has `bounds` (see WindowSystem::NativeBoundsChanged). False for any other window.
  bool UserResize(HWND wnd, const TRect& bounds);
  // The user clicks the close box of a visible, enabled window with a frame: WM_CLOSE is
  // posted to it. False for any other window.
  bool UserClose(HWND wnd);
  // The controls inside the host windows, and what the user does with them.
  SimulatedControls& controls() { return controls_; }

  // --- what tests read ---
  const NativeWindow* Window(HWND wnd) const;
  const std::vector<PresentedFrame>& Frames() const { return frames_; }
  const std::vector<ErrorReport>& ErrorReports() const { return errorReports_; }
  const std::vector<TrayCall>& TrayCalls() const { return trayCalls_; }
  const std::map<std::pair<HWND, UINT>, TrayIconState>& TrayIcons() const { return trayIcons_; }
  const std::map<std::pair<HWND, std::uintptr_t>, NativeTimer>& Timers() const { return timers_; }
  // Every item handed to the shell's "open", and what was started for them.
  const std::vector<std::string>& ShellItems() const { return shellItems_; }
  const std::vector<SpawnCall>& Spawns() const { return spawns_; }
  int WakeUps() const { return wakeUps_; }
  // What was asked of the window manager, in order.
  const std::vector<WindowRequest>& WindowRequests() const { return windowRequests_; }
  // The windows whose states were last asked to be followed.
  const std::vector<std::uint64_t>& WatchedStates() const { return watchedStates_; }
  // The dock role last given to the window; none when it was never given one.
  std::optional<DockRole> Dock(HWND wnd) const {
    const auto it = docks_.find(wnd);
    return it == docks_.end() ? std::nullopt : std::optional<DockRole>(it->second);
  }
  // The latest OfferDockRequests; none before the first.
  struct DockRequestOffer {
    std::string SettingsFolder;
    bool Keys = false;
  };
  const std::optional<DockRequestOffer>& Offered() const { return offered_; }

 private:
  std::map<HWND, NativeWindow> windows_;
  SimulatedControls controls_;
  std::vector<PresentedFrame> frames_;
  std::vector<ErrorReport> errorReports_;
  std::vector<TrayCall> trayCalls_;
  std::map<std::pair<HWND, UINT>, TrayIconState> trayIcons_;
  std::map<std::pair<HWND, std::uintptr_t>, NativeTimer> timers_;
  std::vector<std::string> shellItems_;
  std::vector<SpawnCall> spawns_;
  std::set<HWND> dropTargets_;
  std::map<HWND, DockRole> docks_;
  std::optional<DockRequestOffer> offered_;
  std::string iconTheme_;
  SimulatedDesktopApplications applications_;
  std::vector<TMonitor> monitors_;
  std::optional<TPoint> cursor_;
  HWND cursorFollowedOver_ = 0;
  Clock::time_point now_;
  Clock::duration refreshInterval_ = std::chrono::microseconds(16667);
  WPARAM heldButtons_ = 0;
  int wakeUps_ = 0;
  int loopDepth_ = 0;
  std::function<bool(int)> loopDriver_;
  bool layeredSupported_ = true;
  bool trayAvailable_ = true;
  bool spawnSucceeds_ = true;
  std::optional<std::vector<TManagedWindow>> managedWindows_;
  bool keepFrames_ = true;
  std::vector<WindowRequest> windowRequests_;
  std::vector<std::uint64_t> watchedStates_;
  std::uint32_t userActionTime_ = 0;
};

}  // namespace platform
