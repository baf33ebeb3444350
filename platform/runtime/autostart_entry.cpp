/*
 * Turns starting at login on and off by writing, reading and deleting one desktop entry. The
 * writer quotes the executable's path into the Exec line, fills a temporary file beside the target
 * and renames it into place. The reader gets the parsed arguments from ReadDesktopEntry and
 * compares the file name of the first with the caller's. ExecValue and ExecArguments are
 * counterparts: what the first quotes, doubles and escapes, the second takes apart, string escapes
 * first, then quotes, then doubled percent signs. No state is kept between calls.
 */
#include "platform/runtime/autostart_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/desktop_entry.h"

namespace platform {
namespace {

// One of these in an argument forces double quotes around it. The percent sign is absent because
// ExecValue doubles it, quoted or not.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The escapes of a string value undone: \s, \n, \t, \r, \\.
std::string UnescapeString(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (const char c = value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += c; break;  // not a string escape: kept for the quoting below
    }
  }
  return out;
}

std::string Errno() { return std::strerror(errno); }

// mkdir -p, private to the user as the configuration home is to be.
bool MakeFolders(const std::string& folder, std::string& error) {
  // Makes every prefix that ends before a slash, so the folder must end in one: "/a/b/" makes /a
  // and /a/b, "/a/b" only /a. The search starts at 1 to pass over the root.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make " + folder.substr(0, slash) + ": " + Errno();
      return false;
    }
  }
  return true;
}


}  // namespace

std::string AutostartEntryPath(const SettingsPlaces& places) {
  // A relative configuration home is to be ignored, as if it were unset.
  std::string home;
  if (!places.XdgConfigHome.empty() && places.XdgConfigHome.front() == '/') {
    home = places.XdgConfigHome;
  } else if (!places.Home.empty()) {
    home = places.Home + (places.Home.back() == '/' ? "" : "/") + ".config";
  } else {
    return {};
  }
  // Both branches above leave home non-empty, so back() is valid.
  if (home.back() != '/') home += '/';
  return home + "autostart/dock.desktop";
}

std::string ExecValue(const std::string& argument) {
  std::string quoted;
  // An empty argument is written as a pair of quotes; without them, reading the value back would
  // find no argument.
  if (argument.find_first_of(kReserved) == std::string::npos && !argument.empty()) {
    quoted = argument;
  } else {
    quoted = "\"";
    for (const char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  std::string value;
  // Runs over the quoted text, so backslashes added for quoting are doubled too: a$b is quoted as
  // "a\$b" and written as "a\\$b".
  for (const char c : quoted) {
    switch (c) {
      case '%': value += "%%"; break;
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c; break;
    }
  }
  return value;
}

std::optional<std::vector<std::string>> ExecArguments(const std::string& value) {
  const std::string text = UnescapeString(value);
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
      ++i;
      continue;
    }
    std::string arg;
    // Quotes have to enclose a whole argument: "a b" c gives two, while a"b" or "a"b makes the
    // entire value unreadable.
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;  // no closing quote
        if (text[i] == '"') break;
        if (text[i] == '\\' && i + 1 < text.size() && std::strchr("\"`$\\", text[i + 1])) ++i;
        arg += text[i];
      }
      ++i;
      if (i < text.size() && text[i] != ' ' && text[i] != '\t') return std::nullopt;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') {
        if (text[i] == '"') return std::nullopt;
        arg += text[i++];
      }
    }
    std::string plain;  // "%%" is a percent sign; other field codes stay as written
    // Skipping the second sign of a pair keeps it from starting another: %%%% gives %%, and %f
    // stays %f.
    for (std::size_t k = 0; k < arg.size(); ++k) {
      plain += arg[k];
      if (arg[k] == '%' && k + 1 < arg.size() && arg[k + 1] == '%') ++k;
    }
    args.push_back(std::move(plain));
  }
  return args;
}

AutostartStatus ReadAutostartEntry(const std::string& path, const std::string& exeName) {
  AutostartStatus status;
  struct stat st{};
  // lstat does not follow links, so a link whose target is gone still counts as present.
  if (::lstat(path.c_str(), &st) != 0) return status;
  // Present but no entry that can be read (unreadable, no regular file, too large,
  // malformed): someone else's.
  status.state = AutostartStatus::State::Foreign;
  const std::optional<DesktopEntry> entry = ReadDesktopEntry(path, "");
  if (!entry || entry->ExecArgs.empty()) return status;
  // Set before the name check, so that a Foreign result can also tell which program the entry
  // starts.
  status.Program = entry->ExecArgs.front();
  if (FileName(status.Program) != exeName) return status;
  status.state = entry->Hidden || !entry->AutostartEnabled ? AutostartStatus::State::Disabled : AutostartStatus::State::On;
  return status;
}

std::string AutostartEntryText(const std::string& exePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Dock\n"
         "Comment=Launcher at the edge of the screen: six buttons that zoom under the mouse\n"
         "Icon=dock\n"
         "Exec=" + ExecValue(exePath) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const std::string& path, const std::string& exePath, std::string& error) {
  // The desktop's launcher looks for the Exec program before it undoes "%%": an entry for
  // such a path would never start, while the dock said it does.
  if (exePath.find('%') != std::string::npos) {
    error = "the desktop cannot start a program whose path holds '%' from an entry: " + exePath;
    return false;
  }
  // Keeps the final slash, which MakeFolders needs to make the last folder.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (!MakeFolders(folder, error)) return false;
  // In the same folder as the target, since rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write in " + folder + ": " + Errno();
    return false;
  }
  const std::string text = AutostartEntryText(exePath);
  // mkstemp creates the file readable by its owner only.
  bool ok = ::fchmod(fd, 0644) == 0;
  // write may take only part of the text, so each round continues after the bytes already written.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // The contents reach the disk before the rename, so a crash does not leave the final name on a
  // half-written entry.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the condition so that it runs even after a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // The reason is read before unlink, which can change errno.
    error = "cannot write " + path + ": " + Errno();
    ::unlink(temp.c_str());
  }
  return ok;
}

bool RemoveAutostartEntry(const std::string& path, std::string& error) {
  // An entry that is already missing counts as removed, so calling this twice succeeds.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  error = "cannot remove " + path + ": " + Errno();
  return false;
}

}  // namespace platform
