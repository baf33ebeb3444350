// The dock's own section of the settings file and the role it gives the window.
#include <gtest/gtest.h>

#include <string>

#include "app/dock_settings.h"
#include "app/unit1.h"
#include "platform/runtime/ini_file.h"
#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using DockSettings = LauncherFixture;

// The strip's part of the panel (at 0, 26, 73 x 591): its opaque columns 0..18.
const platform::TRect kStrip{0, 26, 19, 617};

// The test writes no config.ini, so the value comes from the default. The reserve covers the strip
// alone: its right edge 19 is the first column past 0..18, so the rest of the 73-wide panel is not
// reserved.
TEST_F(DockSettings, TheWindowIsTheDockKeepingTheSpaceUpToTheStripByDefault) {
  TForm1* form = StartAndShow();
  const std::optional<platform::DockRole> role = desktop_->Dock(form->Handle());
  ASSERT_TRUE(role.has_value()) << "the window was never made the dock";
  EXPECT_TRUE(role->Dock);
  EXPECT_EQ(role->Reserve, kStrip);
  End();
}

TEST_F(DockSettings, ReserveSpaceReadAsWrittenAndTheRestOfTheFileKept) {
  const struct {
    const char* Name;
    const char* Value;  // nullptr: no key
    bool Reserve;
    const char* WrittenBack;
  } cases[] = {
      {"missing", nullptr, true, "1"}, {"on", "1", true, "1"},     {"off", "0", false, "0"},
      {"other number", "2", true, "1"}, {"not a number", "yes", true, "1"}, {"blank", "", true, "1"},
  };
  for (const auto& c : cases) {
    std::string dock = "[dock]\nFuture_key=kept\n";
    if (c.Value) dock += std::string("Reserve_space=") + c.Value + "\n";
    // Sections stand before and after [dock], and Future_key stands within it, so a rewrite that
    // lost a neighbour would show.
    dir_.Write("config.ini", "[button0]\nHint=first\n" + dock + "[someone-else]\nx=1\n");
    TForm1* form = StartAndShow();
    EXPECT_EQ(form->FDock.Reserve_space, c.Reserve) << c.Name;
    const std::optional<platform::DockRole> role = desktop_->Dock(form->Handle());
    ASSERT_TRUE(role.has_value()) << c.Name;
    EXPECT_TRUE(role->Dock) << c.Name;
    // With the reserve off the window is still the dock; just the rectangle is empty.
    EXPECT_EQ(role->Reserve, c.Reserve ? kStrip : platform::TRect{}) << c.Name;
    End();
    // Read after End(), once the settings are written back: "2", "yes" and a blank have become
    // "1", and "0" has stayed "0".
    const platform::TIniFile ini(dir_.path() + "/config.ini");
    EXPECT_EQ(ini.ReadString("dock", "Reserve_space", "?"), c.WrittenBack) << c.Name;
    EXPECT_EQ(ini.ReadString("dock", "Future_key", "?"), "kept") << c.Name;
    EXPECT_EQ(ini.ReadString("someone-else", "x", "?"), "1") << c.Name;
    EXPECT_EQ(ini.ReadString("button0", "Hint", "?"), "first") << c.Name;
    // The file written above has no [button5], so this value shows that the settings are written
    // out for buttons it did not mention.
    EXPECT_EQ(ini.ReadString("button5", "Raised_state", "?"), "1") << c.Name;
  }
}

}  // namespace
}  // namespace app
