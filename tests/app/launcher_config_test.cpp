// The launcher's six button records and its settings file beside the executable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "app/unit1.h"
#include "tests/app/launcher_fixture.h"
#include "imaging/custom_log.h"
#include "platform/components/application.h"
#include "platform/desktop/simulated_desktop.h"
#include "platform/runtime/sysutils.h"
#include "tests/support/environment_variable.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

using platform::SimulatedDesktop;
using platform::TApplication;
using testing_support::TempFolder;

// The section as the launcher writes it for a button nobody has changed. The factors are floats
// printed with 15 significant digits, so 0.7f appears as 0.699999988079071 and 0.8f as
// 0.800000011920929, while 1.0f is simply 1. The keys stand in the order they are written, which
// matters because the text is compared as a whole.
std::string DefaultSection(int i) {
  return "[button" + std::to_string(i) +
         "]\n"
         "Normal_state=0.699999988079071\n"
         "Elevated_state=0.800000011920929\n"
         "Raised_state=1\n"
         "Effect_count_step=20\n"
         "Interpolation_Style=8\n"
         "Picture=\n"
         "Command=\n"
         "Hint=\n";
}

using Launcher = LauncherFixture;

// Runs one start and one end in an empty folder. The expected file is compared in full, so an
// additional key, another order or a missing blank line between sections fails here.
TEST_F(Launcher, FirstStartGivesDefaultsAndEndingWritesAllSixSectionsAndTheDocksOwn) {
  TForm1* form = Start();
  EXPECT_EQ(form->Name(), "Form1");
  for (const TButtonSettings& b : form->FButtons) {
    EXPECT_EQ(b.Normal_state, 0.7f);
    EXPECT_EQ(b.Elevated_state, 0.8f);
    EXPECT_EQ(b.Raised_state, 1.0f);
    EXPECT_EQ(b.Effect_count_step, 20);
    EXPECT_EQ(b.Interpolation_Style, 8);
    EXPECT_TRUE(b.Picture.empty() && b.Command.empty() && b.Hint.empty());
  }
  EXPECT_EQ(form->FNeighbour1, nullptr);
  EXPECT_EQ(form->FNeighbour2, nullptr);
  End();
  std::string expected;
  // A blank line separates sections, so the extra newline comes before each section but the first.
  for (int i = 0; i < ButtonCount; ++i) expected += (i ? "\n" : "") + DefaultSection(i);
  expected += "\n[dock]\nReserve_space=1\nKeys=1\n";
  EXPECT_EQ(dir_.Read("config.ini"), expected);
  EXPECT_TRUE(reports_.empty());
}

// Reading falls back to the default only where the text is no number: "abc" gives 0.7 or 20, while
// 0x1E is read as hexadecimal 30 and odd values such as -1.5 or 300 are kept without being forced
// into a range. Only the 300-character command is changed, cut to 255.
TEST_F(Launcher, ValuesAreReadAsTheyStandAndWrittenBackUnchanged) {
  const std::string longText(300, 'c');
  dir_.Write("config.ini",
             "; kept by hand\n"
             "[button0]\n"
             "Normal_state=abc\n"
             "Effect_count_step=0x1E\n"
             "Interpolation_Style=12\n"
             "MyOwnKey=mine\n"
             "[button1]\n"
             "Normal_state=0\n"
             "Elevated_state=-1.5\n"
             "Raised_state=1.20000004768372\n"
             "Effect_count_step=300\n"
             "Command=" + longText + "\n"
             "Hint=h\n"
             "[button2]\n"
             "Effect_count_step=abc\n"
             "[extra]\n"
             "x=1\n");
  TForm1* form = Start();
  const auto& b = form->FButtons;
  EXPECT_EQ(b[0].Normal_state, 0.7f);
  EXPECT_EQ(b[0].Effect_count_step, 30);
  EXPECT_EQ(b[0].Interpolation_Style, 12);
  EXPECT_EQ(b[1].Normal_state, 0.0f);
  EXPECT_EQ(b[1].Elevated_state, -1.5f);
  EXPECT_EQ(b[1].Raised_state, 1.2f);
  EXPECT_EQ(b[1].Effect_count_step, 300);
  EXPECT_EQ(b[1].Command.str(), longText.substr(0, 255));
  EXPECT_EQ(b[1].Hint.str(), "h");
  EXPECT_EQ(b[2].Effect_count_step, 20);
  End();

  // rfind with position 0 can match only at the start, so a result of 0 means the file begins with
  // this text. The comment line and the unknown key survive in place, and the two rewritten values
  // show what was understood: the default for abc, decimal 30 for 0x1E.
  const std::string text = dir_.Read("config.ini");
  EXPECT_EQ(text.rfind("; kept by hand\n[button0]\nNormal_state=0.699999988079071\nEffect_count_step=30\n"
                       "Interpolation_Style=12\nMyOwnKey=mine\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("Normal_state=0\nElevated_state=-1.5\nRaised_state=1.20000004768372\nEffect_count_step=300\n"),
            std::string::npos);
  EXPECT_NE(text.find("Command=" + longText.substr(0, 255) + "\n"), std::string::npos);
  EXPECT_NE(text.find("[extra]\nx=1\n"), std::string::npos);
  // The file had no section for this button, so ending the program has added it.
  EXPECT_NE(text.find("[button5]\n"), std::string::npos);
}

// The factors go through text and back between two starts in the same folder. Exact equality is
// fair because nine significant digits identify any float and the file carries up to 15. End
// destroys the first form, so the second half reads through the new pointer only.
TEST_F(Launcher, FactorsWrittenByTheLauncherReadBackExactly) {
  TForm1* form = Start();
  const float factors[] = {1.2f, 0.011f, 3.3333333f, 1e-5f, 123456.7f, 0.75f};
  for (int i = 0; i < ButtonCount; ++i) form->FButtons[static_cast<size_t>(i)].Normal_state = factors[i];
  End();
  TForm1* again = Start();
  for (int i = 0; i < ButtonCount; ++i) EXPECT_EQ(again->FButtons[static_cast<size_t>(i)].Normal_state, factors[i]);
}

TEST_F(Launcher, AnUnwritableSettingsFileIsReportedAndTheProgramStillEnds) {
  // "Close" from the menu shows the standard error report; when the session ends the
  // program nobody may be there to dismiss it, so the message goes to standard error and
  // to the error log instead.
  for (const bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "Close from the menu" : "session ends");
    TempFolder dir;
    // Replaces the folder set in SetUp, so each pass has its own path and therefore its own
    // message; TearDown clears the override.
    platform::OverrideExeFolder(dir.path());
    ::mkdir(dir.file("config.ini").c_str(), 0755);
    // A folder now stands where the settings file belongs, so opening it for writing fails
    // whatever the permissions are.
    const std::string message = "Unable to write to " + dir.file("config.ini");
    Start();
    End(fromMenu);
    if (fromMenu) {
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_EQ(reports_[0].Text, message);
      EXPECT_EQ(stderr_, "");
      // The log keeps its last message between passes, but the path in this message is new, so
      // equality could only come from this ending.
      EXPECT_NE(imaging::CustomLog().LastMessage(), message);
    } else {
      EXPECT_TRUE(reports_.empty());
      EXPECT_EQ(stderr_, "dock: " + message + "\n");
      EXPECT_EQ(imaging::CustomLog().LastMessage(), message);
      ASSERT_FALSE(imaging::CustomLog().Lines().empty());
      // A log line carries a prefix up to its first tab; only the text after it is compared.
      EXPECT_EQ(imaging::CustomLog().Lines().back().substr(imaging::CustomLog().Lines().back().find('\t') + 1), message);
    }
  }
}

