/*
 * Keeps a process-wide table of drop targets by window and routes the desktop's drag and drop
 * calls to them. Both calls look the target up first, and errors derived from std::exception go to
 * OnException when it is set, otherwise onwards to the caller.
 */
#include "platform/windows/drop_target.h"

#include <map>

#include "platform/windows/mouse_input.h"
#include "platform/windows/window_system.h"

namespace platform {
namespace {

std::map<HWND, DropTarget>& Targets() {
  static std::map<HWND, DropTarget> targets;
  return targets;
}

const DropTarget* TargetOf(HWND wnd) {
  // A disabled window keeps its entry and takes drops again once enabled.
  if (!WindowSystem::Exists() || !IsWindowEnabled(wnd)) return nullptr;
  const auto it = Targets().find(wnd);
  return it == Targets().end() ? nullptr : &it->second;
}

}  // namespace

void SetDropTarget(HWND wnd, DropTarget target) {
  // Both callbacks are required; a target with only one is treated as empty and removes the
  // registration.
  const bool accepts = target.CanDrop && target.Drop;
  if (accepts) {
    Targets()[wnd] = std::move(target);
  } else {
    Targets().erase(wnd);
  }
  if (WindowSystem::Exists()) WindowSystem::Current().desktop().SetNativeDropTarget(wnd, accepts);
}

bool DragOverWindow(HWND wnd, TPoint client, const DropData& data) {
  const DropTarget* target = TargetOf(wnd);
  if (!target) return false;
  MouseInput move;
  move.Client = client;
  move.Keys = data.Control ? MK_CONTROL : 0;
  // The move is posted before CanDrop is asked, and is posted even if the answer turns out to be
  // false.
  PostMouseInput(wnd, move);
  try {
    return target->CanDrop(client, data);
  } catch (const std::exception& e) {
    if (!WindowSystem::Current().OnException) throw;
    WindowSystem::Current().OnException(e);
    return false;
  }
}

bool DropOnWindow(HWND wnd, TPoint client, const DropData& data) {
  const DropTarget* target = TargetOf(wnd);
  if (!target) return false;
  // A copy: the drop may change or remove the window's target.
  const auto drop = target->Drop;
  try {
    return drop(client, data);
  } catch (const std::exception& e) {
    if (!WindowSystem::Current().OnException) throw;
    WindowSystem::Current().OnException(e);
    return false;
  }
}

}  // namespace platform
