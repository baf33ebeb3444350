#include "platform/windows/cursor.h"

#include "platform/windows/window_system.h"

namespace platform {

bool GetCursorPos(TPoint& point) {
  if (!WindowSystem::Exists()) return false;
  const auto pos = WindowSystem::Current().desktop().CursorPos();
  if (!pos) return false;
  point = *pos;
  return true;
}

bool CursorFollowed(HWND wnd) {
  return WindowSystem::Exists() && WindowSystem::Current().desktop().CursorFollowed(wnd);
}

}  // namespace platform
