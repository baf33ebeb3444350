/*
 * Binds the layered-window update to a function pointer at run time and answers screen and monitor
 * rectangles, where a query that fails falls back to a coarser one: monitor, then primary work
 * area, then full primary screen.
 */
#include "imaging/layered_support.h"

#include "platform/windows/layered_window.h"
#include "platform/windows/monitors.h"

namespace imaging {

TUpdateLayeredWindow UpdateLayeredWindow = nullptr;

// On failure the pointer is left untouched, so check the result before calling through it.
bool LoadUpdateLayeredWindow() {
  if (!platform::LayeredUpdateAvailable()) return false;
  UpdateLayeredWindow = &platform::UpdateLayeredWindow;
  return true;
}

bool MultiMonitorAvailable() { return platform::GetSystemMetrics(platform::SM_CMONITORS) > 1; }

platform::TRect GetScreenRect(bool WorkArea) {
  platform::TRect rect;
  // A failed work area query drops through to the full screen size.
  if (WorkArea && platform::SystemParametersInfoA(platform::SPI_GETWORKAREA, 0, &rect, 0)) return rect;
  return {0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN), platform::GetSystemMetrics(platform::SM_CYSCREEN)};
}

platform::TRect GetMonitorRect(platform::HWND Wnd, bool WorkArea) {
  if (MultiMonitorAvailable()) {
    platform::TMonitorInfo info;
    const auto monitor = platform::MonitorFromWindow(Wnd, platform::MONITOR_DEFAULTTONEAREST);
    if (platform::GetMonitorInfoA(monitor, &info)) return WorkArea ? info.rcWork : info.rcMonitor;
  }
  return GetScreenRect(WorkArea);
}

}  // namespace imaging
