/*
 * Turns the text of a desktop entry into a DesktopEntry by loading it into a GLib key file and
 * copying out the values. ReadDesktopEntry fetches the text under a size limit and hands it to
 * ParseDesktopEntry, which rejects it unless the first group and Type are right. Exec values, the
 * entry's own and those of its actions, go through ExecCommandLine, and ExecProgramBaseName then
 * works on the split words. A broken Exec does not reject the entry; it only leaves ExecArgs and
 * ExecProgram empty.
 */
#include "platform/runtime/desktop_entry.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/runtime/bounded_file.h"

namespace platform {
namespace {

constexpr const char* kGroup = "Desktop Entry";

struct KeyFileFree {
  void operator()(GKeyFile* f) const { g_key_file_free(f); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Takes ownership of a string GLib allocated and frees it after copying. Null becomes "", so
// callers cannot tell a missing key from an empty one.
std::string Taken(gchar* value) {
  std::string out = value ? value : "";
  g_free(value);
  return out;
}

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string String(GKeyFile* file, const char* key) { return Taken(g_key_file_get_string(file, kGroup, key, nullptr)); }

// GLib returns FALSE both for a false value and for a failed read, so only the error tells them
// apart. Without that check, a key whose default is true would read as false when missing.
bool Boolean(GKeyFile* file, const char* key, bool otherwise) {
  GError* error = nullptr;
  const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
  if (error) {
    g_error_free(error);
    return otherwise;
  }
  return value != FALSE;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::vector<std::string>> ExecCommandLine(const std::string& exec) {
  // Field codes first, as the launcher does: with no items each stands for nothing (the
  // icon, name and location codes only add arguments after the program), "%%" for "%".
  std::string expanded;
  // A code is dropped with its letter, while a lone "%" at the very end is kept: "app %U 50%%"
  // becomes "app  50%", which splits into "app" and "50%".
  for (std::size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '%' && i + 1 < exec.size()) {
      if (exec[++i] == '%') expanded += '%';
      continue;
    }
    expanded += exec[i];
  }
  // c_str() would end at an embedded NUL, and only the part before it would be split.
  if (expanded.find('\0') != std::string::npos) return std::nullopt;
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(expanded.c_str(), &argc, &argv, nullptr)) return std::nullopt;
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  if (args.empty()) return std::nullopt;
  return args;
}

// For "env -u FOO A=1 /usr/bin/app" k goes 1, 3, 4 and the result is "app". An option missing its
// word can push k past the end, hence the bounds check before each use.
std::string ExecProgramBaseName(const std::vector<std::string>& args) {
  std::size_t k = 0;
  if (k < args.size() && BaseName(args[k]) == "env") {
    ++k;
    while (k < args.size() && (args[k].find('=') != std::string::npos || args[k].starts_with("-"))) {
      // Options that take the next word: the name to unset, the folder to change to.
      const bool takesWord = args[k] == "-u" || args[k] == "--unset" || args[k] == "-C" || args[k] == "--chdir";
      k += takesWord ? 2 : 1;
    }
  }
  return k < args.size() ? BaseName(args[k]) : "";
}

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::string& language) {
  // A last line without its line break reads as one with it (a "\r" there is the end of
  // a CR LF line, not part of the value).
  std::string whole(text);
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  KeyFile file(g_key_file_new());
  // Translations are kept for the language asked, not only the process's own.
  if (!g_key_file_load_from_data(file.get(), whole.data(), whole.size(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
    return std::nullopt;
  if (Taken(g_key_file_get_start_group(file.get())) != kGroup) return std::nullopt;
  DesktopEntry entry;
  entry.Type = Trim(String(file.get(), "Type"));
  if (entry.Type.empty()) return std::nullopt;
  // An empty language would mean the process's own to GLib; "C" means none.
  const std::string locale = language.empty() ? "C" : language;
  entry.Name = Taken(g_key_file_get_locale_string(file.get(), kGroup, "Name", locale.c_str(), nullptr));
  entry.Icon = Trim(String(file.get(), "Icon"));
  entry.Exec = String(file.get(), "Exec");
  if (auto args = ExecCommandLine(entry.Exec)) entry.ExecArgs = std::move(*args);
  entry.ExecProgram = ExecProgramBaseName(entry.ExecArgs);
  entry.StartupWMClass = Trim(String(file.get(), "StartupWMClass"));
  entry.TryExec = Trim(String(file.get(), "TryExec"));
  entry.NoDisplay = Boolean(file.get(), "NoDisplay", false);
  entry.Hidden = Boolean(file.get(), "Hidden", false);
  entry.AutostartEnabled = Boolean(file.get(), "X-GNOME-Autostart-enabled", true);
  gsize count = 0;
  if (gchar** actions = g_key_file_get_string_list(file.get(), kGroup, "Actions", &count, nullptr)) {
    for (gsize i = 0; i < count; ++i)
      if (actions[i][0] != '\0') entry.Actions.emplace_back(actions[i]);
    g_strfreev(actions);
  }
  // The limit counts accepted actions, not listed ids, so ids without a usable group take up no
  // place.
  for (const std::string& id : entry.Actions) {
    if (entry.ActionGroups.size() >= kMaxDesktopActions) break;
    if (std::any_of(entry.ActionGroups.begin(), entry.ActionGroups.end(), [&id](const DesktopAction& a) { return a.Id == id; }))
      continue;
    const std::string group = "Desktop Action " + id;
    DesktopAction action;
    action.Id = id;
    action.Name = Taken(g_key_file_get_locale_string(file.get(), group.c_str(), "Name", locale.c_str(), nullptr));
    // A missing Exec arrives here as "", which the shell parser refuses, so the action is skipped
    // below.
    auto args = ExecCommandLine(Taken(g_key_file_get_string(file.get(), group.c_str(), "Exec", nullptr)));
    if (action.Name.empty() || !args) continue;
    action.ExecArgs = std::move(*args);
    entry.ActionGroups.push_back(std::move(action));
  }
  return entry;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path, const std::string& language) {
  const std::optional<std::string> text = ReadBoundedFile(path, kMaxDesktopEntryBytes);
  if (!text) return std::nullopt;
  return ParseDesktopEntry(*text, language);
}

std::string MessagesLanguage() {
  // A variable that is set but empty is passed over like an unset one, so the next name still gets
  // its turn.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

}  // namespace platform
