/*
 * Finds installed applications by media type, by category or as terminals, by asking GIO and
 * copying path and name out of its objects. Results pass through a collector that drops hidden
 * entries and repeats and keeps the order of adding, so whatever is added first ranks first. The
 * first question about a type, or about problems, also parses the files defaults come from, once
 * per object, and keeps a message for each that fails until the messages are taken.
 */
#include "platform/desktop/gio_desktop_applications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace platform {
namespace {

// GLib's getters may answer null, from which a std::string must not be built.
std::string Text(const char* text) { return text ? text : ""; }

// The file a path leads to through its links; empty when there is none.
std::string RealPath(const std::string& path) {
  // Given no buffer, realpath allocates the result, hence the free below; on failure it is null
  // and becomes an empty string.
  char* real = ::realpath(path.c_str(), nullptr);
  std::string result = Text(real);
  ::free(real);
  return result;
}

// Empty parts are dropped, and the separator added at the end flushes the last part:
// "GTK;;Utility" gives "GTK" and "Utility".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : text + separator) {
    if (c != separator) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(std::move(part));
      part.clear();
    }
  }
  return parts;
}

// A menu would show it: GIO answers hidden entries too when a default names one.
bool Shown(GAppInfo* app) {
  // Also false for null. The casts to GDesktopAppInfo elsewhere rely on this test having passed.
  if (!G_IS_DESKTOP_APP_INFO(app)) return false;
  GDesktopAppInfo* entry = G_DESKTOP_APP_INFO(app);
  return g_app_info_should_show(app) && !g_desktop_app_info_get_is_hidden(entry) &&
         g_desktop_app_info_get_filename(entry) != nullptr;
}

// Shown applications in the order added, each once.
class Collected {
 public:
  // Copies what it needs and takes no reference, so the caller may release `app` right after.
  void Add(GAppInfo* app) {
    if (!app || !Shown(app)) return;
    const std::string path = Text(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app)));
    if (!paths_.insert(path).second) return;
    list_.push_back({path, Text(g_app_info_get_name(app))});
  }
  // Does not ask Shown again: the list InCategories hands over has been through it.
  void Add(const std::vector<InstalledApplication>& more) {
    for (const InstalledApplication& a : more)
      if (paths_.insert(a.Path).second) list_.push_back(a);
  }
  // Moves the list out but leaves paths_ filled, so it is the last call on a collector.
  std::vector<InstalledApplication> Take() { return std::move(list_); }

 private:
  std::set<std::string> paths_;
  std::vector<InstalledApplication> list_;
};

// Every application GIO knows, by entry name, handed to `each`.
template <typename Each>
void ForEachApplication(Each each) {
  GList* all = g_app_info_get_all();
  std::vector<GAppInfo*> apps;
  for (GList* p = all; p; p = p->next) apps.push_back(static_cast<GAppInfo*>(p->data));
  // Sorted by entry name so that the result does not hang on the order GIO lists them in.
  std::sort(apps.begin(), apps.end(),
            [](GAppInfo* a, GAppInfo* b) { return Text(g_app_info_get_id(a)) < Text(g_app_info_get_id(b)); });
  for (GAppInfo* app : apps) each(app);
  // Drops the references too: `each` must not keep the pointer beyond its call.
  g_list_free_full(all, g_object_unref);
}

// All wanted categories must be present, in any order; an empty `wanted` fits every application.
// The entry must have passed Shown, since it is cast unchecked.
bool HasCategories(GAppInfo* app, const std::vector<std::string>& wanted) {
  const std::vector<std::string> own = Split(Text(g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(app))), ';');
  return std::all_of(wanted.begin(), wanted.end(),
                     [&own](const std::string& w) { return std::find(own.begin(), own.end(), w) != own.end(); });
}

// The program an entry starts, as a file; empty when it is not found.
std::string ProgramFile(GAppInfo* app) {
  const char* exe = g_app_info_get_executable(app);
  if (!exe || !*exe) return {};
  gchar* found = g_find_program_in_path(exe);
  // Links are followed here as they are for the terminal link, so two names of one file compare
  // equal.
  std::string path = found ? RealPath(found) : std::string();
  g_free(found);
  return path;
}

