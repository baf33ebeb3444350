#pragma once
// The windows the window manager manages, as it lists them on the root window
// (_NET_CLIENT_LIST), with what tells which application each belongs to. The desktop reports
// changes of the list as they happen (no polling); a window posted here hears of them
// through its queue, behind the usual error boundary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

struct TManagedWindow {
  std::uint64_t Id = 0;        // the desktop's name for the window
  std::string Instance;        // WM_CLASS, first part
  std::string Class;           // WM_CLASS, second part
  std::string ApplicationId;   // _GTK_APPLICATION_ID; empty when the window has none
  int Pid = 0;                 // _NET_WM_PID; 0 when the window gives none
  int ProcessGroup = 0;        // the process group of Pid; 0 when unknown
  bool SkipTaskbar = false;    // _NET_WM_STATE_SKIP_TASKBAR: the window asks not to be listed
  std::string Title;           // _NET_WM_NAME, else WM_NAME, as UTF-8; empty when it has none
  bool Minimized = false;      // _NET_WM_STATE_HIDDEN
  // _NET_WM_STATE_DEMANDS_ATTENTION, or the urgency hint of WM_HINTS.
  bool Attention = false;
  bool Active = false;         // _NET_ACTIVE_WINDOW names it
  // Its place in _NET_CLIENT_LIST_STACKING, 0 at the bottom; -1 when that list leaves it out
  // or there is none.
  int Stacking = -1;
  // Its _NET_WM_DESKTOP is the current desktop, all desktops, or not given.
  bool OnCurrentWorkspace = true;
  friend bool operator==(const TManagedWindow&, const TManagedWindow&) = default;
};

// The listed windows, in the window manager's order; none (nullopt) when no window manager
// publishes the list, or without a window system.
std::optional<std::vector<TManagedWindow>> ManagedWindows();

// From now on `wnd` is posted `msg` whenever the list may have changed (a window came or
// went, a window manager started or ended); at most one such message waits at a time.
// `wnd` 0 stops the reports. One watcher at a time: a later call replaces the earlier one.
// Changes of the active window and the stacking are reported the same way, and those of the
// states (minimised, demanding attention, the workspace) of the windows named last to
// WatchManagedWindowStates.
void WatchManagedWindows(HWND wnd, UINT msg);
// The windows whose own states are followed from now on, replacing the earlier ones: each
// change of any property of such a window wakes the program, so only the windows that
// matter are named.
void WatchManagedWindowStates(const std::vector<std::uint64_t>& ids);

// What the dock asks of the window manager, as a pager does. `time` is the X server time of
// the user's action that asked (0: unknown). A window that is gone by then is left alone
// without an error; each answers false where no window manager keeps the list, or without a
// window system.
// Brings the window forward and gives it the focus; the window manager restores it when it
// is minimised and switches to its workspace.
bool ActivateManagedWindow(std::uint64_t id, std::uint32_t time);
// Minimises (iconifies) the window.
bool MinimizeManagedWindow(std::uint64_t id);
// Asks the window to close, as its close box does: the application may still ask to save.
bool CloseManagedWindow(std::uint64_t id, std::uint32_t time);
// The X server time of the user's latest press or release on the dock's windows; 0 when
// unknown.
std::uint32_t LastUserActionTime();
// A user's action at server time `time` that reached the dock some other way (a key of the
// desktop's, a command line): what the next start is announced with, unless a later action
// came. 0 does nothing.
void NoteUserActionTime(std::uint32_t time);

}  // namespace platform
