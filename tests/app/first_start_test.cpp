// The first start on the simulated desktop: the buttons filled from the desktop's
// applications or from a preset, written at once; a settings file already there untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/runtime/ini_file.h"
#include "tests/app/launcher_fixture.h"
#include "tests/support/environment_variable.h"

namespace app {
namespace {

using platform::InstalledApplication;

// Starts the dock with no settings file unless a test writes one. The variables are optionals
// because they are set in SetUp(), after the fixture's own, and are released in TearDown() once
// the dock is gone, in the reverse order.
class FirstStartTest : public LauncherFixture {
 protected:
  void SetUp() override {
    LauncherFixture::SetUp();
    // The applications folders the commands are looked up in, and configuration folders of
    // the test's own (so no preset of the machine's is taken).
    dataHome_.emplace("XDG_DATA_HOME", dir_.path() + "share");
    dataDirs_.emplace("XDG_DATA_DIRS", dir_.path() + "system");
    // Neither this folder nor "system" is created here, so there is no preset and no system entry
    // until a test writes one.
    configDirs_.emplace("XDG_CONFIG_DIRS", dir_.path() + "etc");
  }
  void TearDown() override {
    LauncherFixture::TearDown();
    configDirs_.reset();
    dataDirs_.reset();
    dataHome_.reset();
  }

