/*
 * Keeps the window system's timer table and the desktop's native timers in step: each setting
 * takes a fresh token, so records queued for an earlier one are recognised and dropped when
 * served.
 */
#include "platform/windows/timers.h"

#include <algorithm>

namespace platform {

std::uintptr_t SetTimer(HWND wnd, std::uintptr_t id, unsigned ms, TIMERPROC callback) {
  if (!WindowSystem::Exists() || id == 0) return 0;
  auto& ws = WindowSystem::Current();
  if (!ws.procs().Contains(wnd)) return 0;
  const unsigned interval = std::clamp(ms, 10u, 0x7FFFFFFFu);
  WindowSystem::Timer& t = ws.timers()[{wnd, id}];
  t.Interval = interval;
  t.Callback = std::move(callback);
  t.Token = ws.NextTimerToken();
  // The waiting record belongs to the old token, so the new setting may queue its own.
  t.Pending = false;
  ws.desktop().StartNativeTimer(wnd, id, interval);
  return id;
}

bool KillTimer(HWND wnd, std::uintptr_t id) {
  if (!WindowSystem::Exists()) return false;
  auto& ws = WindowSystem::Current();
  if (ws.timers().erase({wnd, id}) == 0) return false;
  ws.desktop().StopNativeTimer(wnd, id);
  return true;
}

}  // namespace platform
