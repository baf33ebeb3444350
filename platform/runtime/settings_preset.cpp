#include "platform/runtime/settings_preset.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/copy_into_folder.h"

namespace platform {
namespace {

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Why the file cannot be read; empty when it can.
std::string Unreadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string why;
  char byte = 0;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a file";
  } else if (::read(fd, &byte, 1) < 0) {
    why = std::strerror(errno);
  }
  ::close(fd);
  return why;
}

// The regular files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (name != "." && name != ".." && ::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> ConfigFolders(const std::string& xdgConfigDirs) {
  std::vector<std::string> folders;
  std::string::size_type start = 0;
  while (start <= xdgConfigDirs.size()) {
    const auto end = std::min(xdgConfigDirs.find(':', start), xdgConfigDirs.size());
    const std::string folder = xdgConfigDirs.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    start = end + 1;
  }
  if (folders.empty()) folders.push_back("/etc/xdg");
  return folders;
}

std::vector<std::string> CurrentConfigFolders() {
  const char* dirs = ::getenv("XDG_CONFIG_DIRS");
  return ConfigFolders(dirs ? dirs : "");
}

PresetCopy CopySettingsPreset(const std::vector<std::string>& configFolders, const std::string& settingsFolder) {
  PresetCopy result;
  const std::string target = WithSlash(settingsFolder);
  for (const std::string& folder : configFolders) {
    const std::string presetFolder = WithSlash(folder) + "dock/";
    const std::string preset = presetFolder + "config.ini";
    if (!Exists(preset)) continue;
    if (const std::string why = Unreadable(preset); !why.empty()) {
      result.Problems.push_back("cannot read the preset " + preset + " (" + why + ")");
      continue;
    }
    const auto copied = CopyIntoFolder(preset, target, "config.ini");
    if (!copied || *copied != "config.ini") {
      result.Problems.push_back("cannot copy the preset " + preset + " to " + target + "config.ini");
      return result;  // the folder cannot be written: another preset would fare no better
    }
    result.From = preset;
    for (const std::string& name : FilesIn(presetFolder + "picture/")) {
      if (Exists(target + "picture/" + name)) continue;  // the user's own picture stays
      const auto picture = CopyIntoFolder(presetFolder + "picture/" + name, target + "picture/", name);
      if (!picture || *picture != name)
        result.Problems.push_back("cannot copy the preset's picture " + presetFolder + "picture/" + name);
    }
    return result;
  }
  return result;
}

}  // namespace platform
