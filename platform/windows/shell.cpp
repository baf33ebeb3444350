#include "platform/windows/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Launches a desktop entry as the desktop does: the entry's Exec line with its field codes,
// its terminal, its checks, and no shell.
constexpr const char* kEntryLauncher = "gio";

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// "scheme:rest" with a scheme of at least two characters (so "C:" is not one).
bool IsAddress(const std::string& item) {
  const auto colon = item.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(item[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = item[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return colon + 1 < item.size();
}

std::optional<std::string> FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string Absolute(const std::string& item) {
  std::error_code ec;
  const fs::path p = fs::absolute(item, ec);
  return ec ? item : p.string();
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The folders that hold installed desktop entries, most important first: the user's data
// folder, then the system's ($XDG_DATA_HOME, $XDG_DATA_DIRS, with their defaults).
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> out;
  std::string dataHome = Environment("XDG_DATA_HOME");
  if (dataHome.empty() || dataHome[0] != '/') {
    const std::string home = Environment("HOME");
    dataHome = home.empty() ? "" : home + "/.local/share";
  }
  if (!dataHome.empty()) out.push_back(dataHome + "/applications/");
  std::string dirs = Environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = std::min(dirs.find(':', start), dirs.size());
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      if (dir.back() != '/') dir += '/';
      out.push_back(dir + "applications/");
    }
    start = end + 1;
  }
  return out;
}

// The desktop entry a "*.desktop" item names: for a path, the file itself; for a bare name,
// the installed entry of that name. A bare name never means a file of the working folder:
// the dock may have been started anywhere (a downloads folder), and the drops write bare
// names for installed entries.
std::optional<std::string> FindEntry(const std::string& item) {
  if (item.find('/') != std::string::npos) {
    if (IsRegularFile(item)) return Absolute(item);
    return std::nullopt;
  }
  for (const std::string& folder : ApplicationFolders())
    if (IsRegularFile(folder + item)) return folder + item;
  return std::nullopt;
}

}  // namespace

std::optional<ShellCommand> PlanShellOpen(const std::string& item, const std::string& opener) {
  if (item.empty() || item.find('\0') != std::string::npos) return std::nullopt;
  const bool hasSlash = item.find('/') != std::string::npos;
  // A desktop entry starts what it describes, as the desktop's menus do, rather than
  // opening as a text; an entry that cannot start (malformed, not an application, its
  // program missing) is for the launcher to refuse, which starts nothing.
  if (EndsWith(item, ".desktop")) {
    if (const auto entry = FindEntry(item)) return ShellCommand{kEntryLauncher, {"launch", *entry}};
    return std::nullopt;
  }
  // A bare name is a program on PATH (or an address), never a file of the working folder.
  if (hasSlash && Exists(item)) {
    if (IsExecutableFile(item)) return ShellCommand{item, {}};
    return ShellCommand{opener, {item[0] == '-' ? Absolute(item) : item}};
  }
  if (!hasSlash && item[0] != '-') {
    if (auto found = FindInPath(item)) return ShellCommand{*found, {}};
  }
  if (item[0] != '-' && IsAddress(item)) return ShellCommand{opener, {item}};
  return std::nullopt;
}

std::optional<std::string> FindDesktopEntry(const std::string& item) {
  if (item.empty() || item.find('\0') != std::string::npos) return std::nullopt;
  return FindEntry(item);
}

bool IsShellAddress(const std::string& item) { return IsAddress(item); }

std::optional<ShellCommand> PlanOpenWith(const std::string& command, const std::vector<std::string>& items) {
  for (const std::string& item : items)
    if (item.empty() || item.find('\0') != std::string::npos || (item[0] != '/' && !IsAddress(item))) return std::nullopt;
  std::optional<ShellCommand> open = PlanShellOpen(command);
  if (!open) return std::nullopt;
  const bool entry = open->Program == kEntryLauncher && open->Args.size() == 2 && open->Args[0] == "launch";
  // A program is started with no arguments of its own; anything else went to the opener.
  if (!entry && !open->Args.empty()) return std::nullopt;
  open->Args.insert(open->Args.end(), items.begin(), items.end());
  return open;
}

bool ShellExecuteOpen(const std::string& item) { return ShellExecuteStart(item) != 0; }

int ShellExecuteStart(const std::string& item) {
  if (!WindowSystem::Exists()) return 0;
  Desktop& desktop = WindowSystem::Current().desktop();
  desktop.ShellOpenRequested(item);
  const auto command = PlanShellOpen(item);
  if (!command) return 0;
  return desktop.Spawn(command->Program, command->Args);
}

}  // namespace platform
