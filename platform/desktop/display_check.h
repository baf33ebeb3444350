#pragma once
// Whether the program's X display can be opened, asked before any window code runs: Qt's
// xcb plugin aborts the process (with a core) when it cannot connect, which is no answer for
// someone who started the dock over ssh or from a timer.
#include <optional>
#include <string>

namespace platform {

// None when the display opens, or when the program is not to run on X (QT_QPA_PLATFORM names
// another platform). Otherwise what is wrong: "no display: DISPLAY is not set" or
// "cannot open display ':99'".
std::optional<std::string> DisplayProblem();

}  // namespace platform
