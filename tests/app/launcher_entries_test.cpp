// The launcher entries applications send: which entry an address and a button's command
// name, how values out of range are kept, and what a sender's leaving takes away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "app/launcher_entries.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

TEST(LauncherEntries, EntryNamesOfAddresses) {
  const struct {
    const char* Address;
    const char* Name;
  } cases[] = {
      {"application://mail.desktop", "mail.desktop"},
      {"application://org.example.Chat.desktop", "org.example.Chat.desktop"},
      {"application://.desktop", ""},
      {"application://mail", ""},
      {"application://sub/mail.desktop", ""},
      {"file:///usr/share/applications/mail.desktop", ""},
      {"mail.desktop", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryNameOfAddress(c.Address), c.Name) << c.Address;
}

// A command that is an existing .desktop file names itself, and an executable program gets
// .desktop added to its file name, so tool becomes tool.desktop. The files are really made because
// the answer depends on their existence and mode: missing.desktop has the right ending but gives
// nothing.
TEST(LauncherEntries, EntryNamesOfCommands) {
  testing_support::TempFolder dir;
  dir.Write("tool", "#!/bin/sh\n");
  ::chmod(dir.file("tool").c_str(), 0755);
  dir.Write("Mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nExec=true\n");
  dir.Write("notes.txt", "x");
  EXPECT_EQ(EntryNameOfCommand(dir.file("Mail.desktop")), "Mail.desktop");
  EXPECT_EQ(EntryNameOfCommand(dir.file("tool")), "tool.desktop");
  // Files, addresses, nothing: no application of their own.
  EXPECT_EQ(EntryNameOfCommand(dir.file("notes.txt")), "");
  EXPECT_EQ(EntryNameOfCommand("https://example.org/"), "");
  EXPECT_EQ(EntryNameOfCommand(dir.file("missing.desktop")), "");
  EXPECT_EQ(EntryNameOfCommand(""), "");
}

// Counts below 0 show as 0 and counts above 999 as 999+, so 1000 is the first to change. Progress
// is held between 0 and 1, and a value that is not a number becomes 0. The 64-bit extremes check
// that the limits work without overflow.
TEST(LauncherEntries, CountsAndProgressAreKeptInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::int64_t Count;
    double Progress;
    const char* Text;
    double Shown;
  } cases[] = {
      {0, 0.0, "0", 0.0},          {3, 0.4, "3", 0.4},          {999, 1.0, "999", 1.0},
      {1000, 1.5, "999+", 1.0},    {-7, -0.2, "0", 0.0},        {std::numeric_limits<std::int64_t>::max(), nan, "999+", 0.0},
      {std::numeric_limits<std::int64_t>::min(), 0.999, "0", 0.999},
  };
  for (const auto& c : cases) {
    // A fresh table for each case, since updates merge and an earlier value could otherwise hide a
    // fault in a later one.
    TLauncherEntries entries;
    platform::LauncherEntryUpdate u;
    u.Sender = ":1.5";
    u.Application = "application://mail.desktop";
    u.Count = c.Count;
    u.CountVisible = true;
    u.Progress = c.Progress;
    u.ProgressVisible = true;
    EXPECT_EQ(entries.Apply(u), "mail.desktop");
    const TEntryMarks m = entries.Marks("mail.desktop");
    EXPECT_EQ(m.Count, c.Text) << c.Count;
    // Stops the test here if there is no progress, because the next line dereferences it.
    ASSERT_TRUE(m.Progress.has_value()) << c.Progress;
    EXPECT_DOUBLE_EQ(*m.Progress, c.Shown) << c.Progress;
  }
}