// An installed copy: the executable's folder is read-only and holds no settings.
TEST_F(Launcher, AnInstalledCopyKeepsItsSettingsInTheUsersFolder) {
  TempFolder home;
  testing_support::EnvironmentVariable xdg("XDG_CONFIG_HOME", home.file("conf"));
  // Without write permission on the executable's folder, the settings move to the dock folder
  // below XDG_CONFIG_HOME. Neither conf nor dock exists yet, so the first start has to make the
  // whole chain.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  const std::string folder = home.file("conf/dock/");
  EXPECT_EQ(TForm1::ConfigFileName(), folder + "config.ini");
  EXPECT_EQ(TForm1::PictureFolder(), folder + "picture/");

  Start()->FButtons[1].Hint = "mine";
  struct stat st{};
  EXPECT_EQ(::stat((folder + "picture").c_str(), &st), 0) << "made on the first start";
  End(true);
  EXPECT_TRUE(reports_.empty());
  EXPECT_NE(home.Read("conf/dock/config.ini").find("[button1]\nNormal_state=0.699999988079071\n"), std::string::npos);
  EXPECT_FALSE(dir_.Exists("config.ini"));
  EXPECT_FALSE(dir_.Exists("picture"));
  EXPECT_EQ(Start()->FButtons[1].Hint.str(), "mine") << "read back from the user's folder";
  End();
}

// The configuration home is a regular file, so no folder can be made below it. The failure at the
// start stays silent and the defaults apply; only the failed write at the end is reported, which
// is why exactly one report is expected.
TEST_F(Launcher, AUsersFolderThatCannotBeMadeIsReportedOnceAndTheDockRuns) {
  TempFolder home;
  home.Write("blocker", "a file where the configuration home should be");
  testing_support::EnvironmentVariable xdg("XDG_CONFIG_HOME", home.file("blocker"));
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  TForm1* form = StartAndShow();
  EXPECT_TRUE(desktop_->ErrorReports().empty()) << "nothing to say before the settings are written";
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->FButtons[0].Effect_count_step, 20) << "the defaults";
  End(true);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Text, "Unable to write to " + home.file("blocker/dock/config.ini"));
}

// End is not called here: losing the display alone must destroy the form and write the file. The
// application object still exists afterwards, so its state can be checked before TearDown releases
// it.
TEST_F(Launcher, LosingTheDisplayStillWritesTheSettings) {
  Start()->FButtons[2].Hint = "kept";
  desktop_->TriggerDisplayLost();
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(app_->MainForm(), nullptr);
  EXPECT_NE(dir_.Read("config.ini").find("[button2]\nNormal_state=0.699999988079071\nElevated_state=0.800000011920929\n"
                                        "Raised_state=1\nEffect_count_step=20\nInterpolation_Style=8\nPicture=\n"
                                        "Command=\nHint=kept\n"),
            std::string::npos);
}

// The limit counts bytes, not letters: 254 letters and a two-byte character make 256 bytes, and
// cutting at 255 would leave half a character, so 254 remain.
TEST(ButtonSettings, TextsAreCutTo255CharactersAndCopiedWhole) {
  TButtonSettings a;
  a.Command = std::string(256, 'x');
  EXPECT_EQ(a.Command.size(), 255u);
  // A cut inside a two-byte character drops the whole character.
  a.Hint = std::string(254, 'y') + "\xC3\xA9";
  EXPECT_EQ(a.Hint.str(), std::string(254, 'y'));
  TButtonSettings b = a;
  a.Command = "other";
  EXPECT_EQ(b.Command.size(), 255u);
  // Holds only while the texts lie inside the record itself; a std::string member would stop this
  // from compiling.
  static_assert(std::is_trivially_copyable_v<TButtonSettings>);
}

}  // namespace
}  // namespace app
