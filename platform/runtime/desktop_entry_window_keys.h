#pragma once
// What a desktop entry file tells of the windows its application opens: the keys of its
// "[Desktop Entry]" group that name the window class and the program.
#include <optional>
#include <string>

namespace platform {

struct TDesktopEntryWindowKeys {
  std::string StartupWMClass;  // empty when the entry has none
  std::string ExecProgram;     // the base name of the Exec line's program; empty when none
};

// Reads the entry at `path`; nullopt when the file cannot be read or has no
// "[Desktop Entry]" group. Localized keys ("Exec[de]") and other groups are ignored.
std::optional<TDesktopEntryWindowKeys> ReadDesktopEntryWindowKeys(const std::string& path);

// The base name of the program an Exec value starts: its first word, unquoted ("..." with
// the backslash escapes of the format), past an `env` and its NAME=VALUE settings.
std::string ExecProgramBaseName(const std::string& exec);

}  // namespace platform