  static void Write(const std::string& path, const std::string& text) {
    // Creating the parent folders also lets a test turn config.ini itself into a folder, by
    // writing a file called config.ini/.keep.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // An installed entry: in the user's applications folder, found by its name.
  InstalledApplication Installed(const std::string& file, const std::string& name) {
    // The file lies below XDG_DATA_HOME, so looking up its bare name finds it and the button's
    // command is the name instead of the path.
    const std::string path = dir_.path() + "share/applications/" + file;
    Write(path, "[Desktop Entry]\nType=Application\nExec=true\nName=" + name + "\n");
    return {path, name};
  }
  // The simulated desktop's answers are set between the desktop's making and the window's:
  // Start() makes both, so the answers go to a desktop made here and handed over.
  TForm1* StartWith(const std::function<void(platform::SimulatedDesktopApplications&)>& answers) {
    answers_ = answers;
    // Only what is printed until the window has been created is kept in startErr_; output from
    // Run() is not part of it.
    testing::internal::CaptureStderr();
    auto desktop = std::make_unique<platform::SimulatedDesktop>();
    // The plain pointer is taken before the desktop is moved into the application, which owns it
    // from then on. It must not be used after the application is gone.
    desktop_ = desktop.get();
    desktop_->SetSingleMonitor(1920, 1080, 40);
    // The answers have to be in place before CreateForm(), since the buttons are filled while the
    // window is being made. The function is called within StartWith(), so it may refer to the
    // caller's locals.
    if (answers_) answers_(desktop_->InstalledApplications());
    app_ = std::make_unique<platform::TApplication>(std::move(desktop));
    InitApplication(*app_);
    TForm1* form = app_->CreateForm<TForm1>();
    startErr_ = testing::internal::GetCapturedStderr();
    app_->Run();
    return form;
  }
  // Command and Hint of the six sections of config.ini as it is on disk now, and whether
  // each has an empty Picture and the default factors.
  std::string WrittenButtons() {
    // Opened anew on each call, so it shows the file and not the dock's memory. The "?" fallback
    // tells a missing key from an empty one: an empty button gives "|", an absent section "?|?".
    const platform::TIniFile ini(dir_.file("config.ini"));
    std::string text;
    for (int i = 0; i < ButtonCount; ++i) {
      const std::string s = "button" + std::to_string(i);
      text += ini.ReadString(s, "Command", "?") + "|" + ini.ReadString(s, "Hint", "?");
      // The long number is 0.7 held in a float and printed with 15 digits, so it has to be
      // compared as text in exactly this form.
      if (ini.ReadString(s, "Picture", "?") != "" || ini.ReadString(s, "Normal_state", "") != "0.699999988079071" ||
          ini.ReadString(s, "Effect_count_step", "") != "20" || ini.ReadString(s, "Interpolation_Style", "") != "8")
        text += "|not the defaults";
      text += "\n";
    }
    return text;
  }

  std::function<void(platform::SimulatedDesktopApplications&)> answers_;
  std::string startErr_;
  std::optional<testing_support::EnvironmentVariable> dataHome_, dataDirs_, configDirs_;
};

// The roles are asked in a fixed order and each application found goes to the next free button.
// One already used is skipped in favour of the role's next one: text/plain takes edit, audio/mpeg
// offers edit and then music and so gives music, and video/mp4 offers only edit and gives nothing.
TEST_F(FirstStartTest, TheDesktopsApplicationsFillTheButtonsInTheirOrder) {
  const std::string share = dir_.path() + "share/applications/";
  const std::string elsewhere = dir_.path() + "elsewhere/viewer.desktop";
  const std::string longPath = dir_.path() + "elsewhere/" + std::string(250, 'l') + ".desktop";
  struct Case {
    const char* name;
    // A bare file name is installed in the applications folder; an absolute path is used as it
    // stands and is not found by name.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> answers;  // asked -> (file, Name)
    // Hints are cut to what a record holds, so a name of 300 letters is expected back as 255.
    std::string expected;  // Command|Hint of the six buttons
    // Shows where the asking stops. With six buttons filled it ends at audio/mpeg and video/mp4 is
    // not asked; with a button left empty it goes on to the last role, the settings categories.
    std::string lastAsked;
  } cases[] = {
      {"every role answered: the first six roles",
       {{"x-scheme-handler/https", {{"web.desktop", "Web"}}},
        {"inode/directory", {{"files.desktop", "Files"}}},
        {"terminal", {{"term.desktop", "Term"}}},
        {"x-scheme-handler/mailto", {{"mail.desktop", "Mail"}}},
        {"text/plain", {{"edit.desktop", "Edit"}}},
        {"audio/mpeg", {{"music.desktop", "Music"}}},
        {"video/mp4", {{"video.desktop", "Video"}}}},
       "web.desktop|Web\nfiles.desktop|Files\nterm.desktop|Term\nmail.desktop|Mail\nedit.desktop|Edit\n"
       "music.desktop|Music\n",
       "audio/mpeg"},
      {"roles without an application: the later roles move up, the rest stays empty",
       {{"terminal", {{"term.desktop", "Term"}}},
        {"image/png", {{"viewer.desktop", "Viewer"}}},
        {"application/vnd.oasis.opendocument.text", {{"office.desktop", "Office"}}},
        {"Settings;DesktopSettings", {{"settings.desktop", "Settings"}}}},
       "term.desktop|Term\nviewer.desktop|Viewer\noffice.desktop|Office\nsettings.desktop|Settings\n|\n|\n",
       "Settings;DesktopSettings"},
      {"one application for two roles: once, the later role takes its next one",
       {{"text/plain", {{"edit.desktop", "Edit"}}},
        {"audio/mpeg", {{"edit.desktop", "Edit"}, {"music.desktop", "Music"}}},
        {"video/mp4", {{"edit.desktop", "Edit"}}}},
       "edit.desktop|Edit\nmusic.desktop|Music\n|\n|\n|\n|\n", "Settings;DesktopSettings"},
      {"no application at all", {}, "|\n|\n|\n|\n|\n|\n", "Settings;DesktopSettings"},
      {"an entry not found by its name keeps its path; a nameless one is named by its file; "
       "one whose path a record cannot hold is passed over",
       {{"x-scheme-handler/https", {{longPath, "Long"}, {elsewhere, ""}}},
        {"inode/directory", {{"files.desktop", std::string(300, 'n')}}}},
       elsewhere + "|viewer\nfiles.desktop|" + std::string(255, 'n') + "\n|\n|\n|\n|\n", "Settings;DesktopSettings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries left by the case before could still be found by name, and its config.ini would mean
    // that this is no first start.
    std::filesystem::remove_all(dir_.path() + "share");
    std::filesystem::remove(dir_.file("config.ini"));
    std::map<std::string, std::vector<InstalledApplication>> installed;
    for (const auto& [asked, apps] : c.answers)
      for (const auto& [file, name] : apps) {
        if (file[0] == '/') {
          // Written without a Name, to match the empty name in the answer: the hint then comes
          // from the file name, "viewer" for viewer.desktop.
          Write(file, "[Desktop Entry]\nType=Application\nExec=true\n");
          installed[asked].push_back({file, name});
        } else {
          installed[asked].push_back(Installed(file, name));
        }
      }
    TForm1* f = StartWith([&](platform::SimulatedDesktopApplications& apps) {
      for (const auto& [asked, list] : installed) {
        // The kind of question is told from its text: "terminal" is its own list, a text without a
        // slash names categories, and one with a slash is a type, including
        // x-scheme-handler/https.
        if (asked == "terminal") {
          apps.SetTerminals(list);
        } else if (asked.find('/') == std::string::npos) {
          apps.SetInCategories(asked, list);
        } else {
          apps.SetForType(asked, list);
        }
      }
    });
    // Written before the window showed, as the records hold it.
    EXPECT_EQ(WrittenButtons(), c.expected);
    // The first button in memory has to agree with the file: the part of the expected text before
    // the first '|' is its command.
    EXPECT_EQ(f->FButtons[0].Command.str(), c.expected.substr(0, c.expected.find('|')));
    // Stops the test here if nothing was asked, since back() of an empty list is undefined.
    ASSERT_FALSE(desktop_->InstalledApplications().Asked().empty());
    EXPECT_EQ(desktop_->InstalledApplications().Asked().back(), c.lastAsked);
    EXPECT_EQ(startErr_, "");
    End();
  }
}

// A problem reported by the desktop is printed with "dock: " in front and a line break behind, and
// does not keep the buttons from being filled with what was found.
TEST_F(FirstStartTest, WhatCouldNotBeReadIsToldInOneLineEach) {
  const InstalledApplication web = Installed("web.desktop", "Web");
  StartWith([&](platform::SimulatedDesktopApplications& apps) {
    apps.SetForType("x-scheme-handler/https", {web});
    apps.SetProblems({"cannot read /x/mimeapps.list (bad line); its default applications are left out"});
  });
  EXPECT_EQ(startErr_, "dock: cannot read /x/mimeapps.list (bad line); its default applications are left out\n");
  // "web.desktop|Web" and its line break are 16 characters, the whole first line.
  EXPECT_EQ(WrittenButtons().substr(0, 16), "web.desktop|Web\n");
  End();
}

// The configuration folders are tried in order. The missing and the relative one are passed over
// silently, the first one has a folder in place of the file and is reported, the second is taken,
// and the third is not used although it has a preset too.
TEST_F(FirstStartTest, APresetIsTakenAsTheSettingsFileWithItsPictures) {
  const std::string preset =
      "; shipped by the system\n[button0]\nCommand=web.desktop\nPicture=web.png\nHint=Browse\n\n"
      "[button3]\nRaised_state=1.5\n[vendor]\nkey = kept\n";
  Write(dir_.path() + "etc/first/dock/config.ini/.keep", "");  // a folder: cannot be read as a file
  Write(dir_.path() + "etc/second/dock/config.ini", preset);
  Write(dir_.path() + "etc/second/dock/picture/web.png", "preset web");
  Write(dir_.path() + "etc/second/dock/picture/mine.png", "preset mine");
  Write(dir_.path() + "etc/third/dock/config.ini", "[button0]\nHint=third\n");
  Write(dir_.file("picture/mine.png"), "the user's own");
  testing_support::EnvironmentVariable dirs("XDG_CONFIG_DIRS", dir_.path() + "etc/none:relative/etc:" + dir_.path() +
                                                                   "etc/first:" + dir_.path() + "etc/second:" +
                                                                   dir_.path() + "etc/third");
  // An application is on offer, so that the empty list of questions below shows the preset came
  // first.
  const InstalledApplication web = Installed("other.desktop", "Other");
  TForm1* f = StartWith([&](platform::SimulatedDesktopApplications& apps) { apps.SetForType("x-scheme-handler/https", {web}); });
  // The copy is exact, with the comment line and the section the dock does not use.
  EXPECT_EQ(Read(dir_.file("config.ini")), preset);
  EXPECT_EQ(Read(dir_.file("picture/web.png")), "preset web");
  // A picture already in the user's folder wins over the preset's picture of the same name.
  EXPECT_EQ(Read(dir_.file("picture/mine.png")), "the user's own");
  EXPECT_EQ(f->FButtons[0].Hint.str(), "Browse");
  EXPECT_FLOAT_EQ(f->FButtons[3].Raised_state, 1.5f);
  EXPECT_TRUE(desktop_->InstalledApplications().Asked().empty());
  EXPECT_EQ(startErr_, "dock: cannot read the preset " + dir_.path() + "etc/first/dock/config.ini (not a file)\n");
  End();
  // Ending the dock writes the settings again, and the foreign section has to survive that as
  // well, down to the blanks around its equals sign.
  EXPECT_NE(Read(dir_.file("config.ini")).find("[vendor]\nkey = kept\n"), std::string::npos);
}

// The only preset is a folder and not a file: it is reported, and the buttons are filled from the
// applications as if there were none.
TEST_F(FirstStartTest, APresetThatCannotBeReadLeavesTheApplications) {
  Write(dir_.path() + "etc/dock/config.ini/.keep", "");
  const InstalledApplication web = Installed("web.desktop", "Web");
  StartWith([&](platform::SimulatedDesktopApplications& apps) { apps.SetForType("x-scheme-handler/https", {web}); });
  EXPECT_EQ(startErr_, "dock: cannot read the preset " + dir_.path() + "etc/dock/config.ini (not a file)\n");
  EXPECT_EQ(WrittenButtons().substr(0, 16), "web.desktop|Web\n");
  End();
}

// Existence alone decides: even an empty or unreadable file counts as the user's settings. Both a
// preset and an application are on offer, and neither may be used.
TEST_F(FirstStartTest, ASettingsFileAlreadyThereIsLeftByteForByte) {
  const InstalledApplication web = Installed("web.desktop", "Web");
  Write(dir_.path() + "etc/dock/config.ini", "[button0]\nHint=preset\n");
  struct Case {
    const char* name;
    // A std::string and not a plain literal, because the broken case has a zero byte in its
    // middle.
    std::string content;
    bool readOnly;
  } cases[] = {
      {"empty", "", false},
      {"broken", std::string("\xff\xfe[butt\0on0\nCommand\n=\n[[[", 22), false},
      {"read-only", "[button0]\nHint=mine\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::chmod(dir_.file("config.ini").c_str(), 0644);
    Write(dir_.file("config.ini"), c.content);
    // Made read-only after the text is in, because Write() needs to open the file for writing.
    if (c.readOnly) ::chmod(dir_.file("config.ini").c_str(), 0444);
    StartWith([&](platform::SimulatedDesktopApplications& apps) { apps.SetForType("x-scheme-handler/https", {web}); });
    // Compared before End(), so this covers the start and the running dock but not the writing at
    // its end.
    EXPECT_EQ(Read(dir_.file("config.ini")), c.content);
    EXPECT_TRUE(desktop_->InstalledApplications().Asked().empty());
    EXPECT_EQ(startErr_, "");
    End();
  }
}

// Needs an ordinary user: root may write into the folder whatever its mode says.
TEST_F(FirstStartTest, AFolderThatCannotBeWrittenStillStarts) {
  ::mkdir(dir_.file("picture").c_str(), 0755);  // so that it stays the settings folder
  // Installed() writes below the same folder, so it has to come before the folder is closed to
  // writing. The mode is restored right after the start, and the checks and the end of the dock
  // run with a writable folder.
  const InstalledApplication web = Installed("web.desktop", "Web");
  ::chmod(dir_.path().c_str(), 0555);
  TForm1* f = StartWith([&](platform::SimulatedDesktopApplications& apps) { apps.SetForType("x-scheme-handler/https", {web}); });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(startErr_, "dock: Unable to write to " + dir_.file("config.ini") + "\n");
  // The buttons are filled in memory even though they could not be saved.
  EXPECT_EQ(f->FButtons[0].Command.str(), "web.desktop");
  EXPECT_NE(desktop_->Window(f->Handle())->Frame, std::nullopt);  // shown
  // Checked before End(), by which time the folder is writable again and a file could appear.
  EXPECT_FALSE(dir_.Exists("config.ini"));
  End();
}

}  // namespace
}  // namespace app
