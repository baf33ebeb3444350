// Drops onto the dock's buttons on the simulated desktop: what each kind of drop does to the
// button's record, to config.ini (written at once) and to the programs started.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/drop_plan.h"
#include "imaging/bitmaps32_list.h"
#include "layers/layer_form.h"
#include "layers/stretch_button_layer_control.h"
#include "platform/runtime/ini_file.h"
#include "platform/windows/drop_target.h"
#include "tests/app/launcher_fixture.h"
#include "tests/support/environment_variable.h"

namespace app {
namespace {

using testing_support::EnvironmentVariable;

constexpr const char* kEntry =
    "[Desktop Entry]\nType=Application\nName=Test Viewer\nName[de]=Testbetrachter\nIcon=dock-test-viewer\nExec=true %F\n";

// Builds a folder of things to drop and points the entry and icon lookup at it, so what a drop
// finds does not depend on the machine. The variables are members and are set when the fixture is
// constructed, before SetUp() starts filling the folders they name.
class DropTest : public LauncherFixture {
 protected:
  void SetUp() override {
    LauncherFixture::SetUp();
    // The path ends in a slash, so names are appended to it directly.
    const std::string d = dir_.path();
    std::filesystem::create_directories(d + "data/applications");
    std::filesystem::create_directories(d + "data/icons/hicolor/48x48/apps");
    std::filesystem::create_directories(d + "elsewhere");
    std::filesystem::create_directories(d + "a folder");
    std::filesystem::create_directories(d + "picture");
    // The entry's Icon is a name and not a path, so it has to be found through an icon theme. The
    // index is what makes 48x48/apps a folder of that theme, with icons of size 48.
    std::ofstream(d + "data/icons/hicolor/index.theme") << "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\nType=Fixed\n";
    WritePicture(d + "data/icons/hicolor/48x48/apps/dock-test-viewer.png", 48, 48);
    std::ofstream(d + "data/applications/viewer.desktop") << kEntry;
    // The same text as the installed entry: only the folder differs, so a command kept as a path
    // rather than a name comes from the place alone.
    std::ofstream(d + "elsewhere/other.desktop") << kEntry;
    // An entry that starts no application; dropped, it is treated like a plain file.
    std::ofstream(d + "elsewhere/link.desktop") << "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org/\n";
    std::ofstream(d + "notes.txt") << "notes";
    // Names config.ini cannot keep (a line break is read back as a blank), beside the file
    // such a name would become.
    std::ofstream(d + "notes\n.txt") << "notes";
    std::ofstream(d + "notes\r.txt") << "notes";
    // Executable on purpose: if a line break in a dropped name turned into a blank, the button
    // would point at a program instead of a text file.
    std::ofstream(d + "notes .txt") << "#!/bin/sh\n";
    ::chmod((d + "notes .txt").c_str(), 0755);
    std::ofstream(d + "elsewhere/line\nbreak.desktop") << kEntry;
    std::ofstream(d + "app.sh") << "#!/bin/sh\n";
    ::chmod((d + "app.sh").c_str(), 0755);
    for (int i = 0; i < ButtonCount; ++i) WritePicture(d + "picture/b" + std::to_string(i) + ".png", 100, 100);
  }

  // Takes one command for each button, ButtonCount in all, since they are indexed without a check.
  // Button 3 gets Picture=b3.png and Hint=Hint 3, so an untouched record can be told from a
  // changed one by its number.
  void WriteConfig(const std::vector<std::string>& commands) {
    std::ofstream out(dir_.file("config.ini"));
    for (int i = 0; i < ButtonCount; ++i)
      out << "[button" << i << "]\nPicture=b" << i << ".png\nCommand=" << commands[static_cast<size_t>(i)] << "\nHint=Hint "
          << i << "\n";
  }

  // Turns the screen point of a button into window coordinates. Only Y is shifted, by the window's
  // top; X is the same in both.
  static platform::TPoint ClientOfButton(int i) { return {OnButton(i).X, OnButton(i).Y - kWindowTop}; }
  // A drag comes over the strip of the collapsed dock, which opens, then onto the button.
  void DragOnto(platform::HWND wnd, int i, const platform::DropData& data) {
    // X 8 lies within the strip's columns 0..18, the part a collapsed dock shows. The messages are
    // pumped after each step so that the dock has opened before the drag reaches the button.
    platform::DragOverWindow(wnd, {8, ClientOfButton(i).Y}, data);
    desktop_->Pump();
    platform::DragOverWindow(wnd, ClientOfButton(i), data);
    desktop_->Pump();
  }

