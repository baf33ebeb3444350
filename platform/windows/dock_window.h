#pragma once
// A host window that is the desktop's dock: what the window system offers it, and the two
// decisions behind it that need no display (how the window manager is asked, and the space
// kept free at the screen's edge).
#include <optional>
#include <string_view>
#include <vector>

#include "platform/desktop/desktop.h"

namespace platform {

// Makes `wnd` the dock, before it is next shown (a shown window is shown again as one): on
// every workspace, never given the keyboard by a click, the pointer or a drop, kept above
// ordinary windows but below a fullscreen window while that one is active. `role.Reserve`,
// when not empty, is the part of the client area (logical pixels) whose right edge bounds
// the space kept free from the screen's left edge: maximised windows lie beside it. The
// window's own placement ignores the space it keeps. False for an unknown window.
bool SetWindowDock(HWND wnd, const DockRole& role);

// How the dock's window meets the window manager named by `wmName` (the root's
// _NET_SUPPORTING_WM_CHECK window's _NET_WM_NAME; empty: none runs). Managed: a dock
// window the manager keeps on all workspaces and never focuses, with a strut. Unmanaged:
// a window the manager never sees (override-redirect), for managers that tile, frame or
// focus dock windows whatever they ask; it keeps itself on top and keeps no space free.
enum class DockManagement { Managed, Unmanaged };
DockManagement ChooseDockManagement(std::string_view wmName);

// The left strut of a dock standing on `monitors` (logical rectangles with their scales,
// as the desktop reports them) at logical `window` bounds, keeping free the space up to
// client x `reserveRight`: in device pixels of the screen, measured from the screen's left
// edge, covering the rows of the dock's monitor. None when no monitor holds the window's
// left edge, when the monitor's left edge touches another monitor (the strut would cut
// into the neighbour), or when there is nothing to keep.
struct TStrut {
  int Left = 0;
  int StartY = 0;  // first and last row, inclusive
  int EndY = 0;
  bool operator==(const TStrut&) const = default;
};
std::optional<TStrut> LeftStrut(const std::vector<TMonitor>& monitors, const TRect& window, int reserveRight);

// A monitor's rectangle in device pixels of the screen: its corner stays, its size scales.
TRect DeviceRect(const TMonitor& monitor);

}  // namespace platform
