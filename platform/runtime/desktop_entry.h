#pragma once
// The one reader of desktop entries ("*.desktop" files) for every use: a button's hint and
// picture, the windows of its application, the dock's autostart entry. It reads the file as
// the desktop's own launcher does (GLib's key-file parser, the launcher's Exec quoting), so
// that what the dock shows and pairs is what a click starts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One of an entry's actions ([Desktop Action ID]): another way to start the application.
struct DesktopAction {
  std::string Id;
  std::string Name;  // localised as the entry's Name
  // What its Exec starts, as DesktopEntry::ExecArgs.
  std::vector<std::string> ExecArgs;
  friend bool operator==(const DesktopAction&, const DesktopAction&) = default;
};

struct DesktopEntry {
  std::string Type;  // "Application", "Link", "Directory", …
  std::string Name;  // the localized name, else the plain one
  std::string Icon;  // an icon name or an absolute path; empty when none
  std::string Exec;  // the Exec value, its string escapes decoded
  // What Exec starts when no items are given: the program and its arguments, field codes
  // left out and "%%" a percent sign; empty when Exec is missing or its quoting is broken.
  std::vector<std::string> ExecArgs;
  std::string ExecProgram;     // the base name of that program, past an `env` and its settings
  std::string StartupWMClass;  // the class of the application's windows; empty when none
  std::string TryExec;
  bool NoDisplay = false;
  bool Hidden = false;
  bool AutostartEnabled = true;      // X-GNOME-Autostart-enabled
  std::vector<std::string> Actions;  // the names of the entry's actions
  // The actions of Actions whose group exists with a Name and an Exec that starts something,
  // in that order, each once, at most kMaxDesktopActions.
  std::vector<DesktopAction> ActionGroups;
};

constexpr std::size_t kMaxDesktopActions = 32;

// The largest entry read; real ones are a few kilobytes.
constexpr std::size_t kMaxDesktopEntryBytes = 1 << 20;

// The group [Desktop Entry] of the text, which must be the file's first group; a group or key
// given twice counts as the desktop reads it (the groups merged, the last value of a key).
// A localized key (Name[de_DE]) is taken for `language` in the order lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang, then the plain key; `language` is a locale name such as
// "de_DE.UTF-8@euro"; empty means none. Escapes (\s \n \t \r \\) are decoded, surrounding
// blanks of Type, Icon, StartupWMClass and TryExec dropped. None when the text is no key
// file (a line that is no group, key or comment), its first group is another, or it names no
// Type.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::string& language);

// The file read (a regular file of at most kMaxDesktopEntryBytes) and parsed as above; none
// otherwise.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path, const std::string& language);

// The program and arguments of an Exec value (its string escapes decoded) as the desktop's
// launcher starts it with no items; none when the quoting is broken or nothing is left.
std::optional<std::vector<std::string>> ExecCommandLine(const std::string& exec);

// The base name of the program of such a command line: its first word, past an `env` with
// its options and NAME=VALUE settings; empty when there is none.
std::string ExecProgramBaseName(const std::vector<std::string>& args);

// The user's language for messages: LC_ALL, else LC_MESSAGES, else LANG; empty when unset.
std::string MessagesLanguage();

}  // namespace platform
