#pragma once
// The applications as GIO knows them: desktop entries of $XDG_DATA_HOME and $XDG_DATA_DIRS,
// the defaults of every mimeapps.list (the user's, the desktop's for $XDG_CURRENT_DESKTOP,
// the system's). GIO reads the environment the first time it is asked, once per process.
#include <memory>
#include <string>

#include "platform/desktop/desktop_applications.h"

namespace platform {

// `terminalLink` is the link the system's default terminal is chosen by.
std::unique_ptr<DesktopApplications> CreateGioDesktopApplications(
    std::string terminalLink = "/etc/alternatives/x-terminal-emulator");

}  // namespace platform
