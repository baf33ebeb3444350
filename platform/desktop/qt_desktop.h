#pragma once
// The real desktop on Qt 6 (xcb; a Wayland session runs it through XWayland).
//
// How it ends, so that an ending never waits for a person:
// - The session manager's request to save calls OnSaveSession; the program goes on running
//   (the logout may yet be cancelled).
// - SIGTERM, SIGINT, SIGHUP and the session's end (the session manager's quit) call
//   OnEndSession on the GUI thread, once. From then on the program is ending: error reports
//   go to standard error as "<caption>: <text>" instead of a box, boxes still open are
//   closed, and a termination signal that insists (session_signals.h) ends the process at
//   once by that signal.
// - When the display goes away Qt's xcb plugin ends the process with exit(). OnDisplayLost
//   runs just before, from the warning Qt gives first, while the program's statics and
//   main's objects still exist; native calls do nothing from then on.
#include <memory>

#include "platform/desktop/desktop.h"

namespace platform {

// Creates the Qt application object (owned by the returned desktop) for the given command
// line. One per process.
std::unique_ptr<Desktop> CreateQtDesktop(int& argc, char** argv);

}  // namespace platform