  EnvironmentVariable home_{"XDG_DATA_HOME", dir_.path() + "data"};
  // This folder is never created, so no entry of the system's can be found.
  EnvironmentVariable dirs_{"XDG_DATA_DIRS", dir_.path() + "none"};
  // LC_ALL would take precedence over LC_MESSAGES, so it has to be out of the way for the German
  // name to be chosen.
  EnvironmentVariable all_{"LC_ALL", std::nullopt};
  EnvironmentVariable messages_{"LC_MESSAGES", "de_DE.UTF-8"};
};

// Each case starts a new dock from the same file, drags and drops once, then compares the record
// in memory, the last program started and the file on disk. The file is checked while the dock
// still runs, so a change that was saved only at the end would fail.
TEST_F(DropTest, EachKindOfDropChangesTheRecordAndTheFileOrStartsTheApplication) {
  const std::string d = dir_.path();
  const std::string entry = d + "data/applications/viewer.desktop";
  const std::string notes = d + "notes.txt";
  // Buttons: 0 a program, 1 an installed entry by name, 2 a plain file, 3 to 5 no command.
  const std::vector<std::string> commands = {d + "app.sh", "viewer.desktop", notes, "", "", ""};
  struct Case {
    const char* name;
    int button;
    std::vector<std::string> items;
    // Ctrl held during the drop: a file dropped on a program's button then replaces the command
    // instead of being passed to the program.
    bool control;
    bool taken;
    // A leading '@' stands for the test folder, whose path is known only at run time: "@notes.txt"
    // is compared as that folder plus notes.txt.
    const char* command;  // the button's command after the drop
    // For a new command this is the entry's localised name or the last part of the path or
    // address, with a closing slash ignored: "a folder/" gives "a folder" and ".../docs/" gives
    // "docs".
    const char* hint;
    std::vector<std::string> started;  // program and arguments; empty when nothing starts
  } cases[] = {
      {"an installed entry: its name", 3, {entry}, false, true, "viewer.desktop", "Testbetrachter", {}},
      {"an entry elsewhere: its path, also over a command", 2, {d + "elsewhere/other.desktop"}, false, true,
       "@elsewhere/other.desktop", "Testbetrachter", {}},
      {"a file on a program", 0, {notes}, false, true, "@app.sh", "Hint 0", {d + "app.sh", notes}},
      {"files and an address on an entry", 1, {notes, d + "a folder", "https://example.org/x"}, false, true,
       "viewer.desktop", "Hint 1", {"gio", "launch", entry, notes, d + "a folder", "https://example.org/x"}},
      {"Ctrl: the program's button opens the file", 0, {notes}, true, true, "@notes.txt", "notes.txt", {}},
      {"a folder on no command", 4, {d + "a folder/"}, false, true, "@a folder/", "a folder", {}},
      {"an address on no command", 5, {"https://example.org/docs/"}, false, true, "https://example.org/docs/", "docs", {}},
      {"a link entry is a file to open", 4, {d + "elsewhere/link.desktop"}, false, true, "@elsewhere/link.desktop",
       "link.desktop", {}},
      {"text", 3, {}, false, false, "", "Hint 3", {}},
      {"two files on no command", 3, {notes, d + "app.sh"}, false, false, "", "Hint 3", {}},
      {"two entries on no command", 3, {entry, d + "elsewhere/other.desktop"}, false, false, "", "Hint 3", {}},
      {"a file on a button that opens a file", 2, {d + "app.sh"}, false, false, "@notes.txt", "Hint 2", {}},
      {"a missing file", 3, {d + "gone.txt"}, false, false, "", "Hint 3", {}},
      {"a relative path", 0, {"notes.txt"}, false, false, "@app.sh", "Hint 0", {}},
      {"another host's file", 3, {"file://otherhost/x"}, false, false, "", "Hint 3", {}},
      {"another host's file with one of ours on an entry", 1, {notes, "file://otherhost/x"}, false, false, "viewer.desktop",
       "Hint 1", {}},
      {"a name with a line feed", 3, {d + "notes\n.txt"}, false, false, "", "Hint 3", {}},
      {"a name with a carriage return", 3, {d + "notes\r.txt"}, false, false, "", "Hint 3", {}},
      {"an entry whose path has a line feed", 3, {d + "elsewhere/line\nbreak.desktop"}, false, false, "", "Hint 3",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(commands);
    // Read before the start, so that a write during the start would be noticed as well.
    const std::string before = dir_.Read("config.ini");
    TForm1* form = StartAndShow();
    const platform::HWND wnd = form->Handle();
    ASSERT_TRUE(desktop_->AcceptsDrops(wnd));
    const platform::DropData data{c.items, c.control};
    DragOnto(wnd, c.button, data);
    // The button under the drag becomes the current one even when the drop is going to be refused.
    EXPECT_EQ(form->LayerForm1->CurrentControl(), Button(form, c.button));
    // The answer while hovering and the answer to the drop itself have to agree, or the user would
    // be shown a promise the drop does not keep.
    EXPECT_EQ(platform::DragOverWindow(wnd, ClientOfButton(c.button), data), c.taken);
    EXPECT_EQ(platform::DropOnWindow(wnd, ClientOfButton(c.button), data), c.taken);
    desktop_->Pump();

    const std::string command = c.command[0] == '@' ? d + (c.command + 1) : c.command;
    const TButtonSettings& b = form->FButtons[static_cast<size_t>(c.button)];
    EXPECT_EQ(b.Command.str(), command);
    EXPECT_EQ(b.Hint.str(), c.hint);
    // A drop that is taken does one of two things: it starts something and leaves the record
    // alone, or it changes the record and starts nothing.
    const bool changed = c.taken && c.started.empty();
    // The old picture belonged to the old command, so a changed record has none, while an
    // untouched button 3 still has b3.png.
    EXPECT_EQ(b.Picture.str(), changed ? "" : "b" + std::to_string(c.button) + ".png");
    std::vector<std::string> started;
    // With nothing started the list stays empty, which is what the cases without a program expect.
    if (!desktop_->Spawns().empty()) {
      started.push_back(desktop_->Spawns().back().Program);
      for (const std::string& a : desktop_->Spawns().back().Args) started.push_back(a);
    }
    EXPECT_EQ(started, c.started);
    // A change is in the file before the dock ends; anything else leaves the file alone.
    if (changed) {
      const platform::TIniFile ini(dir_.file("config.ini"));
      const std::string section = "button" + std::to_string(c.button);
      EXPECT_EQ(ini.ReadString(section, "Command", "?"), command);
      EXPECT_EQ(ini.ReadString(section, "Hint", "?"), c.hint);
      EXPECT_EQ(ini.ReadString(section, "Picture", "?"), "");
    } else {
      EXPECT_EQ(dir_.Read("config.ini"), before);
    }
    // Ends the dock only after the file was compared, because ending it can write the settings
    // too.
    End();
  }
}

TEST_F(DropTest, AnEntrysIconIsTheButtonsPictureAndTheEditorShowsIt) {
  // With no commands at all the dropped entry becomes the button's command rather than being
  // handed to a program.
  WriteConfig({"", "", "", "", "", ""});
  TForm1* form = StartAndShow();
  const platform::HWND wnd = form->Handle();
  const platform::DropData data{{dir_.path() + "data/applications/viewer.desktop"}, false};
  DragOnto(wnd, 2, data);
  ASSERT_TRUE(platform::DropOnWindow(wnd, ClientOfButton(2), data));
  desktop_->Pump();
  // The 48-pixel icon from the theme, standing for a whole button.
  const imaging::TBitmap32& picture = *form->Bitmaps32List2->GetBitmap(Button(form, 2)->Effect()->Image());
  EXPECT_EQ(picture.Width(), 48);
  // 48 pixels at a density of 0.48 cover 48 / 0.48 = 100 units, the size of the pictures SetUp()
  // writes for the buttons.
  EXPECT_DOUBLE_EQ(picture.Density(), 0.48);
  // Off the buttons (the panel's edge) nothing is taken.
  EXPECT_FALSE(platform::DragOverWindow(wnd, {3, 300}, data));
  EXPECT_FALSE(platform::DropOnWindow(wnd, {3, 300}, data));
  End();
}

// A bare name is kept only if looking it up leads back to the dropped file. The home folder comes
// before the system one, so "a.desktop" would find the home entry and the system's a.desktop needs
// its full path; b.desktop exists once and keeps its short name.
TEST(DropPlanTest, AnEntryShadowedByAnotherOfTheSameNameIsKeptByItsPath) {
  const testing_support::TempFolder dir;
  std::filesystem::create_directories(dir.path() + "home/applications");
  std::filesystem::create_directories(dir.path() + "sys/applications");
  for (const char* f : {"home/applications/a.desktop", "sys/applications/a.desktop", "sys/applications/b.desktop"})
    std::ofstream(dir.path() + f) << kEntry;
  const EnvironmentVariable home("XDG_DATA_HOME", dir.path() + "home");
  const EnvironmentVariable dirs("XDG_DATA_DIRS", dir.path() + "sys");
  EXPECT_EQ(PlanDrop("", {{dir.path() + "sys/applications/a.desktop"}, false}, "").Command,
            dir.path() + "sys/applications/a.desktop");
  EXPECT_EQ(PlanDrop("", {{dir.path() + "sys/applications/b.desktop"}, false}, "").Command, "b.desktop");
  EXPECT_EQ(PlanDrop("", {{dir.path() + "home/applications/a.desktop"}, false}, "").Hint, "Test Viewer");
  // A command the record cannot hold is refused rather than cut.
  const std::string longName = dir.path() + std::string(250, 'n');
  // The file has to exist, so that its length is the reason for refusing it. 250 letters still fit
  // the 255 bytes Linux file systems commonly allow for a name, while the folder in front makes
  // the whole path longer.
  std::ofstream(longName) << "x";
  EXPECT_EQ(PlanDrop("", {{longName}, false}, "").What, DropPlan::Action::Refuse);
}

}  // namespace
}  // namespace app
