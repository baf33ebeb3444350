#pragma once
// What the program's entry point does before it creates the launcher window: the options
// answered without a display, the checks that decide whether the dock may start, and the
// set-up of the application object.
#include <optional>
#include <ostream>

#include "platform/components/application.h"
#include "platform/desktop/display_check.h"
#include "platform/runtime/instance_lock.h"

namespace app {

// The command line, read whole before anything is done: --help (-h) prints how the dock is
// used; --print-config-folder prints the settings folder in use; --autostart on|off turns
// the start at login on or off, --autostart alone tells whether it is on. Each answers with
// its status and no window (or display connection) is made. An unknown option or argument
// prints the usage on `err` and answers 2. None when the dock is to run.
std::optional<int> HandleCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

// What a start holds: the settings folder's lock, for as long as the dock runs, and the
// display connection of the check, until the desktop has its own.
struct StartClaim {
  platform::InstanceLock lock;
  std::optional<platform::DisplayProbe> display;
};

// Decided before any window code runs. The display must open, else one line on `err` and 1.
// Then the settings folder is locked; when another dock holds it, "dock: already running
// (process N)" on `out` and 0, the settings untouched. None when the dock is to run.
std::optional<int> ClaimStart(StartClaim& claim, std::ostream& out, std::ostream& err);

// Registers the launcher's classes and sends the errors reported while the session ends the
// program to the error log as well (they cannot be shown in a box then).
void InitApplication(platform::TApplication& application);

}  // namespace app
