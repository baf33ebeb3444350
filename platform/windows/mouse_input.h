#pragma once
// Native mouse input turned into queue records the moment a desktop receives it, so that
// input and posted messages are served in one order and the mouse pump is a scan of our queue.
#include "platform/windows/messages.h"

namespace platform {

// Leave: the pointer went off the window (WM_MOUSELEAVE); button and point play no part.
// Wheel: a turn of the wheel by WheelDelta; the button plays no part.
enum class MouseAction { Move, Press, Release, DoubleClick, Leave, Wheel };
enum class MouseButton { None, Left, Right, Middle };

struct MouseInput {
  MouseAction Action = MouseAction::Move;
  MouseButton Button = MouseButton::None;
  TPoint Client;     // client coordinates of the window that takes the input
  WPARAM Keys = 0;   // MK_* flags: the buttons held after the event, shift and control
  int WheelDelta = 0;  // Wheel: WHEEL_DELTA a notch, positive away from the user
};

// WM_MOUSEMOVE for moves, WM_MOUSEWHEEL for the wheel, the button's DOWN/UP/DBLCLK number otherwise; 0 when a button
// action names no button.
UINT MouseMessageNumber(MouseAction action, MouseButton button);
// Posts the record (client point in LParam's two 16-bit words, flags in WParam); a move
// replaces the move of the window that is still waiting. False when the window is gone or
// disabled, or the input names no message.
bool PostMouseInput(HWND wnd, const MouseInput& input);

}  // namespace platform
