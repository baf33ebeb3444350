#include "platform/runtime/settings_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/runtime/sysutils.h"

namespace platform {
namespace {

constexpr const char* kFolderName = "dock/";

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// mkdir -p; true when the folder exists afterwards. Made private to the user, as the
// configuration home is to be.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st{};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

SettingsPlaces CurrentSettingsPlaces() {
  SettingsPlaces places;
  places.ExeFolder = ExeFolder();
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) places.XdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME")) {
    places.Home = home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    places.Home = pw->pw_dir;
  }
  return places;
}

std::string ChooseSettingsFolder(const SettingsPlaces& places) {
  const std::string& exe = places.ExeFolder;
  if (Exists(exe + "config.ini") || Exists(exe + "picture") || IsWritableFolder(exe)) return exe;
  // A relative configuration home is to be ignored, as if it were unset.
  if (!places.XdgConfigHome.empty() && places.XdgConfigHome.front() == '/')
    return WithSeparator(places.XdgConfigHome) + kFolderName;
  if (!places.Home.empty()) return WithSeparator(places.Home) + ".config/" + kFolderName;
  return exe;
}

std::string SettingsFolder() { return ChooseSettingsFolder(CurrentSettingsPlaces()); }

bool IsWritableFolder(const std::string& folder) {
  struct stat st{};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) &&
         ::access(folder.c_str(), W_OK) == 0;
}

bool PrepareSettingsFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return MakeFolders(WithSeparator(folder) + "picture/");
}

}  // namespace platform
