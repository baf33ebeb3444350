#pragma once
// What applications tell of themselves through their launcher entries on the session bus:
// per entry the latest count, progress and request for attention, and which sender set them,
// so that all of it goes when that sender leaves the bus.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/dock_requests.h"

namespace app {

// What a button shows for its entry.
struct TEntryMarks {
  std::string Count;              // the badge's text; empty: no badge
  std::optional<double> Progress; // 0..1; none: no bar
  bool Urgent = false;
  friend bool operator==(const TEntryMarks&, const TEntryMarks&) = default;
};

class TLauncherEntries {
 public:
  // Merges the fields the update names into its entry (the latest sender owns the entry).
  // Answers the entry's name ("NAME.desktop"); empty for an address that names no entry,
  // which changes nothing.
  std::string Apply(const platform::LauncherEntryUpdate& Update);
  // Forgets every entry `Sender` set; answers their names.
  std::vector<std::string> Forget(const std::string& Sender);
  // Nothing for an entry no one set.
  TEntryMarks Marks(const std::string& EntryName) const;

  // How many entries are kept: a new one beyond them makes the oldest one go, so that
  // senders of endless names cannot fill the memory.
  static constexpr std::size_t kEntriesKept = 256;

 private:
  struct Entry {
    std::string Sender;
    std::int64_t Count = 0;
    bool CountVisible = false;
    double Progress = 0;
    bool ProgressVisible = false;
    bool Urgent = false;
  };
  std::map<std::string, Entry> FEntries;
  std::deque<std::string> FOrder;  // the names of FEntries, oldest first
};

// "application://NAME.desktop" gives "NAME.desktop"; anything else (another scheme, a path,
// no ".desktop", an empty name) gives "".
std::string EntryNameOfAddress(const std::string& Application);
// The entry a button's command stands for: the file name of the desktop entry it names, or
// for a program the program's file name with ".desktop"; "" for anything else.
std::string EntryNameOfCommand(const std::string& Command);
// The badge's text: the count kept within 0..9999, and "999+" past 999.
std::string CountText(std::int64_t Count);

}  // namespace app
