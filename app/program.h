#pragma once
// What the program's entry point does before it creates the launcher window: the options
// answered without a display, and the set-up of the application object.
#include <optional>
#include <ostream>

#include "platform/components/application.h"

namespace app {

// --help (-h) prints how the dock is used and where it keeps its settings;
// --print-config-folder prints the settings folder in use. Either answers with status 0
// before any window (or display connection) is made; none when the program is to run.
// Other arguments are left to the desktop.
std::optional<int> HandleCommandLine(int argc, char** argv, std::ostream& out);

// Registers the launcher's classes and sends the errors reported while the session ends the
// program to the error log as well (they cannot be shown in a box then).
void InitApplication(platform::TApplication& application);

}  // namespace app