// An update changes only the fields it sets, and each entry belongs to the sender that wrote it.
// Two senders with one entry each show that one's leaving does not touch the other's.
TEST(LauncherEntries, UpdatesMergeAndTheSendersLeavingClearsOnlyItsEntries) {
  TLauncherEntries entries;
  platform::LauncherEntryUpdate mail;
  mail.Sender = ":1.5";
  mail.Application = "application://mail.desktop";
  mail.Count = 12;
  mail.CountVisible = true;
  mail.Urgent = true;
  entries.Apply(mail);
  // A later update that names only the progress keeps the count.
  platform::LauncherEntryUpdate more;
  more.Sender = ":1.5";
  more.Application = mail.Application;
  more.Progress = 0.25;
  more.ProgressVisible = true;
  entries.Apply(more);
  // The count and the urgent mark come from the first update, the progress from the second.
  EXPECT_EQ(entries.Marks("mail.desktop"), (TEntryMarks{"12", 0.25, true}));

  platform::LauncherEntryUpdate files;
  files.Sender = ":1.9";
  files.Application = "application://files.desktop";
  files.Progress = 0.5;
  files.ProgressVisible = true;
  entries.Apply(files);

  // Visible false hides without forgetting the value.
  platform::LauncherEntryUpdate hide;
  hide.Sender = ":1.5";
  hide.Application = mail.Application;
  hide.CountVisible = false;
  entries.Apply(hide);
  EXPECT_EQ(entries.Marks("mail.desktop"), (TEntryMarks{"", 0.25, true}));
  // This update still carries no count, so the 12 seen next can only be the value kept while it
  // was hidden.
  hide.CountVisible = true;
  entries.Apply(hide);
  EXPECT_EQ(entries.Marks("mail.desktop").Count, "12");

  // An address that names no entry changes nothing.
  platform::LauncherEntryUpdate bad = mail;
  bad.Application = "mail";
  EXPECT_EQ(entries.Apply(bad), "");

  // Forget returns the names of the entries it cleared, so a second call for the same sender
  // returns none.
  EXPECT_EQ(entries.Forget(":1.5"), std::vector<std::string>{"mail.desktop"});
  EXPECT_EQ(entries.Marks("mail.desktop"), TEntryMarks{});
  EXPECT_EQ(entries.Marks("files.desktop"), (TEntryMarks{"", 0.5, false}));
  EXPECT_TRUE(entries.Forget(":1.5").empty());
  EXPECT_EQ(entries.Marks(""), TEntryMarks{});
}

// Sends 44 entries more than are kept, so e0 to e43 are dropped in order of arrival and e44 is the
// oldest left.
TEST(LauncherEntries, EndlessNamesMakeTheOldestGo) {
  TLauncherEntries entries;
  platform::LauncherEntryUpdate u;
  u.Sender = ":1.5";
  u.CountVisible = true;
  const std::size_t sent = TLauncherEntries::kEntriesKept + 44;
  for (std::size_t i = 0; i < sent; ++i) {
    u.Application = "application://e" + std::to_string(i) + ".desktop";
    u.Count = static_cast<std::int64_t>(i);
    entries.Apply(u);
  }
  EXPECT_EQ(entries.Marks("e0.desktop"), TEntryMarks{});
  EXPECT_EQ(entries.Marks("e43.desktop"), TEntryMarks{});
  EXPECT_EQ(entries.Marks("e44.desktop").Count, "44");
  // The last count may exceed 999, so the expected text is made by CountText instead of from the
  // plain number.
  EXPECT_EQ(entries.Marks("e" + std::to_string(sent - 1) + ".desktop").Count, CountText(static_cast<std::int64_t>(sent - 1)));
  // An update of a kept entry makes no other go.
  u.Application = "application://e44.desktop";
  u.Count = 7;
  entries.Apply(u);
  // The table is full at this point, so an update counted as a new entry would have pushed out an
  // old one; e45 is among the next in line.
  EXPECT_EQ(entries.Marks("e45.desktop").Count, "45");
  EXPECT_EQ(entries.Forget(":1.5").size(), TLauncherEntries::kEntriesKept);
  // After the sender's leaving the order is empty too: new entries are kept again.
  u.Application = "application://again.desktop";
  entries.Apply(u);
  // The count is still the 7 set for e44, as only the address was changed.
  EXPECT_EQ(entries.Marks("again.desktop").Count, "7");
}

}  // namespace
}  // namespace app
