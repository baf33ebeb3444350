#pragma once
// The shell's "open" of one item.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How one item is opened: the program to start and its arguments.
struct ShellCommand {
  std::string Program;
  std::vector<std::string> Args;
  friend bool operator==(const ShellCommand&, const ShellCommand&) = default;
};

// The text is one item, never parsed by a shell nor split into arguments:
// - a desktop entry ("*.desktop": a file, or the bare name of an entry installed in the
//   applications/ folder of $XDG_DATA_HOME or $XDG_DATA_DIRS) is launched by
//   `gio launch <absolute path>`, which starts the application it describes (or nothing,
//   for an entry that is malformed, not an application or names a missing program); a
//   "*.desktop" item that names no entry opens nothing;
// - an existing executable file (or, for a bare name without a slash, an executable found
//   in PATH) is started with no arguments;
// - any other existing file or folder, or an address ("scheme:..."), goes to the desktop's
//   default handler `opener` as its one argument (an item that begins with '-' as an
//   absolute path, so that it cannot be read as an option);
// - anything else (empty, missing, an option-like text that names nothing) opens nothing.
std::optional<ShellCommand> PlanShellOpen(const std::string& item, const std::string& opener = "xdg-open");

// Opens the item as planned above, detached: nothing is reported and nothing is waited for.
// Answers whether something was started.
bool ShellExecuteOpen(const std::string& item);
// The same, answering the process group of what was started (see Desktop::Spawn), or 0.
int ShellExecuteStart(const std::string& item);

// The desktop entry a "*.desktop" item names: the file itself, or for a bare name that is no
// file here, the installed entry of that name (as PlanShellOpen finds it); none otherwise.
std::optional<std::string> FindDesktopEntry(const std::string& item);

}  // namespace platform
