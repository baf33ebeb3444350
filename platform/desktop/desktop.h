#pragma once
// What the window system needs of a desktop. Two implementations stand behind it: the real
// one on Qt (xcb) and a simulated one for tests that need no display.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/desktop_applications.h"
#include "platform/windows/managed_windows.h"
#include "platform/windows/messages.h"
#include "platform/windows/native_controls.h"

namespace platform {

struct WindowParams {
  // Host: a top-level window. Utility: a message-only window, nothing on screen. Control: a
  // standard control inside `parent` (a host window or a container control); its look comes
  // from the desktop's controls service, and the window system keeps no bounds for it.
  enum class Kind { Host, Utility, Control };
  Kind kind = Kind::Host;
  std::string caption;
  TRect bounds;  // screen coordinates of the client area
  bool frameless = true;  // false: a title bar with a close box and a border to resize
  bool stayOnTop = true;
  HWND parent = 0;                         // Control only
  ControlKind control = ControlKind::Panel;  // Control only
};

// One monitor as the desktop reports it. `Id` stays the same while the monitor is plugged in.
struct TMonitor {
  std::uintptr_t Id = 0;
  TRect Full;
  TRect Work;
  double Scale = 1.0;  // device pixels per logical pixel of its windows
};

// A premultiplied B,G,R,A picture handed to the desktop to show as a window's whole content.
// The constant alpha is already applied.
struct LayeredFrame {
  int Width = 0;   // device pixels
  int Height = 0;
  double Scale = 1.0;  // device pixels per logical pixel: the window is Width / Scale wide
  std::vector<std::uint8_t> Pixels;  // Width * 4 bytes per row, no padding
  // The device rectangles that changed since the window's previous present (inside the
  // frame, possibly overlapping); the rest equals that present. All of it after a change of
  // size and for the first present.
  std::vector<TRect> Damage;
  std::uint8_t AlphaAt(int x, int y) const { return Pixels[(static_cast<std::size_t>(y) * Width + x) * 4 + 3]; }
};

// A window's next picture as straight (not premultiplied) B,G,R,A rows, for a desktop that
// premultiplies it on the way into its own storage for the window.
struct StraightFrame {
  const std::uint8_t* Pixels = nullptr;  // Width x Height device pixels, Stride bytes a row
  std::size_t Stride = 0;
  int Width = 0;
  int Height = 0;
  double Scale = 1.0;
  std::uint8_t ConstantAlpha = 255;  // applied on top of each pixel's own
  // Whether the window's last present was of this size: storage that still holds it needs
  // only Damage (cut to the picture; empty: all of it) written.
  bool Builds = false;
  std::span<const TRect> Damage;
};

// What became of a StraightFrame handed to Desktop::WriteLayeredStraight.
enum class StraightWrite {
  Written,          // in the desktop's storage: PresentWritten shows it
  Elsewhere,        // nothing written: the frame goes the LayeredBuffer way
  ElsewhereWhole,   // the same, and the LayeredBuffer holds no earlier picture: write all of it
};

// A host window that is the desktop's dock (platform/windows/dock_window.h).
struct DockRole {
  bool Dock = false;
  TRect Reserve;  // client area, logical pixels; empty: no space kept free
  friend bool operator==(const DockRole&, const DockRole&) = default;
};

// The record the tray service shows: an icon picture (straight B,G,R,A) and a tip.
struct TrayIconState {
  HWND Window = 0;
  UINT Id = 0;
  UINT CallbackMessage = 0;
  int IconWidth = 0;
  int IconHeight = 0;
  std::vector<std::uint8_t> IconPixels;
  std::string Tip;
};

class Desktop {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Desktop() = default;

  // --- message loop ---
  // The queue has records: arrange for WindowSystem::DispatchOne to run soon, once per record.
  virtual void WakeUp() = 0;
  // Serves the queue and native events until `done` answers true after a dispatch.
  virtual void RunLoop(const std::function<bool()>& done) = 0;
  // The standard error report: shows the message to the user and returns.
  virtual void ShowErrorReport(const std::string& caption, const std::string& text) = 0;
  // Called on the GUI thread when the session asks the program to end (a termination signal,
  // the session manager's end of the session, the display going away). The application closes its main form.
  std::function<void()> OnEndSession;
  // Called on the GUI thread when the session manager asks the program to save its state
  // before a logout that may yet be cancelled: the application writes what it keeps and
  // goes on running.
  std::function<void()> OnSaveSession;
  // Called instead when the connection to the display is lost: the process ends as soon as
  // this returns, so whatever must be kept is saved here (the application destroys its
  // forms, which writes their settings). Native window calls do nothing from then on. When
  // unset, OnEndSession is called.
  std::function<void()> OnDisplayLost;

  // --- native side of windows made by the window system ---
  virtual void CreateNativeWindow(HWND wnd, const WindowParams& params) = 0;
  virtual void DestroyNativeWindow(HWND wnd) = 0;
  virtual void SetNativeBounds(HWND wnd, const TRect& bounds) = 0;
  virtual void SetNativeVisible(HWND wnd, bool visible) = 0;
  // A disabled host window takes no mouse or keyboard input but goes on showing.
  virtual void SetNativeEnabled(HWND wnd, bool enabled) = 0;
  // Applies caption, frame and stacking of `params` to an existing host window; its bounds,
  // visibility, layered state and the controls inside it stay.
  virtual void SetNativeStyle(HWND wnd, const WindowParams& params) = 0;
  // The standard controls inside host windows.
  virtual NativeControls& Controls() = 0;

