#include "app/drop_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/runtime/desktop_entry.h"

namespace app {
namespace {

// What a record's Command holds (platform::ShortString<255>): a longer one would be cut.
constexpr std::size_t kMaxCommand = 255;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An item a button can open: an existing absolute path or an address. Files of this
// machine come as paths; a "file:" address left names another host's file.
bool Openable(const std::string& item) {
  if (item.empty() || item.find('\0') != std::string::npos) return false;
  if (item[0] == '/') return Exists(item);
  if (item.size() >= 5 && std::equal(item.begin(), item.begin() + 5, "file:", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      }))
    return false;
  return platform::IsShellAddress(item);
}

// Whether config.ini can keep the text as it is: one line, no NUL (a line break would be
// read back as a blank, naming another file).
bool Storable(const std::string& text) { return text.find_first_of(std::string("\0\r\n", 3)) == std::string::npos; }

// The last name of a path or address, without trailing slashes.
std::string LastName(std::string item) {
  while (item.size() > 1 && item.back() == '/') item.pop_back();
  const auto slash = item.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == item.size()) return item;
  return item.substr(slash + 1);
}

}  // namespace

// The shortest command that starts the entry: its name when the applications/ folders lead
// to this file by that name (not to another entry of the same name before it).
std::string EntryCommand(const std::string& path) {
  const std::string name = LastName(path);
  if (const auto found = platform::FindDesktopEntry(name); found && found->find('/') != std::string::npos) {
    std::error_code ec;
    if (std::filesystem::equivalent(*found, path, ec) && !ec) return name;
  }
  return path;
}

DropPlan PlanDrop(const std::string& buttonCommand, const platform::DropData& drop, const std::string& language) {
  DropPlan plan;
  const auto& items = drop.Items;
  if (items.empty()) return plan;
  for (const std::string& item : items)
    if (!Openable(item)) return plan;
  if (items.size() == 1 && items[0][0] == '/' && EndsWith(items[0], ".desktop") && IsRegularFile(items[0])) {
    const auto entry = platform::ReadDesktopEntry(items[0], language);
    if (entry && entry->Type == "Application") {
      plan.Command = EntryCommand(items[0]);
      const std::string hint =
          entry->Name.empty() ? LastName(items[0]).substr(0, LastName(items[0]).size() - 8) : entry->Name;
      if (plan.Command.size() > kMaxCommand || !Storable(plan.Command) || !Storable(hint)) {
        plan.Command.clear();
        return plan;
      }
      plan.What = DropPlan::Action::MakeApplication;
      plan.Hint = hint;
      return plan;
    }
  }
  if (!drop.Control && !buttonCommand.empty()) {
    if (auto start = platform::PlanOpenWith(buttonCommand, items)) {
      plan.What = DropPlan::Action::OpenWith;
      plan.Start = std::move(*start);
    }
    return plan;
  }
  if (items.size() != 1 || items[0].size() > kMaxCommand || !Storable(items[0])) return plan;
  plan.What = DropPlan::Action::OpenItem;
  plan.Command = items[0];
  plan.Hint = LastName(items[0]);
  return plan;
}

}  // namespace app
