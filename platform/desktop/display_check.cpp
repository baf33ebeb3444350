#include "platform/desktop/display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace platform {

std::optional<std::string> DisplayProblem() {
  // The desktop asks Qt for xcb unless the environment names a platform (a test's offscreen).
  if (const char* platform = std::getenv("QT_QPA_PLATFORM");
      platform && *platform && !std::string_view(platform).starts_with("xcb"))
    return std::nullopt;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "no display: DISPLAY is not set";
  Display* display = XOpenDisplay(name);
  if (!display) return "cannot open display '" + std::string(name) + "'";
  XCloseDisplay(display);
  return std::nullopt;
}

}  // namespace platform
