#include "platform/desktop/display_check.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace platform {

DisplayProbe::DisplayProbe() {
  // The desktop asks Qt for xcb unless the environment names a platform (a test's offscreen).
  if (const char* platform = std::getenv("QT_QPA_PLATFORM");
      platform && *platform && !std::string_view(platform).starts_with("xcb"))
    return;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    problem_ = "no display: DISPLAY is not set";
    return;
  }
  display_ = XOpenDisplay(name);
  if (!display_) problem_ = "cannot open display '" + std::string(name) + "'";
}

void DisplayProbe::Close() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
}

}  // namespace platform
