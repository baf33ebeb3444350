#pragma once
// The command line's side of the session bus: asks the dock of a settings folder to do
// something, as `dock --activate N` does. Needs no display and no Qt application.
#include <string>

namespace platform {

struct DockCallAnswer {
  enum class Result {
    Done,        // the dock took the call
    NotRunning,  // no dock of that folder is on the bus
    NoBus,       // no session bus could be reached
    Failed,      // the dock answered with an error, or did not answer in time
  };
  Result What = Result::Failed;
  std::string Message;  // why, for all but Done
};

// Calls `Method` ("Activate", "Launch" with `Button` 1..6 top to bottom; "Show" with
// Button 0, which sends no argument) on the dock of `SettingsFolder`. Starts nothing: a
// dock that is not running stays so.
DockCallAnswer CallRunningDock(const std::string& SettingsFolder, const std::string& Method, int Button);

}  // namespace platform
