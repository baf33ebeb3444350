#pragma once
// Where the program keeps its settings file and its picture folder.
//
// The executable's folder, as a staged or portable copy expects, when it already holds
// config.ini or picture/, or when the user may write it. Otherwise (an installed copy in a
// folder the user cannot write) the user's own configuration folder: $XDG_CONFIG_HOME/dock/
// when XDG_CONFIG_HOME is an absolute path, else ~/.config/dock/.
#include <string>

namespace platform {

// What the rule looks at, so that it can be asked about any folder and environment.
struct SettingsPlaces {
  std::string ExeFolder;      // with its trailing separator
  std::string XdgConfigHome;  // the variable's value; empty when unset
  std::string Home;           // the user's home folder; empty when unknown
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
