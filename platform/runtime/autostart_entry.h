#pragma once
// The dock's entry in the user's autostart folder, which the desktop's session reads at login:
// $XDG_CONFIG_HOME/autostart/dock.desktop (by default ~/.config/autostart/dock.desktop).
// The entry is the dock's own when its Exec starts a program of the running executable's
// file name; an entry of that name that starts anything else belongs to someone else, and
// only turning the autostart on replaces it.
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/settings_folder.h"

namespace platform {

// The entry's path for these places; empty when neither a configuration home nor a home
// folder is known.
std::string AutostartEntryPath(const SettingsPlaces& places);

struct AutostartStatus {
  enum class State {
    Off,       // no entry
    On,        // the dock's entry, which the session starts
    Disabled,  // the dock's entry, turned off in the desktop's settings (Hidden, or the
               // session's own switch)
    Foreign    // an entry of that name that starts something else, or none that can be read
  };
  State state = State::Off;
  std::string Program;  // what the entry's Exec starts (On, Disabled, Foreign when it tells)
};

// What is at `path`, for the executable named `exeName` (its file name), read as every desktop
// entry is (ReadDesktopEntry): a pipe, a device or a file too large is someone else's.
AutostartStatus ReadAutostartEntry(const std::string& path, const std::string& exeName);

// The entry that starts `exePath` (an absolute path).
std::string AutostartEntryText(const std::string& exePath);

// Writes the entry for `exePath` at `path` whole or not at all (a temporary file renamed over
// it), making the folder when missing. False with the reason in `error` when it could not,
// or when the desktop could not start `exePath` from an entry (a path that holds '%'); then
// nothing is written.
bool WriteAutostartEntry(const std::string& path, const std::string& exePath, std::string& error);

// Removes the entry at `path`. False with the reason in `error` when it could not.
bool RemoveAutostartEntry(const std::string& path, std::string& error);

// --- the Exec key of desktop entries ---
// One argument as the key's value is written: quoted in double quotes when it holds a
// reserved character (blanks, quotes, $, \ and the like), with \, ", $ and ` escaped inside
// the quotes; % doubled; then the escapes of string values (\\, \n, \t, \r).
std::string ExecValue(const std::string& argument);
// The arguments of an Exec value as written in the file; none when its quoting is broken.
std::optional<std::vector<std::string>> ExecArguments(const std::string& value);

}  // namespace platform
