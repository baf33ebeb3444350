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
  friend bool operator==(const TManagedWindow&, const TManagedWindow&) = default;
};

// The listed windows, in the window manager's order; none (nullopt) when no window manager
// publishes the list, or without a window system.
std::optional<std::vector<TManagedWindow>> ManagedWindows();

// From now on `wnd` is posted `msg` whenever the list may have changed (a window came or
// went, a window manager started or ended); at most one such message waits at a time.
// `wnd` 0 stops the reports. One watcher at a time: a later call replaces the earlier one.
void WatchManagedWindows(HWND wnd, UINT msg);

}  // namespace platform
