#pragma once
// Timers of a window. When a timer elapses one WM_TIMER record is queued (never a second
// while one waits); serving it runs the timer's callback, or the window's handler when the
// timer has none. Callbacks therefore run from our queue, never from inside the desktop.
#include <cstdint>

#include "platform/windows/window_system.h"

namespace platform {

// Starts (or restarts with the new interval and callback) timer `id` of `wnd`, elapsing
// every `ms` milliseconds (at least 10). Answers `id`, or 0 when the window does not exist
// or `id` is 0. A WM_TIMER of the timer's previous setting still queued is dropped.
std::uintptr_t SetTimer(HWND wnd, std::uintptr_t id, unsigned ms, TIMERPROC callback);
// Stops the timer; its queued WM_TIMER is dropped. False when there is no such timer.
bool KillTimer(HWND wnd, std::uintptr_t id);

}  // namespace platform
