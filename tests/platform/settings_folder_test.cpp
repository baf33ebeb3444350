// The settings-folder rule: the executable's folder when it holds the settings or may be
// written, otherwise the user's configuration folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// The table crosses what the executable's folder allows and holds with the two environment values,
// where an empty string stands for an unset one. The folders xdg and home are never created: the
// choice only names a folder and does not need it to exist. With neither value known, even a
// read-only executable folder is the answer.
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
    // A fresh folder for each case keeps the settings file or picture folder of an earlier case
    // from deciding this one.
    std::filesystem::remove_all(exe);
    std::filesystem::create_directory(exe);
    // The content goes in before the mode is set, because an ordinary user cannot create anything
    // in a folder with mode 0555.
    if (c.content == ConfigFile) root.Write("bin/config.ini", "[button0]\n");
    if (c.content == PictureFolder) std::filesystem::create_directory(exe + "picture");
    ASSERT_EQ(::chmod(exe.c_str(), c.writable ? 0755 : 0555), 0);
    EXPECT_EQ(ChooseSettingsFolder({exe, c.xdgConfigHome, c.home}), c.expected);
    // The write mark comes back so that the next round, or the clean-up of the temporary folder,
    // can delete what is inside.
    ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  }
  // An executable folder that is gone cannot be written either.
  EXPECT_EQ(ChooseSettingsFolder({root.file("missing/"), xdg, home}), xdg + "/dock/");
}

// The executable's folder is the user's own or it is not taken: root may write anywhere,
// and a copy in /usr/bin run once by root must not become every user's settings folder.
TEST(SettingsFolderTest, AnExecutableFolderOfTheSystemOrOfAnotherUserIsNotTaken) {
  TempFolder root;
  const std::string exe = root.file("bin/");
  const std::string xdg = root.file("xdg");
  const std::string home = root.file("home");
  // A signed type wider than uid_t leaves room for -1 as "not given" in the table and for me + 1
  // as another user.
  const long long me = ::geteuid();
  constexpr uid_t kOther = 65534;
  const bool asRoot = me == 0;  // only root can give files away
  enum Content { Empty, ConfigFile };
  const struct {
    const char* name;
    bool needsRoot;
    mode_t mode;
    Content content;
    long long folderOwner;  // -1: the running user
    long long configOwner;
    // This is the user the rule is told about, not the one the test runs as. Passing me + 1 turns
    // the test's own folder into somebody else's without needing root; only the cases that really
    // change an owner need it.
    long long runningUid;
    std::string expected;
  } cases[] = {
      {"writable only because the user is root", true, 0755, Empty, kOther, -1, 0, xdg + "/dock/"},
      {"owned by another user, writable by all", false, 0777, Empty, -1, -1, me + 1, xdg + "/dock/"},
      {"owned by another user, with its config.ini", false, 0555, ConfigFile, -1, -1, me + 1, xdg + "/dock/"},
      {"own read-only folder, config.ini of another user", true, 0555, ConfigFile, -1, kOther, me, xdg + "/dock/"},
      {"own read-only folder, own config.ini", false, 0555, ConfigFile, -1, -1, me, exe},
      {"own writable folder", false, 0755, Empty, -1, -1, me, exe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !asRoot) continue;
    std::filesystem::remove_all(exe);
    std::filesystem::create_directory(exe);
    if (c.content == ConfigFile) root.Write("bin/config.ini", "[button0]\n");
    // The group argument of -1 leaves the group as it is. Both owners are changed only where the
    // table gives a uid, so -1 keeps the user who created the item.
    if (c.configOwner >= 0) {
      ASSERT_EQ(::chown((exe + "config.ini").c_str(), static_cast<uid_t>(c.configOwner), -1), 0);
    }
    if (c.folderOwner >= 0) {
      ASSERT_EQ(::chown(exe.c_str(), static_cast<uid_t>(c.folderOwner), -1), 0);
    }
    ASSERT_EQ(::chmod(exe.c_str(), c.mode), 0);
    EXPECT_EQ(ChooseSettingsFolder({exe, xdg, home, c.runningUid}), c.expected);
    ASSERT_EQ(::chmod(exe.c_str(), 0755), 0);
  }
  // The system's folders, whoever owns and may write them, also with a settings file there.
  for (const std::string folder : {"/usr/bin/", "/usr/local/bin/", "/bin/", "/sbin/", "/opt/", "/snap/dock/"}) {
    SCOPED_TRACE(folder);
    struct stat st{};
    // The folder's real owner is passed as the running user, so for a folder that exists ownership
    // cannot be the reason it is turned down. Where the folder is absent, the test's own uid
    // stands in.
    const long long owner = ::stat(folder.c_str(), &st) == 0 ? st.st_uid : me;
    EXPECT_EQ(ChooseSettingsFolder({folder, xdg, home, owner}), xdg + "/dock/");
  }
}

TEST(SettingsFolderTest, TheRunningProgramsPlacesComeFromItsFolderAndEnvironment) {
  TempFolder root;
  // Without the write mark and without settings inside, the folder is not taken, so the two
  // lookups below must get their answer from the environment.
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
  // The override is still the same and only the mode has changed, so the folder must be chosen
  // anew on each call and not remembered from the first.
  EXPECT_EQ(SettingsFolder(), root.path()) << "a folder the user may write";
  // The override belongs to the whole process, so it is replaced before the temporary folder it
  // names goes away.
  OverrideExeFolder("");
}

TEST(SettingsFolderTest, WritableMeansTheOwnersWriteMarkAndAccess) {
  TempFolder root;
  std::filesystem::create_directory(root.file("open"));
  std::filesystem::create_directory(root.file("closed"));
  // Access alone would grant root a folder with mode 0555. Asking for the owner's write mark as
  // well gives the same answer whoever runs the test.
  ASSERT_EQ(::chmod(root.file("closed").c_str(), 0555), 0);
  root.Write("file", "x");
  EXPECT_TRUE(IsWritableFolder(root.file("open")));
  EXPECT_TRUE(IsWritableFolder(root.file("open/")));
  EXPECT_FALSE(IsWritableFolder(root.file("closed")));
  // A regular file is refused although its owner may write it, so being a folder is part of the
  // condition.
  EXPECT_FALSE(IsWritableFolder(root.file("file")));
  EXPECT_FALSE(IsWritableFolder(root.file("missing")));
}

TEST(SettingsFolderTest, PreparingMakesTheFolderWithItsParentsAndPictureFolder) {
  TempFolder root;
  // None of the parents exist yet, so one call has to make the whole chain and then picture/
  // inside it.
  const std::string folder = root.file("a/b/.config/dock/");
  EXPECT_TRUE(PrepareSettingsFolder(folder));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "picture"));
  EXPECT_TRUE(PrepareSettingsFolder(folder)) << "a second time: already there";
  // A file where a folder should be.
  root.Write("blocker", "x");
  // A path that runs through a regular file must fail and leave that file in place, which the last
  // check confirms; an empty path fails too.
  EXPECT_FALSE(PrepareSettingsFolder(root.file("blocker/dock/")));
  EXPECT_FALSE(PrepareSettingsFolder(""));
  EXPECT_TRUE(std::filesystem::is_regular_file(root.file("blocker")));
}

}  // namespace