// The places GIO reads defaults from, in its order (the desktop's own files first in each).
std::vector<std::string> ChoiceFiles() {
  // With XDG_CURRENT_DESKTOP at "ubuntu:GNOME", each folder gives ubuntu-mimeapps.list,
  // gnome-mimeapps.list and mimeapps.list, in that order. Unset, it gives only the last.
  std::vector<std::string> desktops;
  for (std::string d : Split(Text(::getenv("XDG_CURRENT_DESKTOP")), ':')) {
    std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    desktops.push_back(d);
  }
  std::vector<std::string> folders{Text(g_get_user_config_dir())};
  for (const gchar* const* d = g_get_system_config_dirs(); d && *d; ++d) folders.push_back(*d);
  folders.push_back(Text(g_get_user_data_dir()) + "/applications");
  for (const gchar* const* d = g_get_system_data_dirs(); d && *d; ++d) folders.push_back(std::string(*d) + "/applications");
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    for (const std::string& d : desktops) files.push_back(folder + "/" + d + "-mimeapps.list");
    files.push_back(folder + "/mimeapps.list");
  }
  return files;
}

class GioDesktopApplications : public DesktopApplications {
 public:
  explicit GioDesktopApplications(std::string terminalLink) : terminalLink_(std::move(terminalLink)) {}

  std::vector<InstalledApplication> ForType(const std::string& contentType) override {
    CheckChoices();
    Collected found;
    // The default goes in first to head the list; when GIO recommends it again below, its path is
    // already known and it is skipped.
    if (GAppInfo* def = g_app_info_get_default_for_type(contentType.c_str(), FALSE)) {
      found.Add(def);
      g_object_unref(def);
    }
    GList* others = g_app_info_get_recommended_for_type(contentType.c_str());
    for (GList* p = others; p; p = p->next) found.Add(static_cast<GAppInfo*>(p->data));
    g_list_free_full(others, g_object_unref);
    return found.Take();
  }

  // Entries that start the program behind the system's link come first, then everything in the
  // TerminalEmulator category that is not yet listed.
  std::vector<InstalledApplication> Terminals() override {
    Collected found;
    // Debian's wrappers (gnome-terminal.wrapper) stand for the program of that name.
    std::string target = RealPath(terminalLink_);
    // /usr/bin/gnome-terminal.wrapper is also tried as /usr/bin/gnome-terminal. If that file does
    // not exist this becomes empty and matches nothing, as an empty program is ruled out below.
    std::string unwrapped = target;
    if (const std::string tail = ".wrapper"; unwrapped.size() > tail.size() && unwrapped.ends_with(tail))
      unwrapped = RealPath(unwrapped.substr(0, unwrapped.size() - tail.size()));
    if (!target.empty()) {
      ForEachApplication([&](GAppInfo* app) {
        if (!Shown(app)) return;
        const std::string program = ProgramFile(app);
        if (!program.empty() && (program == target || program == unwrapped)) found.Add(app);
      });
    }
    found.Add(InCategories({"TerminalEmulator"}));
    return found.Take();
  }

  std::vector<InstalledApplication> InCategories(const std::vector<std::string>& categories) override {
    Collected found;
    ForEachApplication([&](GAppInfo* app) {
      if (Shown(app) && HasCategories(app, categories)) found.Add(app);
    });
    return found.Take();
  }

  // Runs the check itself, so it may be called before any ForType. Taking empties the list: each
  // problem is told once.
  std::vector<std::string> TakeProblems() override {
    CheckChoices();
    return std::exchange(problems_, {});
  }

 private:
  // GIO leaves a file it cannot parse out without a word; the user is told which.
  void CheckChoices() {
    // One pass per object: a file that breaks later is not noticed.
    if (checked_) return;
    checked_ = true;
    for (const std::string& file : ChoiceFiles()) {
      struct stat st {};
      // Most of these places usually hold no file, which is no problem to report.
      if (::stat(file.c_str(), &st) != 0) continue;
      // Parsed only to learn whether it can be; the contents are thrown away, and the defaults
      // themselves come from GIO.
      GKeyFile* keys = g_key_file_new();
      GError* error = nullptr;
      if (!g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, &error))
        problems_.push_back("cannot read " + file + " (" + (error ? Text(error->message) : "unreadable") +
                            "); its default applications are left out");
      if (error) g_error_free(error);
      g_key_file_free(keys);
    }
  }

  std::string terminalLink_;
  bool checked_ = false;
  std::vector<std::string> problems_;
};

}  // namespace

std::unique_ptr<DesktopApplications> CreateGioDesktopApplications(std::string terminalLink) {
  return std::make_unique<GioDesktopApplications>(std::move(terminalLink));
}

}  // namespace platform
