#include "platform/runtime/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// The blanks around the Icon value must be trimmed, and the Name and Icon of the action group at
// the end must not replace those of the entry.
constexpr const char* kEntry =
    "# a comment\n"
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Files\n"
    "Name[de]=Dateien\n"
    "Name[de_AT]=Dateien (AT)\n"
    "Name[sr@latin]=Datoteke\n"
    "Name[sr_RS@latin]=Datoteke (RS)\n"
    "Icon = org.example.Files \n"
    "Exec=files %U\n"
    "[Desktop Action new]\n"
    "Name=New Window\n"
    "Icon=other\n";

// The encoding is ignored and the closest key wins: sr_ME@latin has no key of its own and falls
// back to sr@latin. Plain sr_RS matches neither @latin key and gets the untranslated name.
TEST(DesktopEntry, NameInTheUsersLanguageAndIcon) {
  struct Case {
    const char* language;
    const char* name;
  } cases[] = {
      {"", "Files"},
      {"C.UTF-8", "Files"},
      {"POSIX", "Files"},
      {"en_US.UTF-8", "Files"},
      {"de_DE.UTF-8", "Dateien"},
      {"de", "Dateien"},
      {"de_AT.UTF-8", "Dateien (AT)"},
      {"de_AT@euro", "Dateien (AT)"},
      {"sr_RS.UTF-8@latin", "Datoteke (RS)"},
      {"sr_ME@latin", "Datoteke"},
      {"sr_RS", "Files"},
  };
  for (const Case& c : cases) {
    const auto entry = ParseDesktopEntry(kEntry, c.language);
    ASSERT_TRUE(entry) << c.language;
    EXPECT_EQ(entry->Name, c.name) << c.language;
    EXPECT_EQ(entry->Icon, "org.example.Files") << c.language;
    EXPECT_EQ(entry->Type, "Application") << c.language;
  }
}

TEST(DesktopEntry, EscapesGroupsAndWhatIsNoEntry) {
  // The last line's "\r" without its "\n" ends the line too.
  const auto escaped = ParseDesktopEntry("[Desktop Entry]\r\nType=Link\r\nName=A\\sB\\\\C\\;\r\nIcon=/p/i.png\r", "");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->Type, "Link");
  EXPECT_EQ(escaped->Name, "A B\\C\\;");
  EXPECT_EQ(escaped->Icon, "/p/i.png");
  // The entry's group comes first, as the desktop's launcher demands.
  EXPECT_FALSE(ParseDesktopEntry("[Other]\nIcon=x\nName=y\n[Desktop Entry]\nType=Application\n", ""));
  // A line that is no group, key or comment makes no entry: the launcher would start nothing.
  EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nType=Application\nno equals here\n", ""));
  EXPECT_FALSE(ParseDesktopEntry("Type=Application\nName=x\n", ""));
  EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nName=x\n", ""));
  EXPECT_FALSE(ParseDesktopEntry("", ""));

  const testing_support::TempFolder dir;
  dir.Write("a.desktop", kEntry);
  ASSERT_TRUE(ReadDesktopEntry(dir.file("a.desktop"), "de_DE"));
  EXPECT_EQ(ReadDesktopEntry(dir.file("a.desktop"), "de_DE")->Name, "Dateien");
  EXPECT_FALSE(ReadDesktopEntry(dir.file("missing.desktop"), ""));
  EXPECT_FALSE(ReadDesktopEntry(dir.path(), ""));  // a folder
  dir.Write("big.desktop", "[Desktop Entry]\nType=Application\n" + std::string(2 << 20, '#'));
  EXPECT_FALSE(ReadDesktopEntry(dir.file("big.desktop"), ""));
}

