/*
 * Keeps what senders report under entry names, and derives the same kind of name from a button's
 * command, so that Marks can bring the two together. Apply merges an update into its entry, Forget
 * drops a sender's entries, and Marks gives only what is set visible, plus the urgent flag.
 * FEntries and FOrder hold the same names, so both must change together.
 */
#include "app/launcher_entries.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/shell.h"

namespace app {
namespace {

constexpr std::string_view kScheme = "application://";
constexpr std::string_view kSuffix = ".desktop";

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Without a slash, npos + 1 wraps to 0 and the whole text is the name.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

std::string EntryNameOfAddress(const std::string& Application) {
  if (Application.compare(0, kScheme.size(), kScheme) != 0) return {};
  const std::string name = Application.substr(kScheme.size());
  // The size test refuses a bare ".desktop", which EndsWith alone would accept.
  if (name.size() <= kSuffix.size() || !EndsWith(name, kSuffix) || name.find('/') != std::string::npos) return {};
  return name;
}

std::string EntryNameOfCommand(const std::string& Command) {
  if (Command.empty()) return {};
  if (EndsWith(Command, kSuffix)) {
    const std::optional<std::string> entry = platform::FindDesktopEntry(Command);
    return entry ? FileName(*entry) : std::string();
  }
  const std::optional<platform::ShellCommand> plan = platform::PlanShellOpen(Command);
  // A program started as itself; a file, folder or address given to the opener is no
  // application of its own.
  if (!plan || !plan->Args.empty()) return {};
  const std::string name = FileName(plan->Program);
  // Built from the name alone, without looking for such an entry: a program "/usr/bin/foo" gives
  // "foo.desktop".
  return name.empty() ? std::string() : name + std::string(kSuffix);
}

std::string CountText(std::int64_t Count) {
  const std::int64_t n = std::clamp<std::int64_t>(Count, 0, 9999);
  return n > 999 ? "999+" : std::to_string(n);
}

std::string TLauncherEntries::Apply(const platform::LauncherEntryUpdate& Update) {
  const std::string name = EntryNameOfAddress(Update.Application);
  if (name.empty()) return {};
  if (!FEntries.count(name)) {
    // Room is made before the new name goes in, so the map never exceeds kEntriesKept. Oldest
    // means first added: later updates don't move a name in FOrder.
    if (FEntries.size() >= kEntriesKept) {
      FEntries.erase(FOrder.front());
      FOrder.pop_front();
    }
    FOrder.push_back(name);
  }
  Entry& e = FEntries[name];
  // Ownership passes even when the update names no other field; Forget for the earlier sender then
  // leaves this entry alone.
  e.Sender = Update.Sender;
  if (Update.Count) e.Count = std::clamp<std::int64_t>(*Update.Count, 0, 9999);
  if (Update.CountVisible) e.CountVisible = *Update.CountVisible;
  // NaN counts as nothing done yet.
  if (Update.Progress) e.Progress = std::isnan(*Update.Progress) ? 0.0 : std::clamp(*Update.Progress, 0.0, 1.0);
  if (Update.ProgressVisible) e.ProgressVisible = *Update.ProgressVisible;
  if (Update.Urgent) e.Urgent = *Update.Urgent;
  return name;
}

std::vector<std::string> TLauncherEntries::Forget(const std::string& Sender) {
  std::vector<std::string> gone;
  for (auto it = FEntries.begin(); it != FEntries.end();) {
    if (it->second.Sender == Sender) {
      gone.push_back(it->first);
      // FOrder goes first, since the name is read from the map node that the next line destroys.
      FOrder.erase(std::find(FOrder.begin(), FOrder.end(), it->first));
      it = FEntries.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

TEntryMarks TLauncherEntries::Marks(const std::string& EntryName) const {
  TEntryMarks marks;
  const auto it = FEntries.find(EntryName);
  if (EntryName.empty() || it == FEntries.end()) return marks;
  const Entry& e = it->second;
  // A visible count of 0 still gives a badge, "0"; a hidden one stays stored for when it is made
  // visible.
  if (e.CountVisible) marks.Count = CountText(e.Count);
  if (e.ProgressVisible) marks.Progress = e.Progress;
  marks.Urgent = e.Urgent;
  return marks;
}

}  // namespace app
