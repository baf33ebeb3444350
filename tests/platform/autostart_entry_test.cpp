// The dock's autostart entry: where it lives, how its Exec is written and read back, whose
// entry it is, and that writing it replaces the file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/runtime/autostart_entry.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using testing_support::TempFolder;
using State = AutostartStatus::State;

// An absolute configuration home wins, and its trailing slash does not produce a double one. An
// empty or relative one is passed over for .config under the user's home, so "relative" with
// "/home/u/" gives /home/u/.config/autostart/dock.desktop. With neither set the answer is an empty
// path, not one relative to the working directory.
TEST(AutostartEntryTest, TheEntryLivesInTheConfigurationHomesAutostartFolder) {
  const struct {
    std::string xdg, home, expected;
  } cases[] = {
      {"/conf", "/home/u", "/conf/autostart/dock.desktop"},
      {"/conf/", "/home/u", "/conf/autostart/dock.desktop"},
      {"", "/home/u", "/home/u/.config/autostart/dock.desktop"},
      {"relative", "/home/u/", "/home/u/.config/autostart/dock.desktop"},
      {"", "", ""},
  };
  // The first field stays "/opt/dock/" in all rows and appears in no expected path, so only the
  // two homes decide the result.
  for (const auto& c : cases)
    EXPECT_EQ(AutostartEntryPath({"/opt/dock/", c.xdg, c.home}), c.expected) << c.xdg << " | " << c.home;
}

// Two layers of escaping meet here. Quoting an argument puts a backslash before a dollar,
// backtick, double quote or backslash, and the file's string values then double that backslash. A
// dollar therefore gets two backslashes in front, and one backslash becomes four. A tab needs the
// file's own \t only, an apostrophe needs quotes but no escape, and a percent sign is doubled even
// where no quotes are needed.
TEST(AutostartEntryTest, ExecQuotesWhatTheDesktopWouldSplitAndReadsBackTheSamePath) {
  const struct {
    std::string path, exec;
  } cases[] = {
      {"/usr/bin/dock", "/usr/bin/dock"},
      {"/home/a b/dock", R"("/home/a b/dock")"},
      {"/opt/$HOME/dock", R"("/opt/\\$HOME/dock")"},
      {R"(/opt/say "hi"/dock)", R"("/opt/say \\"hi\\"/dock")"},
      {R"(/opt/back\slash/dock)", R"("/opt/back\\\\slash/dock")"},
      {"/opt/it's/dock", R"("/opt/it's/dock")"},
      {"/opt/100%/dock", "/opt/100%%/dock"},
      {"/opt/tab\there/dock", R"("/opt/tab\there/dock")"},
      {"/opt/`cmd`;(x)|y&z/dock", R"("/opt/\\`cmd\\`;(x)|y&z/dock")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Writing is held to a literal and reading starts from that same literal, so two matching
    // mistakes in the pair cannot cancel out.
    EXPECT_EQ(ExecValue(c.path), c.exec);
    EXPECT_EQ(ExecArguments(c.exec), (std::vector<std::string>{c.path}));
  }
  // A run of spaces separates arguments once, while a space inside quotes stays part of its
  // argument.
  EXPECT_EQ(ExecArguments(R"(env  "A B=1" /x/dock --flag)"), (std::vector<std::string>{"env", "A B=1", "/x/dock", "--flag"}));
  // An unclosed quote, or one that opens in the middle of an argument, yields no list at all
  // rather than a partial one.
  EXPECT_EQ(ExecArguments(R"("/x/dock)"), std::nullopt);
  EXPECT_EQ(ExecArguments(R"(/x/"dock")"), std::nullopt);
}

TEST(AutostartEntryTest, TheEntryIsTheDocksWhenItStartsAProgramOfItsName) {
  TempFolder dir;
  const std::string entry = dir.file("dock.desktop");
  const struct {
    const char* what;
    const char* text;  // null: no file
    State state;
    std::string program;
  } cases[] = {
      {"no entry", nullptr, State::Off, ""},
      {"the dock's own", "[Desktop Entry]\nType=Application\nExec=\"/home/a b/dock\"\n", State::On, "/home/a b/dock"},
      {"another copy of the dock", "[Desktop Entry]\nType=Application\nExec=/usr/bin/dock\n", State::On, "/usr/bin/dock"},
      {"turned off by Hidden", "[Desktop Entry]\nType=Application\nExec=/usr/bin/dock\nHidden=true\n", State::Disabled, "/usr/bin/dock"},
      {"turned off by the session's switch", "[Desktop Entry]\nType=Application\nExec=/usr/bin/dock\nX-GNOME-Autostart-enabled=false\n",
       State::Disabled, "/usr/bin/dock"},
      {"another program's", "[Desktop Entry]\nType=Application\nExec=/usr/bin/docker-helper --start\n", State::Foreign,
       "/usr/bin/docker-helper"},
      {"an Exec in another group only", "[Desktop Action x]\nExec=/usr/bin/dock\n", State::Foreign, ""},
      {"broken quoting", "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/dock\n", State::Foreign, ""},
      {"no entry text at all", "\x01\x02 garbage", State::Foreign, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(entry);
    if (c.text) dir.Write("dock.desktop", c.text);
    const AutostartStatus status = ReadAutostartEntry(entry, "dock");
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.Program, c.program);
  }
}

// An entry that is no regular file is read at once and is someone else's: a pipe would
// block `dock --autostart` for good, a link to an endless device fill the memory.
TEST(AutostartEntryTest, APipeOfThatNameIsAnotherProgramsAndReadAtOnce) {
  TempFolder dir;
  const std::string entry = dir.file("dock.desktop");
  ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] { return ReadAutostartEntry(entry, "dock"); });
  if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the pipe blocked the reader";
    // Let the blocked reader end: a writer that writes nothing and goes.
    ::close(::open(entry.c_str(), O_WRONLY));
  }
  const AutostartStatus status = read.get();
  EXPECT_EQ(status.state, State::Foreign);
  EXPECT_EQ(status.Program, "");
}