  // --- layered windows ---
  // Device pixels per logical pixel of the screen the window is on (of the primary screen for
  // a window not shown yet).
  virtual double WindowScale(HWND /*wnd*/) const { return 1.0; }
  // Whether a window can show a per-pixel-alpha picture at all on this desktop.
  virtual bool LayeredSupported() const = 0;
  // A layered window shows nothing and takes no input until its first present.
  virtual void SetNativeLayered(HWND wnd, bool layered) = 0;
  // Where the next picture of `wnd` is to be written: the desktop's own storage for the
  // window's content, sized `width` x `height`, so that presenting it copies nothing; or
  // null, and the picture comes in a frame of the caller's. What is written there is
  // presented next.
  virtual LayeredFrame* LayeredBuffer(HWND /*wnd*/, int /*width*/, int /*height*/) { return nullptr; }
  // Shows `frame` as the whole content of `wnd` at its current position, its device pixels
  // one for one on the screen. Pixels of alpha 0 take no mouse input.
  virtual bool PresentLayered(HWND wnd, const LayeredFrame& frame) = 0;
  // Where the desktop can, writes `frame` premultiplied (its constant alpha applied) into its
  // own storage for `wnd` in the same pass that finds what the window must be sent, and
  // answers Written; PresentWritten then shows it. Otherwise nothing is written.
  virtual StraightWrite WriteLayeredStraight(HWND /*wnd*/, const StraightFrame& /*frame*/) {
    return StraightWrite::Elsewhere;
  }
  virtual bool PresentWritten(HWND /*wnd*/) { return false; }
  // The screen's refresh interval; presents of one window are paced to it.
  virtual Clock::duration RefreshInterval() const = 0;
  virtual Clock::time_point Now() const = 0;
  virtual void SleepUntil(Clock::time_point when) = 0;

  // --- timers: the desktop calls WindowSystem::TimerElapsed(wnd, id) every `ms` ---
  virtual void StartNativeTimer(HWND wnd, std::uintptr_t id, unsigned ms) = 0;
  virtual void StopNativeTimer(HWND wnd, std::uintptr_t id) = 0;

  // --- cursor, monitors ---
  virtual std::optional<TPoint> CursorPos() const = 0;
  // The primary monitor first. Empty when the desktop has none.
  virtual std::vector<TMonitor> Monitors() const = 0;

  // --- tray (notification area); false when the desktop has none or refuses ---
  virtual bool TrayAdd(const TrayIconState& icon) = 0;
  virtual bool TrayModify(const TrayIconState& icon) = 0;
  virtual bool TrayDelete(HWND wnd, UINT id) = 0;

  // --- shell ---
  // Told of every item handed to the shell's "open", before it is planned and started.
  virtual void ShellOpenRequested(const std::string& item) { (void)item; }
  // Starts `program` with `args` detached, in the current folder; no shell. Answers the
  // process group the program was started in (its own, which its children keep unless they
  // leave it), or 0 when nothing was started.
  virtual int Spawn(const std::string& program, const std::vector<std::string>& args) = 0;

  // --- the window manager's windows (managed_windows.h) ---
  // The list as the window manager publishes it now; nullopt when none does.
  virtual std::optional<std::vector<TManagedWindow>> ManagedWindows() { return std::nullopt; }
  // Called on the GUI thread whenever the list, or a state of its windows, may have changed.
  std::function<void()> OnManagedWindowsChanged;
  // The windows whose own state changes are reported (managed_windows.h).
  virtual void WatchManagedWindowStates(const std::vector<std::uint64_t>& /*ids*/) {}
  // Requests to the window manager (managed_windows.h); false when none keeps the list.
  virtual bool ActivateManagedWindow(std::uint64_t /*id*/, std::uint32_t /*time*/) { return false; }
  virtual bool MinimizeManagedWindow(std::uint64_t /*id*/) { return false; }
  virtual bool CloseManagedWindow(std::uint64_t /*id*/, std::uint32_t /*time*/) { return false; }
  // The server time of the user's latest press or release on our windows; 0 when unknown.
  virtual std::uint32_t LastUserActionTime() const { return 0; }
  virtual void NoteUserActionTime(std::uint32_t /*time*/) {}

  // --- drag and drop, icons ---
  // Whether drag sources are offered the host window as a drop target
  // (platform/windows/drop_target.h hands it the drags).
  virtual void SetNativeDropTarget(HWND /*wnd*/, bool /*accepts*/) {}
  // The desktop's icon theme; empty when it names none.
  virtual std::string IconThemeName() const { return {}; }

  // --- the user's applications (desktop_applications.h) ---
  // What the desktop knows of them; null when it knows nothing. Asked for only when needed
  // (the first start), since finding them reads every installed entry.
  virtual DesktopApplications* Applications() { return nullptr; }

  // --- the dock ---
  // Makes a host window the dock or an ordinary window again (platform/windows/dock_window.h).
  virtual void SetNativeDock(HWND /*wnd*/, const DockRole& /*role*/) {}

  // --- requests from outside (platform/windows/dock_requests.h) ---
  // Offers the dock of `settingsFolder` to other programs (the session bus) and, with
  // `keys`, grabs the desktop's keys for it; requests go to QueueDockRequest.
  virtual void OfferDockRequests(const std::string& /*settingsFolder*/, bool /*keys*/) {}

  // --- the cursor ---
  // The desktop follows the cursor over the window (platform/windows/cursor.h).
  virtual bool CursorFollowed(HWND /*wnd*/) const { return false; }
};

}  // namespace platform
