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
// - an existing executable file named by a path (with a '/'), or for a bare name an
//   executable found in PATH, is started with no arguments;
// - any other existing file or folder named by a path, or an address ("scheme:..."), goes to
//   the desktop's default handler `opener` as its one argument (an item that begins with '-'
//   as an absolute path, so that it cannot be read as an option);
// - a bare name (no '/') is never looked up in the working folder;
// - anything else (empty, missing, an option-like text that names nothing) opens nothing.
std::optional<ShellCommand> PlanShellOpen(const std::string& item, const std::string& opener = "xdg-open");

// The desktop entry a "*.desktop" command names: for a path, the file itself (made
// absolute); for a bare name, the first entry of that name in the applications/ folders.
std::optional<std::string> FindDesktopEntry(const std::string& item);

// How `command` opens `items` (absolute paths or addresses) when it starts an application:
// `gio launch <entry> <items>…` for a desktop entry, the executable with the items as its
// arguments for a program; none for a command that starts no application (a file, a folder,
// an address, nothing) or an item that is neither an absolute path nor an address.
std::optional<ShellCommand> PlanOpenWith(const std::string& command, const std::vector<std::string>& items);

// Whether the text is an address ("scheme:rest", a scheme of at least two characters).
bool IsShellAddress(const std::string& item);

// Opens the item as planned above, detached: nothing is reported and nothing is waited for.
// Answers whether something was started.
bool ShellExecuteOpen(const std::string& item);
// The same, answering the process group of what was started (see Desktop::Spawn), or 0.
int ShellExecuteStart(const std::string& item);

}  // namespace platform
