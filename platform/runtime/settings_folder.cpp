/*
 * Decides which folder holds the settings and creates it on request. CurrentSettingsPlaces gathers
 * the candidates from the process, ChooseSettingsFolder judges them against the file system, and
 * SettingsFolder joins the two. Choosing creates nothing; PrepareSettingsFolder is the step that
 * makes the chosen folder.
 */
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

bool OwnedBy(const std::string& path, uid_t uid) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && st.st_uid == uid;
}

// Folders the system's packages own: whoever may write there (root) still keeps no
// settings there.
bool IsSystemFolder(const std::string& folder) {
  // The closing slash keeps the match to whole names: "/usr/bin/" matches "/usr/", while
  // "/usrdata/" does not.
  for (const char* system : {"/usr/", "/bin/", "/sbin/", "/opt/", "/snap/"})
    if (folder.rfind(system, 0) == 0) return true;
  return false;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// mkdir -p; true when the folder exists afterwards. Made private to the user, as the
// configuration home is to be.
bool MakeFolders(const std::string& folder) {
  // Starts at 1 to skip the root slash. A part is made at each slash found, so the last folder is
  // made only when the path ends in a slash.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // EEXIST is no failure, as most parents exist already; it is also reported for a plain file of
    // that name, which the stat at the end tells apart.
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
  const std::string exe = WithSeparator(places.ExeFolder);
  const uid_t uid = places.Uid < 0 ? ::geteuid() : static_cast<uid_t>(places.Uid);
  // Ownership is required in every case; after that an existing config.ini or picture is enough,
  // even when the folder itself is read-only.
  if (!exe.empty() && !IsSystemFolder(exe) && OwnedBy(exe, uid) &&
      (OwnedBy(exe + "config.ini", uid) || Exists(exe + "picture") || IsWritableFolder(exe)))
    return places.ExeFolder;
  // A relative configuration home is to be ignored, as if it were unset.
  if (!places.XdgConfigHome.empty() && places.XdgConfigHome.front() == '/')
    return WithSeparator(places.XdgConfigHome) + kFolderName;
  if (!places.Home.empty()) return WithSeparator(places.Home) + ".config/" + kFolderName;
  return places.ExeFolder;
}

std::string SettingsFolder() { return ChooseSettingsFolder(CurrentSettingsPlaces()); }

bool IsWritableFolder(const std::string& folder) {
  struct stat st{};
  // The owner's mark is tested apart from access, because access lets root through whatever the
  // mode says.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) &&
         ::access(folder.c_str(), W_OK) == 0;
}

bool PrepareSettingsFolder(const std::string& folder) {
  if (folder.empty()) return false;
  // Making the inner folder makes its parents on the way: "/home/u/.config/dock" leads to
  // "/home/u/.config/dock/picture/".
  return MakeFolders(WithSeparator(folder) + "picture/");
}

}  // namespace platform
