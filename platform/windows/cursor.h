#pragma once
// The mouse cursor.
#include "platform/windows/messages.h"

namespace platform {

// The cursor in screen coordinates; false (point unchanged) when the desktop cannot tell.
bool GetCursorPos(TPoint& point);

// Whether the desktop follows the cursor over `wnd`: every move of it there and every way of
// leaving reaches the window as input, so that asking where it is tells nothing new. When
// following ends (the cursor left, a grab took it), the desktop posts CN_CURSORUNFOLLOWED
// to the window.
bool CursorFollowed(HWND wnd);
inline constexpr UINT CN_CURSORUNFOLLOWED = CN_BASE + 0x40;

}  // namespace platform
