#include "app/first_start.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "app/drop_plan.h"

namespace app {
namespace {

// What a record's Command holds: an entry whose command is longer is passed over.
constexpr std::size_t kMaxCommand = 255;

struct Role {
  enum class Ask { Type, Terminal, Categories };
  Ask How;
  const char* Query;  // the content type, or the categories joined by ';'
};

// The first five are always asked; the rest until six buttons are filled.
constexpr Role kRoles[] = {
    {Role::Ask::Type, "x-scheme-handler/https"},  // web browser
    {Role::Ask::Type, "inode/directory"},         // file manager
    {Role::Ask::Terminal, ""},
    {Role::Ask::Type, "x-scheme-handler/mailto"},  // mail
    {Role::Ask::Type, "text/plain"},               // text editor
    {Role::Ask::Type, "audio/mpeg"},               // music
    {Role::Ask::Type, "video/mp4"},                // video
    {Role::Ask::Type, "image/png"},                // pictures
    {Role::Ask::Type, "application/vnd.oasis.opendocument.text"},  // office documents
    {Role::Ask::Categories, "Settings;DesktopSettings"},            // the desktop's settings
};

std::vector<std::string> Categories(const std::string& joined) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= joined.size()) {
    const auto end = std::min(joined.find(';', start), joined.size());
    if (end > start) parts.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<platform::InstalledApplication> Answer(platform::DesktopApplications& apps, const Role& role) {
  switch (role.How) {
    case Role::Ask::Type: return apps.ForType(role.Query);
    case Role::Ask::Terminal: return apps.Terminals();
    case Role::Ask::Categories: return apps.InCategories(Categories(role.Query));
  }
  return {};
}

// The entry's file name without ".desktop": the hint of an entry without a name.
std::string BareName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.size() > 8 && name.ends_with(".desktop")) name.resize(name.size() - 8);
  return name;
}

}  // namespace

bool IsFirstStart(const std::string& configFile) {
  struct stat st {};
  // Anything else that keeps us from seeing the file (a folder we may not search) is no
  // first start: whatever is there stays untouched.
  return ::lstat(configFile.c_str(), &st) != 0 && errno == ENOENT;
}

std::vector<FirstApplication> ChooseFirstApplications(platform::DesktopApplications& apps, int count) {
  std::vector<FirstApplication> chosen;
  std::set<std::string> taken;  // entry files and commands
  for (const Role& role : kRoles) {
    if (static_cast<int>(chosen.size()) >= count) break;
    for (const platform::InstalledApplication& app : Answer(apps, role)) {
      if (app.Path.empty() || taken.count(app.Path)) continue;
      std::string command = EntryCommand(app.Path);
      if (command.size() > kMaxCommand || taken.count(command)) continue;
      taken.insert(app.Path);
      taken.insert(command);
      chosen.push_back({std::move(command), app.Name.empty() ? BareName(app.Path) : app.Name});
      break;
    }
  }
  return chosen;
}

int FillFromApplications(std::array<TButtonSettings, ButtonCount>& buttons, platform::DesktopApplications& apps) {
  const std::vector<FirstApplication> chosen = ChooseFirstApplications(apps, ButtonCount);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    buttons[i].Command = chosen[i].Command;
    buttons[i].Picture = "";
    buttons[i].Hint = chosen[i].Hint;
  }
  return static_cast<int>(chosen.size());
}

}  // namespace app
