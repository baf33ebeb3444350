#pragma once
// The settings a distribution or an administrator ships for users who start the dock for
// the first time: dock/config.ini (with the pictures in dock/picture/ beside it) in one of
// the system's configuration folders, $XDG_CONFIG_DIRS.
#include <string>
#include <vector>

namespace platform {

// The folders of $XDG_CONFIG_DIRS in their order: absolute paths only (others are ignored,
// as the base directory rules say), "/etc/xdg" when none is left.
std::vector<std::string> ConfigFolders(const std::string& xdgConfigDirs);
// ConfigFolders of the variable as it is set now.
std::vector<std::string> CurrentConfigFolders();

struct PresetCopy {
  std::string From;                   // the preset taken; empty when none was
  std::vector<std::string> Problems;  // one line for each preset or picture that could not be read or copied
};

// Copies the first preset that can be read into `settingsFolder` as config.ini, byte for
// byte, written whole under another name and then renamed; then the files of its picture/
// into the settings folder's picture/, leaving alone any file of the same name already
// there. A preset that is there but cannot be read (no file, no permission) is told in
// Problems and the next folder is tried.
PresetCopy CopySettingsPreset(const std::vector<std::string>& configFolders, const std::string& settingsFolder);

}  // namespace platform
