#pragma once
// Monitors, their full and work rectangles, and the screen metrics.
#include <cstdint>

#include "platform/windows/messages.h"

namespace platform {

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CMONITORS = 80;
// Width or height of the primary monitor, or the number of monitors; 0 for other indexes.
int GetSystemMetrics(int index);

inline constexpr UINT SPI_SETWORKAREA = 0x002F;  // WM_SETTINGCHANGE: a work area changed
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: the primary monitor's work area (the screen without the task bar and
// panels) into `rect`. False for other actions or a null rect.
bool SystemParametersInfoA(UINT action, UINT param, TRect* rect, UINT winIni);

using HMONITOR = std::uintptr_t;  // 0: no monitor
inline constexpr std::uint32_t MONITOR_DEFAULTTONULL = 0;
inline constexpr std::uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr std::uint32_t MONITOR_DEFAULTTONEAREST = 2;
// The monitor that holds most of the window; when none overlaps it, by `flags`: the nearest
// monitor, the primary one, or 0. 0 for an unknown window.
HMONITOR MonitorFromWindow(HWND wnd, std::uint32_t flags);

inline constexpr std::uint32_t MONITORINFOF_PRIMARY = 1;
struct TMonitorInfo {
  std::uint32_t cbSize = sizeof(TMonitorInfo);
  TRect rcMonitor;
  TRect rcWork;
  std::uint32_t dwFlags = 0;
};
// False when the monitor is no longer plugged in, `info` is null or its size is wrong.
bool GetMonitorInfoA(HMONITOR monitor, TMonitorInfo* info);

}  // namespace platform
