/*
 * Turns a button's settings into the file that is drawn on it. FindButtonPicture looks at the
 * `Picture` text first and turns to the command only when that text is empty, so a `Picture` that
 * matches nothing does not fall back to the command's icon. Both ways end in Icon, which searches
 * the theme and folders of the caller's IconLookup. Nothing is loaded or cached here: the result
 * is a path and a flag.
 */
#include "app/button_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/unit1.h"
#include "platform/desktop/file_type_icons.h"
#include "platform/runtime/desktop_entry.h"
#include "platform/windows/icon_theme_name.h"
#include "platform/windows/shell.h"

namespace app {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The text must be longer than the tail, so a bare ".desktop" does not count as an entry's name.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<ButtonPictureFile> Icon(const std::string& name, int pixels, const IconLookup& icons) {
  if (auto path = platform::FindIconFile(name, pixels, icons.Theme, icons.Places)) return ButtonPictureFile{*path, true};
  return std::nullopt;
}

// The icon of what the command opens: an entry's own, else its file type's.
std::optional<ButtonPictureFile> CommandIcon(const std::string& command, int pixels, const IconLookup& icons) {
  if (EndsWith(command, ".desktop")) {
    const auto path = platform::FindDesktopEntry(command);
    const auto entry = path ? platform::ReadDesktopEntry(*path, platform::MessagesLanguage()) : std::nullopt;
    if (!entry || entry->Icon.empty()) return std::nullopt;
    if (entry->Icon[0] == '/') {
      if (IsRegularFile(entry->Icon)) return ButtonPictureFile{entry->Icon, true};
      return std::nullopt;
    }
    return Icon(entry->Icon, pixels, icons);
  }
  // Reading the first character relies on FindButtonPicture having turned away an empty command.
  const bool local = command[0] == '/';
  if (!local && !platform::IsShellAddress(command)) return std::nullopt;
  struct stat st {};
  // A folder usually has its execute bit set too, so that bit counts for regular files only.
  if (local && (::stat(command.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && ::access(command.c_str(), X_OK) == 0)))
    return std::nullopt;
  for (const std::string& name : platform::FileTypeIconNames(command))
    if (auto found = Icon(name, pixels, icons)) return found;
  return std::nullopt;
}

}  // namespace

IconLookup IconLookup::OfDesktop() { return {platform::IconThemeName(), platform::DefaultIconSearchPlaces()}; }

std::optional<ButtonPictureFile> FindButtonPicture(const TButtonSettings& b, int pixels, const IconLookup& icons) {
  const std::string picture = b.Picture.str();
  if (!picture.empty()) {
    if (const auto path = TForm1::PicturePath(picture); path && IsRegularFile(*path)) return ButtonPictureFile{*path, false};
    return Icon(picture, pixels, icons);
  }
  const std::string command = b.Command.str();
  if (command.empty()) return std::nullopt;
  return CommandIcon(command, pixels, icons);
}

}  // namespace app
