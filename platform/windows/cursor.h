#pragma once
// The mouse cursor.
#include "platform/windows/messages.h"

namespace platform {

// The cursor in screen coordinates; false (point unchanged) when the desktop cannot tell.
bool GetCursorPos(TPoint& point);

}  // namespace platform
