#pragma once
// The X11 side of the dock's window: what it tells the window manager before it is mapped,
// the strut that keeps space free, the window manager's name, the struts of other windows.
// Every call does nothing (or answers empty) without an X display.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/windows/dock_window.h"

namespace platform::x11 {

// The name the running window manager gives its check window (_NET_SUPPORTING_WM_CHECK's
// _NET_WM_NAME); empty when none runs or it names itself in no way.
std::string WindowManagerName();
// Before the window is mapped: a dock window (_NET_WM_WINDOW_TYPE_DOCK) on every desktop
// (_NET_WM_DESKTOP all, sticky), out of task bars and pagers, that takes no input focus
// (input hint off, no WM_TAKE_FOCUS) and is transient for no one.
void PrepareDockWindow(std::uintptr_t window);
// Sets _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT to `strut` (left only), or removes both.
void SetLeftStrut(std::uintptr_t window, const std::optional<TStrut>& strut);
// The largest left strut among the window manager's clients other than `except` that
// covers any of the rows [startY, endY]; 0 when there is none.
int OtherLeftStruts(std::uintptr_t except, int startY, int endY);

}  // namespace platform::x11
