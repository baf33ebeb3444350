#include "platform/windows/dock_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/windows/window_system.h"

namespace platform {

bool SetWindowDock(HWND wnd, const DockRole& role) {
  if (!WindowSystem::Exists()) return false;
  auto& ws = WindowSystem::Current();
  WindowRecord* rec = ws.Record(wnd);
  if (!rec || rec->Kind != WindowParams::Kind::Host) return false;
  ws.desktop().SetNativeDock(wnd, role);
  return true;
}

DockManagement ChooseDockManagement(std::string_view wmName) {
  std::string name(wmName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // i3 makes a dock window a bar across the screen's top and focuses it under the pointer;
  // awesome frames and moves it. Neither touches a window it does not manage.
  constexpr std::string_view kUnmanaging[] = {"i3", "awesome"};
  for (std::string_view n : kUnmanaging)
    if (name == n) return DockManagement::Unmanaged;
  return DockManagement::Managed;
}

TRect DeviceRect(const TMonitor& m) {
  const double s = m.Scale > 0 ? m.Scale : 1.0;
  return TRect{m.Full.Left, m.Full.Top, m.Full.Left + static_cast<int>(std::lround(m.Full.Width() * s)),
               m.Full.Top + static_cast<int>(std::lround(m.Full.Height() * s))};
}

std::optional<TStrut> LeftStrut(const std::vector<TMonitor>& monitors, const TRect& window, int reserveRight) {
  if (reserveRight <= 0) return std::nullopt;
  const TMonitor* own = nullptr;
  for (const TMonitor& m : monitors)
    if (m.Full.Contains({window.Left, window.Top})) {
      own = &m;
      break;
    }
  if (!own) return std::nullopt;
  const TRect device = DeviceRect(*own);
  for (const TMonitor& m : monitors) {
    if (&m == own) continue;
    const TRect other = DeviceRect(m);
    // A neighbour across the left edge, side by side for at least one row.
    if (other.Right == device.Left && other.Top < device.Bottom && device.Top < other.Bottom) return std::nullopt;
  }
  const double s = own->Scale > 0 ? own->Scale : 1.0;
  // The window's corner relative to its monitor's scales with it; the monitor's stays.
  const int right = device.Left + static_cast<int>(std::lround((window.Left - own->Full.Left + reserveRight) * s));
  return TStrut{right, device.Top, device.Bottom - 1};
}

}  // namespace platform
