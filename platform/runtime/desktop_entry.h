#pragma once
// What the dock reads of a desktop entry (a "*.desktop" file): its type, its name in the
// user's language and its icon.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DesktopEntry {
  std::string Type;  // "Application", "Link", "Directory", …
  std::string Name;  // the localized name, else the plain one
  std::string Icon;  // an icon name or an absolute path; empty when none
};

// The group [Desktop Entry] of the text. A localized key (Name[de_DE]) is taken for the
// language in the order lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the
// plain key; `language` is a locale name such as "de_DE.UTF-8@euro" (its encoding is
// ignored). Escapes (\s \n \t \r \\) are decoded. None when the text has no such group or
// the group names no Type.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::string& language);

// The file read and parsed as above; none for a file that cannot be read, is larger than
// 1 MiB or is no desktop entry.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path, const std::string& language);

// The user's language for messages: LC_ALL, else LC_MESSAGES, else LANG; empty when unset.
std::string MessagesLanguage();

}  // namespace platform
