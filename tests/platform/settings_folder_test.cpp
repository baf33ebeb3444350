// The settings-folder rule: the executable's folder when it holds the settings or may be
// written, otherwise the user's configuration folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime/settings_folder.h"
#include "platform/runtime/sysutils.h"
#include "tests/support/environment_variable.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using testing_support::EnvironmentVariable;
using testing_support::TempFolder;

TEST(SettingsFolderTest, ExecutableFolderOrTheUsersConfigurationFolder) {
  TempFolder root;
  const std::string exe = root.file("bin/");
  std::filesystem::create_directory(exe);
  const std::string xdg = root.file("xdg");
  const std::string home = root.file("home");
  enum Content { Empty, ConfigFile, PictureFolder };
  const struct {
    const char* name;
    bool writable;
    Content content;
    std::string xdgConfigHome;
    std::string home;
    std::string expected;
  } cases[] = {
      {"writable, empty", true, Empty, xdg, home, exe},
      {"writable, with config.ini", true, ConfigFile, xdg, home, exe},
      {"read-only, XDG_CONFIG_HOME set", false, Empty, xdg, home, xdg + "/dock/"},
      {"read-only, XDG_CONFIG_HOME with a trailing slash", false, Empty, xdg + "/", home, xdg + "/dock/"},
      {"read-only, XDG_CONFIG_HOME unset", false, Empty, "", home, home + "/.config/dock/"},
      {"read-only, XDG_CONFIG_HOME relative (ignored)", false, Empty, "relative/conf", home, home + "/.config/dock/"},
      {"read-only, holding config.ini", false, ConfigFile, xdg, home, exe},
      {"read-only, holding picture/", false, PictureFolder, xdg, home, exe},
      {"read-only, neither home known", false, Empty, "", "", exe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(exe);
    std::filesystem::create_directory(exe);
    if (c.content == ConfigFile) root.Write("bin/config.ini", "[button0]\n");
    if (c.content == PictureFolder) std::filesystem::create_directory(exe + "picture");
    ASSERT_EQ(::chmod(exe.c_str(), c.writable ? 0755 : 0555), 0);
    EXPECT_EQ(ChooseSettingsFolder({exe, c.xdgConfigHome, c.home}), c.expected);
    ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  }
  // An executable folder that is gone cannot be written either.
  EXPECT_EQ(ChooseSettingsFolder({root.file("missing/"), xdg, home}), xdg + "/dock/");
}

TEST(SettingsFolderTest, TheRunningProgramsPlacesComeFromItsFolderAndEnvironment) {
  TempFolder root;
  ASSERT_EQ(::chmod(root.path().c_str(), 0555), 0);
  OverrideExeFolder(root.path());
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", "/somewhere/config");
    EnvironmentVariable home("HOME", "/home/someone");
    EXPECT_EQ(SettingsFolder(), "/somewhere/config/dock/");
  }
  {
    EnvironmentVariable xdg("XDG_CONFIG_HOME", std::nullopt);
    EnvironmentVariable home("HOME", "/home/someone");
    EXPECT_EQ(SettingsFolder(), "/home/someone/.config/dock/");
  }
  ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
  EXPECT_EQ(SettingsFolder(), root.path()) << "a folder the user may write";
  OverrideExeFolder("");
}

TEST(SettingsFolderTest, WritableMeansTheOwnersWriteMarkAndAccess) {
  TempFolder root;
  std::filesystem::create_directory(root.file("open"));
  std::filesystem::create_directory(root.file("closed"));
  ASSERT_EQ(::chmod(root.file("closed").c_str(), 0555), 0);
  root.Write("file", "x");
  EXPECT_TRUE(IsWritableFolder(root.file("open")));
  EXPECT_TRUE(IsWritableFolder(root.file("open/")));
  EXPECT_FALSE(IsWritableFolder(root.file("closed")));
  EXPECT_FALSE(IsWritableFolder(root.file("file")));
  EXPECT_FALSE(IsWritableFolder(root.file("missing")));
}

TEST(SettingsFolderTest, PreparingMakesTheFolderWithItsParentsAndPictureFolder) {
  TempFolder root;
  const std::string folder = root.file("a/b/.config/dock/");
  EXPECT_TRUE(PrepareSettingsFolder(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "picture"));
  EXPECT_TRUE(PrepareSettingsFolder(folder)) << "a second time: already there";
  // A file where a folder should be.
  root.Write("blocker", "x");
  EXPECT_FALSE(PrepareSettingsFolder(root.file("blocker/dock/")));
  EXPECT_FALSE(PrepareSettingsFolder(""));
  EXPECT_TRUE(std::filesystem::is_regular_file(root.file("blocker")));
}

}  // namespace
