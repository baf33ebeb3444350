/*
 * Passes questions and requests about the window manager's windows on to the current desktop, and
 * answers nullopt, false or 0, or does nothing, when no window system exists. WatchManagedWindows
 * alone keeps something going: it leaves a callback in the desktop that turns reports of changes
 * into posted messages.
 */
#include "platform/windows/managed_windows.h"

#include "platform/windows/window_system.h"

namespace platform {

std::optional<std::vector<TManagedWindow>> ManagedWindows() {
  if (!WindowSystem::Exists()) return std::nullopt;
  return WindowSystem::Current().desktop().ManagedWindows();
}

void WatchManagedWindows(HWND wnd, UINT msg) {
  if (!WindowSystem::Exists()) return;
  Desktop& desktop = WindowSystem::Current().desktop();
  if (!wnd) {
    desktop.OnManagedWindowsChanged = nullptr;
    return;
  }
  // A burst of changes (a window mapped sets several properties) is read once: the message
  // that waits stands for all of them.
  desktop.OnManagedWindowsChanged = [wnd, msg] {
    // Asked again because the callback runs later, when the window system may be gone.
    if (!WindowSystem::Exists()) return;
    for (const QueuedMessage& q : WindowSystem::Current().queue().Records())
      if (q.Window == wnd && q.Message.Msg == msg) return;
    // A message already taken from the queue no longer counts as waiting, so a change during its
    // handling posts another.
    PostMessage(wnd, msg, 0, 0);
  };
}

void WatchManagedWindowStates(const std::vector<std::uint64_t>& ids) {
  if (WindowSystem::Exists()) WindowSystem::Current().desktop().WatchManagedWindowStates(ids);
}

bool ActivateManagedWindow(std::uint64_t id, std::uint32_t time) {
  return WindowSystem::Exists() && WindowSystem::Current().desktop().ActivateManagedWindow(id, time);
}

bool MinimizeManagedWindow(std::uint64_t id) {
  return WindowSystem::Exists() && WindowSystem::Current().desktop().MinimizeManagedWindow(id);
}

bool CloseManagedWindow(std::uint64_t id, std::uint32_t time) {
  return WindowSystem::Exists() && WindowSystem::Current().desktop().CloseManagedWindow(id, time);
}

std::uint32_t LastUserActionTime() {
  return WindowSystem::Exists() ? WindowSystem::Current().desktop().LastUserActionTime() : 0;
}

void NoteUserActionTime(std::uint32_t time) {
  // Zero stands for an unknown time and never reaches the desktop from here.
  if (time != 0 && WindowSystem::Exists()) WindowSystem::Current().desktop().NoteUserActionTime(time);
}

}  // namespace platform