// One parse gives every key, read as the desktop reads the file: the groups of the entry
// merged, the last of a repeated key, the Exec program as the launcher starts it.
TEST(DesktopEntry, RepeatedGroupsAndKeysAndTheExecProgram) {
  const auto twice = ParseDesktopEntry(
      "[Desktop Entry]\nType=Application\nName=First\nIcon=first\nExec=first\n[Desktop Action new]\nExec=action\n"
      "[Desktop Entry]\nName=Second\nExec=second\nStartupWMClass=Sec\nName=Third\n",
      "");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->Name, "Third");
  EXPECT_EQ(twice->Icon, "first");
  EXPECT_EQ(twice->ExecProgram, "second");
  EXPECT_EQ(twice->StartupWMClass, "Sec");

  const struct {
    const char* exec;
    std::vector<std::string> args;
    const char* program;
  } cases[] = {
      {"notes %U", {"notes"}, "notes"},
      {"/opt/my%%prog --x=100%% %f", {"/opt/my%prog", "--x=100%"}, "my%prog"},
      {"\"/opt/My Notes/notes-bin\" --new-window %u", {"/opt/My Notes/notes-bin", "--new-window"}, "notes-bin"},
      {"env LANG=C -u X GDK_BACKEND=x11 notes", {"env", "LANG=C", "-u", "X", "GDK_BACKEND=x11", "notes"}, "notes"},
      {"\"a\\\\$b\" c", {"a$b", "c"}, "a$b"},  // "a\\$b" in the file: a string escape, then a quoted $
      {"\"unclosed", {}, ""},
      {"%F", {}, ""},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    const auto entry = ParseDesktopEntry(std::string("[Desktop Entry]\nType=Application\nExec=") + c.exec + "\n", "");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->ExecArgs, c.args);
    EXPECT_EQ(entry->ExecProgram, c.program);
  }

  const auto keys = ParseDesktopEntry(
      "[Desktop Entry]\nType=Application\nNoDisplay=true\nHidden=false\nTryExec= notes \nActions=new;private;\n"
      "X-GNOME-Autostart-enabled=false\n",
      "");
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->NoDisplay);
  EXPECT_FALSE(keys->Hidden);
  EXPECT_FALSE(keys->AutostartEnabled);
  EXPECT_EQ(keys->TryExec, "notes");
  EXPECT_EQ(keys->Actions, (std::vector<std::string>{"new", "private"}));
}

// An entry's actions as the menu offers them: those listed with a group, a name and an Exec
// that starts something, in the listed order, once each; names in the user's language.
TEST(DesktopEntry, ActionGroups) {
  const auto entry = ParseDesktopEntry(
      "[Desktop Entry]\nType=Application\nExec=notes\nActions=private;compose;unnamed;broken;missing;compose;;\n"
      "[Desktop Action compose]\nName=Compose\nName[de]=Verfassen\nExec=notes --compose %U\n"
      "[Desktop Action private]\nName=Private\nExec=env A=1 notes --private\n"
      "[Desktop Action unnamed]\nExec=notes --unnamed\n"
      "[Desktop Action broken]\nName=Broken\nExec=notes \"--unclosed\n"
      "[Desktop Action unlisted]\nName=Unlisted\nExec=notes\n",
      "de_DE.UTF-8");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ActionGroups, (std::vector<DesktopAction>{{"private", "Private", {"env", "A=1", "notes", "--private"}},
                                                             {"compose", "Verfassen", {"notes", "--compose"}}}));

  std::string many = "[Desktop Entry]\nType=Application\nActions=";
  std::string groups;
  for (int k = 0; k < 40; ++k) {
    many += "a" + std::to_string(k) + ";";
    groups += "[Desktop Action a" + std::to_string(k) + "]\nName=A\nExec=x\n";
  }
  const auto bounded = ParseDesktopEntry(many + "\n" + groups, "");
  ASSERT_TRUE(bounded);
  EXPECT_EQ(bounded->ActionGroups.size(), kMaxDesktopActions);
}

// Only a regular file of a bounded size is read: not a pipe (that would block), not a sparse
// file of a gigabyte or a link to an endless device (that would fill the memory).
TEST(DesktopEntry, OnlyBoundedRegularFilesAreRead) {
  const testing_support::TempFolder dir;
  const std::string head = "[Desktop Entry]\nType=Application\nName=Big\n#";
  dir.Write("sparse.desktop", head);
  ASSERT_EQ(::truncate(dir.file("sparse.desktop").c_str(), off_t{1} << 30), 0);
  ASSERT_EQ(::mkfifo(dir.file("fifo.desktop").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.desktop"));
  dir.Write("limit.desktop", head + std::string(kMaxDesktopEntryBytes - head.size(), '#'));
  dir.Write("over.desktop", head + std::string(kMaxDesktopEntryBytes - head.size() + 1, '#'));
  std::filesystem::create_symlink(dir.file("limit.desktop"), dir.file("link.desktop"));
  for (const char* name : {"sparse.desktop", "fifo.desktop", "zero.desktop", "over.desktop"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadDesktopEntry(dir.file(name), ""));
  }
  for (const char* name : {"limit.desktop", "link.desktop"}) {
    SCOPED_TRACE(name);
    const auto entry = ReadDesktopEntry(dir.file(name), "");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Name, "Big");
  }
}

}  // namespace
}  // namespace platform
