// Pairing the window manager's windows with the dock's buttons.
#include "app/window_matching.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace app {
namespace {

using platform::TManagedWindow;

// Arguments go by position: entry file name, StartupWMClass, Exec program. Executable and
// StartedGroups keep their defaults, so a button built by this alone can be matched just through
// the three entry rules.
TButtonIdentity Entry(std::string name, std::string wmClass = "", std::string exec = "") {
  TButtonIdentity b;
  b.EntryName = std::move(name);
  b.StartupWMClass = std::move(wmClass);
  b.EntryExec = std::move(exec);
  return b;
}
TButtonIdentity Executable(std::string name) {
  TButtonIdentity b;
  b.Executable = std::move(name);
  return b;
}
// Adds process groups on top of an identity made by another helper. Started({4242},
// Executable("xterm")) can match both by group and by name, which lets a row set two rules against
// each other.
TButtonIdentity Started(std::vector<int> groups, TButtonIdentity b = {}) {
  b.StartedGroups = std::move(groups);
  return b;
}
// The process id and its group are separate arguments because a child has its own id but may keep
// its parent's group: pid 5000 with group 4242 still counts for a button that started 4242.
TManagedWindow Window(std::string instance, std::string wmClass, std::string applicationId = "", int pid = 0,
                      int group = 0, bool skip = false) {
  TManagedWindow w;
  // The expected lists in RulesTable are written with this id. A test that passes several windows
  // must give each its own, or the results could not tell them apart.
  w.Id = 7;
  w.Instance = std::move(instance);
  w.Class = std::move(wmClass);
  w.ApplicationId = std::move(applicationId);
  w.Pid = pid;
  w.ProcessGroup = group;
  w.SkipTaskbar = skip;
  return w;
}

// Each case: the buttons in order, one window, and which button it counts for (-1: none)
// by which rule.
struct Case {
  const char* Name;
  std::vector<TButtonIdentity> Buttons;
  TManagedWindow Window;
  int Button;
  // Compared just for rows that expect a match; in a row with Button -1 this text is not looked
  // at.
  const char* Rule;
};

// Each row checks two functions against each other: MatchWindows must choose the button, and
// MatchingRule must then name the rule that justifies it. In the row where an earlier rule wins,
// button 0 fits by executable name, but button 1 fits by its started group 4242, so the expected
// index is 1.
TEST(WindowMatching, RulesTable) {
  const Case cases[] = {
      {"StartupWMClass equals the class, in another case", {Entry("editor", "GEdit-Main")}, Window("gedit", "gedit-main"), 0,
       "entry StartupWMClass"},
      {"StartupWMClass equals the instance", {Entry("editor", "navigator")}, Window("Navigator", "Browser"), 0,
       "entry StartupWMClass"},
      {"StartupWMClass mends a wrong guess: the file name no longer counts",
       {Entry("notes", "NotesMain"), Executable("notes")}, Window("notes", "Notes"), 1, "executable name"},
      {"StartupWMClass that names another class", {Entry("notes", "Other")}, Window("notes", "Notes"), -1, ""},
      {"entry file name equals the class", {Entry("Terminal")}, Window("term", "terminal"), 0, "entry file name"},
      {"entry file name equals the instance", {Entry("xclock")}, Window("xclock", "XClock"), 0, "entry file name"},
      {"reverse-domain entry: its last part equals the class", {Entry("org.example.Notes")}, Window("notes-bin", "notes"), 0,
       "entry file name"},
      {"reverse-domain entry equals the application id", {Entry("org.example.Notes")},
       Window("main", "Main", "org.example.Notes"), 0, "entry file name"},
      {"a last part that is all of no name does not match an empty class", {Entry("org.example.")}, Window("", ""), -1, ""},
      {"entry Exec program equals the instance", {Entry("my-notes", "", "notes-bin")}, Window("notes-bin", "Notes"), 0,
       "entry Exec program"},
      {"entry Exec program does not match the class", {Entry("my-notes", "", "notes-bin")}, Window("main", "notes-bin"), -1, ""},
      {"executable equals the instance", {Executable("xterm")}, Window("xterm", "XTerm"), 0, "executable name"},
      {"executable equals the class", {Executable("firefox")}, Window("Navigator", "firefox"), 0, "executable name"},
      {"executable that names another program", {Executable("xterm")}, Window("urxvt", "URxvt"), -1, ""},
      {"the window's process is the one started", {Started({4242})}, Window("x", "y", "", 4242, 4242), 0,
       "started by the button"},
      {"a child that kept the started process group", {Started({4242})}, Window("x", "y", "", 5000, 4242), 0,
       "started by the button"},
      {"a child that left the group", {Started({4242})}, Window("x", "y", "", 5000, 5000), -1, ""},
      {"a window without a process id", {Started({4242})}, Window("x", "y"), -1, ""},
      {"a window skipped from the task bar never counts", {Executable("xterm"), Started({4242})},
       Window("xterm", "XTerm", "", 4242, 4242, true), -1, ""},
      {"two buttons that could match: the first", {Executable("xterm"), Executable("xterm")}, Window("xterm", "XTerm"), 0,
       "executable name"},
      {"an earlier rule wins over an earlier button", {Executable("xterm"), Started({4242}, Executable("xterm"))},
       Window("xterm", "XTerm", "", 4242, 4242), 1, "started by the button"},
      {"a button with nothing to go by", {TButtonIdentity{}}, Window("", ""), -1, ""},
      // The entry's keys are three rules, each tried over all buttons: what an entry says of
      // its windows beats a guess from another button's names, whatever the buttons' order.
      {"a later entry's StartupWMClass before an earlier entry's file name", {Entry("term"), Entry("other", "Term")},
       Window("term", "Term"), 1, "entry StartupWMClass"},
      {"a later entry's file name before an earlier entry's Exec program", {Entry("launcher", "", "term"), Entry("term")},
       Window("term", "Term"), 1, "entry file name"},
  };
  for (const Case& c : cases) {
    // All rows share the assertions below, so the row's name is what tells a failing case from the
    // others.
    SCOPED_TRACE(c.Name);
    const auto matched = MatchWindows(c.Buttons, {c.Window});
    // Fatal on purpose: the results are read by button index below, so there must be one list for
    // each button, including those with no window. A failure here ends the whole test, not just
    // the row.
    ASSERT_EQ(matched.size(), c.Buttons.size());
    // Checks the other buttons too, so a window counted twice fails. With Button -1 no index is
    // equal to it and every list must be empty.
    for (std::size_t i = 0; i < matched.size(); ++i)
      EXPECT_EQ(matched[i], (static_cast<int>(i) == c.Button ? std::vector<std::uint64_t>{7} : std::vector<std::uint64_t>{}))
          << "button " << i;
    // Without this guard, -1 cast to std::size_t would index far past the end of the buttons.
    if (c.Button >= 0) {
      EXPECT_EQ(MatchingRule(c.Buttons[static_cast<std::size_t>(c.Button)], c.Window), c.Rule);
    }
  }
}

// Several windows at once: each is placed on its own, and one application's two windows
// both count for its button.
TEST(WindowMatching, EveryWindowIsPlacedOnItsOwn) {
  const std::vector<TButtonIdentity> buttons = {Executable("xterm"), Entry("org.example.Notes"), Executable("none")};
  std::vector<TManagedWindow> windows = {Window("xterm", "XTerm"), Window("notes", "Notes"), Window("xterm", "XTerm"),
                                         Window("other", "Other")};
  // Ids follow the position: the two xterm windows get 100 and 102, the Notes window 101, and 103
  // belongs to the one that fits no button.
  for (std::size_t i = 0; i < windows.size(); ++i) windows[i].Id = 100 + i;
  const auto matched = MatchWindows(buttons, windows);
  // The comparison depends on order: ids must come in the order the windows were passed.
  EXPECT_EQ(matched[0], (std::vector<std::uint64_t>{100, 102}));
  EXPECT_EQ(matched[1], (std::vector<std::uint64_t>{101}));
  EXPECT_TRUE(matched[2].empty());
}

// What the command tells: the desktop entry's names and keys, or the executable's name.
TEST(WindowMatching, IdentityOfCommands) {
  testing_support::TempFolder dir;
  // Holds decoys for the reader: a localized Exec[de] before the real key, and an action group
  // after it that repeats Exec and StartupWMClass. Taking the last value without regard to groups
  // would give "other" and "Other".
  dir.Write("org.example.Notes.desktop",
            "# comment\n[Desktop Entry]\nType=Application\nName=Notes\nExec[de]=wrong\nExec=env LANG=C GDK_BACKEND=x11 \"/opt/My Notes/notes-bin\" %U\n"
            "StartupWMClass = NotesMain\n[Desktop Action new]\nExec=other\nStartupWMClass=Other\n");
  dir.Write("plain.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/plain-bin --x\n");
  // Too large to be read: its keys are not looked at (the dock would read it at every change).
  dir.Write("big.desktop", "[Desktop Entry]\nType=Application\nExec=big-bin\nStartupWMClass=Big\n" +
                               std::string(2 << 20, '#'));
  // One reader: a repeated key counts as the desktop reads it (the last), "%%" is a percent sign.
  dir.Write("percent.desktop",
            "[Desktop Entry]\nType=Application\nExec=first\nExec=/opt/my%%tool %U\nStartupWMClass=A\nStartupWMClass=B\n");
  dir.Write("no-group.desktop", "Exec=x\n");
  // Needs the execute permission set next, since the test expects this file to be identified as a
  // program and text.txt not to be.
  dir.Write("tool", "#!/bin/sh\n");
  ::chmod(dir.file("tool").c_str(), 0755);
  dir.Write("text.txt", "hello");

  const TButtonIdentity notes = IdentityOfCommand(dir.file("org.example.Notes.desktop"));
  // Just the folder and the .desktop suffix are dropped here. The dotted name stays whole, because
  // the matching compares it with the application id as well as its last part with the class.
  EXPECT_EQ(notes.EntryName, "org.example.Notes");
  EXPECT_EQ(notes.StartupWMClass, "NotesMain");
  // From the Exec line, env and its two assignments are passed over, the quoted path stays one
  // word despite its space, and its folder and the %U are dropped.
  EXPECT_EQ(notes.EntryExec, "notes-bin");
  // An entry's program is kept in EntryExec alone. Executable is also compared with a window's
  // class, which the Exec rule must not do.
  EXPECT_EQ(notes.Executable, "");

  const TButtonIdentity plain = IdentityOfCommand(dir.file("plain.desktop"));
  EXPECT_EQ(plain.EntryName, "plain");
  EXPECT_EQ(plain.StartupWMClass, "");
  EXPECT_EQ(plain.EntryExec, "plain-bin");

  const TButtonIdentity big = IdentityOfCommand(dir.file("big.desktop"));
  EXPECT_EQ(big.EntryName, "big");
  // The joined text is empty only if both parts are, so one check covers both keys. The name above
  // survives because it comes from the path, not the content.
  EXPECT_EQ(big.StartupWMClass + big.EntryExec, "");
  const TButtonIdentity percent = IdentityOfCommand(dir.file("percent.desktop"));
  EXPECT_EQ(percent.StartupWMClass, "B");
  // The second Exec replaces "first", and /opt/my%%tool loses its folder and turns "%%" into one
  // percent sign.
  EXPECT_EQ(percent.EntryExec, "my%tool");

  // An entry without its group still names itself by its file.
  const TButtonIdentity noGroup = IdentityOfCommand(dir.file("no-group.desktop"));
  EXPECT_EQ(noGroup.EntryName, "no-group");
  EXPECT_EQ(noGroup.EntryExec, "");

  EXPECT_EQ(IdentityOfCommand(dir.file("tool")).Executable, "tool");
  // Opened in another program, or nothing at all: nothing to go by.
  for (const std::string& nothing : {dir.file("text.txt"), dir.file("missing.desktop"), dir.file("missing"), std::string()}) {
    SCOPED_TRACE(nothing);
    const TButtonIdentity id = IdentityOfCommand(nothing);
    EXPECT_EQ(id.EntryName + id.StartupWMClass + id.EntryExec + id.Executable, "");
  }
}

}  // namespace
}  // namespace app
