/*
 * Answers screen metric, work area and monitor queries from the window system's monitor list,
 * fetched anew on each call. The first entry counts as the primary monitor throughout. Without a
 * window system the list is empty, and the queries answer 0 or false.
 */
#include "platform/windows/monitors.h"

#include <algorithm>
#include <limits>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

std::vector<TMonitor> CurrentMonitors() {
  if (!WindowSystem::Exists()) return {};
  return WindowSystem::Current().Monitors();
}

long long OverlapArea(const TRect& a, const TRect& b) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  // Both lengths are tested because rectangles apart on both axes give two negative ones, whose
  // product would be positive.
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles (0 when they touch or overlap).
long long Gap(const TRect& a, const TRect& b) {
  // At most one difference is positive for non-empty rectangles: a from 0 to 100 and b from 150 to
  // 250 give dx = 50. Overlap on this axis gives 0.
  const long long dx = std::max({0, b.Left - a.Right, a.Left - b.Right});
  const long long dy = std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
  return dx * dx + dy * dy;
}

}  // namespace

int GetSystemMetrics(int index) {
  const auto monitors = CurrentMonitors();
  switch (index) {
    case SM_CXSCREEN: return monitors.empty() ? 0 : monitors.front().Full.Width();
    case SM_CYSCREEN: return monitors.empty() ? 0 : monitors.front().Full.Height();
    case SM_CMONITORS: return static_cast<int>(monitors.size());
    default: return 0;
  }
}

bool SystemParametersInfoA(UINT action, UINT, TRect* rect, UINT) {
  if (action != SPI_GETWORKAREA || !rect) return false;
  const auto monitors = CurrentMonitors();
  if (monitors.empty()) return false;
  *rect = monitors.front().Work;
  return true;
}

HMONITOR MonitorFromWindow(HWND wnd, std::uint32_t flags) {
  if (!IsWindow(wnd)) return 0;
  const auto monitors = CurrentMonitors();
  if (monitors.empty()) return 0;
  const TRect bounds = GetWindowBounds(wnd);
  const TMonitor* best = nullptr;
  long long bestArea = 0;
  for (const auto& m : monitors) {
    const long long area = OverlapArea(bounds, m.Full);
    // The strict comparison keeps the earlier monitor on equal areas, and leaves best null when
    // nothing overlaps.
    if (area > bestArea) best = &m, bestArea = area;
  }
  if (best) return best->Id;
  switch (flags) {
    case MONITOR_DEFAULTTONEAREST: {
      long long bestGap = std::numeric_limits<long long>::max();
      for (const auto& m : monitors) {
        const long long gap = Gap(bounds, m.Full);
        if (gap < bestGap) best = &m, bestGap = gap;
      }
      // Not null here: the list has an entry, and its gap is below the starting maximum.
      return best->Id;
    }
    case MONITOR_DEFAULTTOPRIMARY: return monitors.front().Id;
    default: return 0;
  }
}

bool GetMonitorInfoA(HMONITOR monitor, TMonitorInfo* info) {
  if (!info || info->cbSize != sizeof(TMonitorInfo) || monitor == 0) return false;
  const auto monitors = CurrentMonitors();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].Id != monitor) continue;
    info->rcMonitor = monitors[i].Full;
    info->rcWork = monitors[i].Work;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return true;
  }
  return false;
}

}  // namespace platform
