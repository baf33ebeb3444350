#pragma once
// The run-time binding of the layered-window update, and the screen and monitor rectangles
// used to keep a window on screen.
#include <cstdint>
#include <span>

#include "platform/windows/messages.h"

namespace imaging {

// `scale`: device pixels per logical pixel of the picture (platform/windows/layered_window.h).
// `damage`: the rectangles that changed since the previous present; empty for all of it.
using TUpdateLayeredWindow = bool (*)(platform::HWND wnd, const std::uint8_t* bgra, int width, int height,
                                      int stride, std::uint8_t constantAlpha, double scale,
                                      std::span<const platform::TRect> damage);

// Null until LoadUpdateLayeredWindow has found the update; never reset.
extern TUpdateLayeredWindow UpdateLayeredWindow;

// Binds UpdateLayeredWindow. False where no layered update is possible (no window system,
// or a desktop without per-pixel alpha); a layer form then fails with "Only for Win2k".
bool LoadUpdateLayeredWindow();

// More than one monitor.
bool MultiMonitorAvailable();
// The primary monitor: its work area, or (0, 0, screen width, screen height).
platform::TRect GetScreenRect(bool WorkArea);
// The monitor nearest to `Wnd`: its work area or its full rectangle; GetScreenRect when
// there is only one monitor or its information cannot be read.
platform::TRect GetMonitorRect(platform::HWND Wnd, bool WorkArea);

}  // namespace imaging
