#pragma once
// Where the program keeps its settings file and its picture folder.
//
// The executable's folder, as a staged or portable copy expects, when it belongs to the user
// running the program, is no folder of the system (/usr, /bin, /sbin, /opt, /snap and
// below) and already holds the user's config.ini or picture/, or may be written by the user.
// Otherwise (an installed copy) the user's own configuration folder: $XDG_CONFIG_HOME/dock/
// when XDG_CONFIG_HOME is an absolute path, else ~/.config/dock/. So a copy in /usr/bin run
// once by root does not become every user's settings folder.
#include <string>

namespace platform {

// What the rule looks at, so that it can be asked about any folder and environment.
struct SettingsPlaces {
  std::string ExeFolder;      // with its trailing separator
  std::string XdgConfigHome;  // the variable's value; empty when unset
  std::string Home;           // the user's home folder; empty when unknown
  long long Uid = -1;         // the user running the program; -1: this process's effective user
};

// The places of the running program: ExeFolder(), XDG_CONFIG_HOME, HOME (or the user's
// entry in the password database when HOME is unset).
SettingsPlaces CurrentSettingsPlaces();

// The settings folder the rule picks, with its trailing separator. With neither a
// configuration home nor a home folder known, the executable's folder.
std::string ChooseSettingsFolder(const SettingsPlaces& places);

// ChooseSettingsFolder(CurrentSettingsPlaces()).
std::string SettingsFolder();

// Whether the folder exists and the user may write into it. A folder without its owner's
// write mark counts as read-only even for a user the system would let through, as the
// settings file decides when it writes.
bool IsWritableFolder(const std::string& folder);

// Creates the folder and its parents (and picture/ inside it) when they do not exist yet.
// False when it could not; nothing is reported, the settings file reports its own failure
// to write when it comes to that.
bool PrepareSettingsFolder(const std::string& folder);

}  // namespace platform
