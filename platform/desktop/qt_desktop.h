#pragma once
// The real desktop on Qt 6 (xcb; a Wayland session runs it through XWayland).
#include <memory>

#include "platform/desktop/desktop.h"

namespace platform {

// Creates the Qt application object (owned by the returned desktop) for the given command
// line. One per process.
std::unique_ptr<Desktop> CreateQtDesktop(int& argc, char** argv);

}  // namespace platform
