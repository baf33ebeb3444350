/*
 * Turns a mouse event of the desktop into a window message and queues it. PostMouseInput gets the
 * number from MouseMessageNumber, drops events without one and those for disabled windows, then
 * packs the parameters; moves take their own way into the queue so that waiting ones merge.
 */
#include "platform/windows/mouse_input.h"

#include <algorithm>
#include <cstdint>

#include "platform/windows/window_system.h"

namespace platform {

UINT MouseMessageNumber(MouseAction action, MouseButton button) {
  if (action == MouseAction::Move) return WM_MOUSEMOVE;
  if (action == MouseAction::Leave) return WM_MOUSELEAVE;
  if (action == MouseAction::Wheel) return WM_MOUSEWHEEL;
  UINT down = 0;
  switch (button) {
    case MouseButton::Left: down = WM_LBUTTONDOWN; break;
    case MouseButton::Right: down = WM_RBUTTONDOWN; break;
    case MouseButton::Middle: down = WM_MBUTTONDOWN; break;
    case MouseButton::None: return 0;
  }
  // Each button's three numbers follow one another: DOWN, UP, DBLCLK.
  switch (action) {
    case MouseAction::Press: return down;
    // A right release, for example, is 0x0204 + 1 = 0x0205, WM_RBUTTONUP.
    case MouseAction::Release: return down + 1;
    case MouseAction::DoubleClick: return down + 2;
    case MouseAction::Move:
    case MouseAction::Leave:
    case MouseAction::Wheel: break;
  }
  return 0;
}

bool PostMouseInput(HWND wnd, const MouseInput& input) {
  const UINT msg = MouseMessageNumber(input.Action, input.Button);
  if (msg == 0) return false;
  // A disabled window (the others while a modal form is open) takes no input.
  if (!IsWindowEnabled(wnd)) return false;
  if (msg == WM_MOUSELEAVE) return PostMessage(wnd, msg, 0, 0);
  const LPARAM point = MakeLParam(input.Client.X, input.Client.Y);
  if (msg == WM_MOUSEWHEEL) {
    if (input.WheelDelta == 0) return false;
    // Clamped before the cut to 16 bits, where 40000 would otherwise read back as -25536. A delta
    // of -120 is stored as 0xFF88.
    const int delta = std::clamp(input.WheelDelta, -32768, 32767);
    const WPARAM keys = (input.Keys & 0xFFFF) | (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
    return PostMessage(wnd, msg, keys, point);
  }
  if (msg != WM_MOUSEMOVE) return PostMessage(wnd, msg, input.Keys, point);
  auto& ws = WindowSystem::Current();
  // Moves bypass PostMessage, so the window's existence is checked here before the queue takes
  // one.
  if (!ws.procs().Contains(wnd)) return false;
  ws.queue().PostMouseMove(wnd, input.Keys, point);
  return true;
}

}  // namespace platform
