#include "app/window_matching.h"

#include <algorithm>
#include <cctype>

#include "platform/runtime/desktop_entry.h"
#include "platform/windows/shell.h"

namespace app {
namespace {

using platform::TManagedWindow;

bool SameText(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// What follows the last dot of a reverse-domain name ("org.example.Notes" -> "Notes"); empty
// for a name without one.
std::string LastPart(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot + 1 == name.size() ? "" : name.substr(dot + 1);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartedByButton(const TButtonIdentity& b, const TManagedWindow& w) {
  // The dock starts each program as the leader of a group of its own; what that program
  // starts in turn stays in the group unless it leaves.
  for (const int group : b.StartedGroups)
    if (group > 0 && (w.Pid == group || w.ProcessGroup == group)) return true;
  return false;
}

bool EntryWindowClass(const TButtonIdentity& b, const TManagedWindow& w) {
  return SameText(b.StartupWMClass, w.Class) || SameText(b.StartupWMClass, w.Instance);
}

// An entry that names its window class is taken at its word: the guesses below are for
// entries that do not, so that StartupWMClass mends a wrong guess.
bool EntryFileName(const TButtonIdentity& b, const TManagedWindow& w) {
  if (!b.StartupWMClass.empty()) return false;
  for (const std::string& name : {b.EntryName, LastPart(b.EntryName)})
    if (SameText(name, w.Class) || SameText(name, w.Instance) || SameText(name, w.ApplicationId)) return true;
  return false;
}

bool EntryExecProgram(const TButtonIdentity& b, const TManagedWindow& w) {
  return b.StartupWMClass.empty() && SameText(b.EntryExec, w.Instance);
}

bool ExecutableName(const TButtonIdentity& b, const TManagedWindow& w) {
  return SameText(b.Executable, w.Instance) || SameText(b.Executable, w.Class);
}

// The rules, in the order they are tried.
struct Rule {
  const char* Name;
  bool (*Pairs)(const TButtonIdentity&, const TManagedWindow&);
};
constexpr Rule kRules[] = {
    {"started by the button", StartedByButton},
    {"entry StartupWMClass", EntryWindowClass},
    {"entry file name", EntryFileName},
    {"entry Exec program", EntryExecProgram},
    {"executable name", ExecutableName},
};

}  // namespace

TButtonIdentity IdentityOfCommand(const std::string& Command) {
  TButtonIdentity id;
  const std::optional<platform::ShellCommand> plan = platform::PlanShellOpen(Command);
  if (!plan) return id;
  constexpr std::string_view kSuffix = ".desktop";
  if (Command.ends_with(kSuffix)) {
    const std::optional<std::string> entry = platform::FindDesktopEntry(Command);
    if (!entry) return id;
    const std::string file = BaseName(*entry);
    id.EntryName = file.ends_with(kSuffix) ? file.substr(0, file.size() - kSuffix.size()) : file;
    // The language does not matter here: no localized key is used.
    if (const auto keys = platform::ReadDesktopEntry(*entry, "")) {
      id.StartupWMClass = keys->StartupWMClass;
      id.EntryExec = keys->ExecProgram;
    }
  } else if (plan->Args.empty()) {
    id.Executable = BaseName(plan->Program);
  }
  return id;
}

std::vector<std::vector<std::uint64_t>> MatchWindows(const std::vector<TButtonIdentity>& Buttons,
                                                     const std::vector<TManagedWindow>& Windows) {
  std::vector<std::vector<std::uint64_t>> out(Buttons.size());
  for (const TManagedWindow& w : Windows) {
    if (w.SkipTaskbar) continue;
    bool placed = false;
    for (const Rule& rule : kRules) {
      for (std::size_t i = 0; i < Buttons.size() && !placed; ++i)
        if (rule.Pairs(Buttons[i], w)) {
          out[i].push_back(w.Id);
          placed = true;
        }
      if (placed) break;
    }
  }
  return out;
}

std::string MatchingRule(const TButtonIdentity& Button, const TManagedWindow& Window) {
  if (Window.SkipTaskbar) return "";
  for (const Rule& rule : kRules)
    if (rule.Pairs(Button, Window)) return rule.Name;
  return "";
}

}  // namespace app