TEST(AutostartEntryTest, ADeviceOrAnEntryTooLargeIsAnotherPrograms) {
  TempFolder dir;
  const std::string entry = dir.file("dock.desktop");
  std::filesystem::create_symlink("/dev/zero", entry);
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").state, State::Foreign);
  std::filesystem::remove(entry);
  dir.Write("dock.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/dock\n#");
  ASSERT_EQ(::truncate(entry.c_str(), off_t{1} << 30), 0);  // sparse: nothing on the disk
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").state, State::Foreign);
}

// The desktop's launcher looks for the program before it undoes "%%": for a path with '%'
// the entry would never start. Nothing is written, and the reason is told.
TEST(AutostartEntryTest, APathTheDesktopCannotStartIsRefused) {
  TempFolder home;
  const std::string entry = home.file("conf/autostart/dock.desktop");
  std::string error;
  EXPECT_FALSE(WriteAutostartEntry(entry, "/opt/100%/dock", error));
  EXPECT_NE(error.find("/opt/100%/dock"), std::string::npos) << error;
  EXPECT_NE(error.find("'%'"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(entry));
  // An entry already there stays as it was.
  ASSERT_TRUE(WriteAutostartEntry(entry, "/usr/bin/dock", error)) << error;
  EXPECT_FALSE(WriteAutostartEntry(entry, "/opt/100%/dock", error));
  EXPECT_EQ(home.Read("conf/autostart/dock.desktop"), AutostartEntryText("/usr/bin/dock"));
}

TEST(AutostartEntryTest, WritingReplacesTheFileWholeAndMakesTheFolder) {
  TempFolder home;
  const std::string entry = home.file("conf/autostart/dock.desktop");
  std::string error;
  ASSERT_TRUE(WriteAutostartEntry(entry, "/opt/my dock/dock", error)) << error;
  EXPECT_EQ(home.Read("conf/autostart/dock.desktop"), AutostartEntryText("/opt/my dock/dock"));
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").state, State::On);
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").Program, "/opt/my dock/dock");
  const std::string text = AutostartEntryText("/opt/my dock/dock");
  EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
  for (const char* desktopOnly : {"OnlyShowIn", "NotShowIn", "X-KDE", "X-GNOME-Autostart-Phase", "Hidden"})
    EXPECT_EQ(text.find(desktopOnly), std::string::npos) << desktopOnly;

  // A foreign file of that name is replaced, and nothing but the entry is left behind.
  home.Write("conf/autostart/dock.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n");
  ASSERT_TRUE(WriteAutostartEntry(entry, "/usr/bin/dock", error)) << error;
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").Program, "/usr/bin/dock");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.file("conf/autostart")),
                          std::filesystem::directory_iterator()),
            1);

  // Where the folder cannot be made, nothing is written and the error says where.
  home.Write("blocked", "a file, not a folder");
  EXPECT_FALSE(WriteAutostartEntry(home.file("blocked/autostart/dock.desktop"), "/usr/bin/dock", error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;

  EXPECT_TRUE(RemoveAutostartEntry(entry, error)) << error;
  EXPECT_EQ(ReadAutostartEntry(entry, "dock").state, State::Off);
  EXPECT_TRUE(RemoveAutostartEntry(entry, error)) << "a missing entry is removed already";
}

}  // namespace
