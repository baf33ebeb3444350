#pragma once
// The icon theme of the desktop the program runs on.
#include <string>

namespace platform {

// The desktop's theme (platform/desktop/desktop.h IconThemeName), else "hicolor".
std::string IconThemeName();

}  // namespace platform
