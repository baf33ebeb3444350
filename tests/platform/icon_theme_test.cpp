/*
 * Checks icon lookup by path alone: a tree of themes is written to a temporary folder, with
 * one-letter files in place of pictures, and FindIconFile must name the right one. IconThemeTree
 * supplies both the files and the search places that point at them, and tests add or rewrite
 * themes in it. The lookup keeps a theme between calls, so the steps of the caching test depend on
 * their order. The last tests cover the default folders, taken from the environment, and the
 * choice of theme name.
 */
#include "platform/runtime/icon_theme.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/windows/icon_theme_name.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::TempFolder;

// A small desktop: themes in two icon folders (the home one first), loose icons, pixmaps.
class IconThemeTree {
 public:
  IconThemeTree() {
    places.IconFolders = {dir.path() + "home/.icons", dir.path() + "data/icons"};
    places.PixmapFolders = {dir.path() + "pixmaps"};
    // home/.icons/Mine gets files but no index.theme, so this index also describes the folders
    // there. The ranges matter to the table below: scalable serves 32 to 512, and the threshold
    // folder 28 to 36 (32 minus and plus 4).
    Index("data/icons/Mine",
          "[Icon Theme]\nName=Mine\nInherits=Parent\n"
          "Directories=16x16/apps,48x48/apps,scalable/apps,256x256/apps,32x32/apps\n"
          "ScaledDirectories=48x48@2/apps\n"
          "[16x16/apps]\nSize=16\nType=Fixed\n"
          "[48x48/apps]\nSize=48\nType=Fixed\n"
          "[48x48@2/apps]\nSize=48\nScale=2\nType=Fixed\n"
          "[scalable/apps]\nSize=48\nType=Scalable\nMinSize=32\nMaxSize=512\n"
          "[256x256/apps]\nSize=256\nType=Fixed\n"
          "[32x32/apps]\nSize=32\nType=Threshold\nThreshold=4\n");
    // Mine and Parent inherit each other; a lookup that finds nothing has to leave this circle.
    Index("data/icons/Parent", "[Icon Theme]\nInherits=Mine\nDirectories=64x64/apps\n[64x64/apps]\nSize=64\n");
    // Neither Mine nor Parent inherits hicolor, so a hit in it shows that it is searched without
    // being named.
    Index("data/icons/hicolor", "[Icon Theme]\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\nType=Fixed\n");
    // The file under dir.png makes a folder that bears an icon's name. The icon "both" exists in
    // Mine, hicolor and pixmaps, so the file chosen shows which place is searched first.
    for (const char* f : {"data/icons/Mine/48x48/apps/both.png", "data/icons/Mine/scalable/apps/both.svg",
                          "data/icons/Mine/16x16/apps/sizes.png", "data/icons/Mine/48x48/apps/sizes.png",
                          "data/icons/Mine/256x256/apps/sizes.png", "data/icons/Mine/16x16/apps/small.png",
                          "data/icons/Mine/32x32/apps/small.png", "data/icons/Mine/48x48/apps/retina.png",
                          "data/icons/Mine/48x48@2/apps/retina.png", "data/icons/Parent/64x64/apps/parent.png",
                          "data/icons/hicolor/32x32/apps/fallback.png", "data/icons/hicolor/32x32/apps/both.png",
                          "home/.icons/Mine/48x48/apps/home.png", "home/.icons/loose.svg", "pixmaps/pixmap.png",
                          "pixmaps/both.png", "data/icons/Mine/48x48/apps/dir.png/x"})
      Touch(f);
  }
  void Index(const std::string& theme, const std::string& text) {
    std::filesystem::create_directories(dir.path() + theme);
    std::ofstream(dir.path() + theme + "/index.theme") << text;
  }
  void Touch(const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(dir.path() + file).parent_path());
    std::ofstream(dir.path() + file) << "x";
  }
  TempFolder dir;
  IconSearchPlaces places;
};

TEST(IconTheme, FindsTheBestFileInTheThemeItsParentsHicolorAndLooseFolders) {
  const IconThemeTree tree;
  struct Case {
    const char* name;
    const char* icon;
    // Counts real pixels: a folder of Size=48 and Scale=2 is an exact match for 96. For "sizes" at
    // 100 the choice is between 16, 48 and 256; 48 is only 52 away and 256 is 156 away, yet the
    // larger one is expected.
    int pixels;
    const char* theme;
    const char* expected;  // relative to the tree; "" for none
  } cases[] = {
      {"a scalable SVG holds the size", "both", 100, "Mine", "data/icons/Mine/scalable/apps/both.svg"},
      {"the SVG before a PNG of the exact size", "both", 48, "Mine", "data/icons/Mine/scalable/apps/both.svg"},
      {"exact fixed size", "sizes", 48, "Mine", "data/icons/Mine/48x48/apps/sizes.png"},
      {"the nearest larger size, not a nearer smaller one", "sizes", 100, "Mine", "data/icons/Mine/256x256/apps/sizes.png"},
      {"the largest smaller size when none is larger", "small", 100, "Mine", "data/icons/Mine/32x32/apps/small.png"},
      {"within a threshold", "small", 35, "Mine", "data/icons/Mine/32x32/apps/small.png"},
      {"a folder of scale 2 serves twice its size", "retina", 96, "Mine", "data/icons/Mine/48x48@2/apps/retina.png"},
      {"and the scale-1 one its own", "retina", 48, "Mine", "data/icons/Mine/48x48/apps/retina.png"},
      {"inherited theme", "parent", 100, "Mine", "data/icons/Parent/64x64/apps/parent.png"},
      {"hicolor after the theme and its parents", "fallback", 100, "Mine", "data/icons/hicolor/32x32/apps/fallback.png"},
      {"the theme before hicolor and pixmaps", "both", 32, "Mine", "data/icons/Mine/scalable/apps/both.svg"},
      {"no theme name: hicolor", "both", 100, "", "data/icons/hicolor/32x32/apps/both.png"},
      {"an unknown theme: hicolor", "fallback", 100, "Nowhere", "data/icons/hicolor/32x32/apps/fallback.png"},
      {"the theme's files in ~/.icons", "home", 48, "Mine", "home/.icons/Mine/48x48/apps/home.png"},
      {"a loose icon in an icon folder", "loose", 100, "Mine", "home/.icons/loose.svg"},
      {"pixmaps last", "pixmap", 100, "Mine", "pixmaps/pixmap.png"},
      {"missing everywhere (and no endless inheritance)", "missing", 100, "Mine", ""},
      {"a folder is no icon", "dir", 48, "Mine", ""},
      {"a name with a slash", "apps/both", 48, "Mine", ""},
      {"a name leading out", "../Mine/48x48/apps/both", 48, "hicolor", ""},
      {"two dots", "..", 48, "Mine", ""},
      {"empty", "", 48, "Mine", ""},
      {"a theme name with a slash", "fallback", 100, "../icons/Mine", "data/icons/hicolor/32x32/apps/fallback.png"},
  };
  for (const Case& c : cases) {
    const auto found = FindIconFile(c.icon, c.pixels, c.theme, tree.places);
    const std::string expected = *c.expected ? tree.dir.path() + c.expected : "";
    EXPECT_EQ(found.value_or(""), expected) << c.name;
  }
}

// A theme anyone can put in ~/.icons names its own folders: none may lead out of it.
TEST(IconTheme, FolderNamesThatLeadOutOfTheThemeAreIgnored) {
  IconThemeTree tree;
  const std::string abs = tree.dir.path() + "abs";
  // From home/.icons/Evil the first name climbs to the tree's root and its outside folder; the
  // second climbs out and comes back into the theme, and is ignored all the same; the third is
  // absolute. Each has Size=48, so the size cannot be why a folder is passed over.
  tree.Index("home/.icons/Evil", "[Icon Theme]\nDirectories=../../../outside,../../.icons/Evil/up," + abs +
                                     ",apps\n[../../../outside]\nSize=48\n[../../.icons/Evil/up]\nSize=48\n[" + abs +
                                     "]\nSize=48\n[apps]\nSize=48\n");
  // The files do exist where those names lead, so an empty result comes from the name being
  // ignored.
  for (const char* f : {"outside/secret.png", "home/.icons/Evil/up/up.png", "abs/absolute.png", "home/.icons/Evil/apps/own.png"})
    tree.Touch(f);
  for (const char* icon : {"secret", "up", "absolute"}) {
    SCOPED_TRACE(icon);
    EXPECT_EQ(FindIconFile(icon, 48, "Evil", tree.places), std::nullopt);
  }
  EXPECT_EQ(FindIconFile("own", 48, "Evil", tree.places), tree.dir.path() + "home/.icons/Evil/apps/own.png");
}

// A theme is read once and kept while the same theme is asked for; an index.theme too
// large, or folders past the first 2000, are not looked at.
TEST(IconTheme, ThemesAreReadOnceAndBounded) {
  IconThemeTree tree;
  // Drops what earlier tests left, so that the next line reads this tree's index.
  ForgetIconThemes();
  ASSERT_TRUE(FindIconFile("sizes", 48, "Mine", tree.places));
  // The picture stays on disk; only the index stops listing its folder. The old answer can
  // therefore come only from the kept theme.
  tree.Index("data/icons/Mine", "[Icon Theme]\nDirectories=\n");
  EXPECT_EQ(FindIconFile("sizes", 48, "Mine", tree.places), tree.dir.path() + "data/icons/Mine/48x48/apps/sizes.png")
      << "the theme was read again";
  // Another theme asked for (the desktop's theme changed): the next lookup reads it anew.
  FindIconFile("sizes", 48, "hicolor", tree.places);
  EXPECT_EQ(FindIconFile("sizes", 48, "Mine", tree.places), std::nullopt);

  // The filler is one comment line of 524288 bytes, so the index would be valid if it were read,
  // and 48/fallback.png would win over hicolor's.
  tree.Index("data/icons/Big", "[Icon Theme]\nDirectories=48\n[48]\nSize=48\n" + std::string(512 << 10, '#') + "\n");
  tree.Touch("data/icons/Big/48/fallback.png");
  EXPECT_EQ(FindIconFile("fallback", 48, "Big", tree.places), tree.dir.path() + "data/icons/hicolor/32x32/apps/fallback.png");

  std::string many = "[Icon Theme]\nDirectories=";
  // d10 is the 11th folder and d2400 the 2401st. The whole index is about 39 KB, far below the
  // size refused above, so only the number of folders can hide late.png.
  for (int i = 0; i < 2500; ++i) many += "d" + std::to_string(i) + ",";
  many += "\n";
  for (int i = 0; i < 2500; ++i) many += "[d" + std::to_string(i) + "]\nSize=48\n";
  tree.Index("data/icons/Many", many);
  tree.Touch("data/icons/Many/d10/early.png");
  tree.Touch("data/icons/Many/d2400/late.png");
  EXPECT_EQ(FindIconFile("early", 48, "Many", tree.places), tree.dir.path() + "data/icons/Many/d10/early.png");
  EXPECT_EQ(FindIconFile("late", 48, "Many", tree.places), std::nullopt);
}

TEST(IconTheme, DefaultPlacesFollowTheUsersFolders) {
  const char* home = getenv("HOME");
  const char* dataHome = getenv("XDG_DATA_HOME");
  const char* dataDirs = getenv("XDG_DATA_DIRS");
  // Copied before the first setenv, which may invalidate what getenv returned; the old pointers
  // serve afterwards only to tell whether a variable was set.
  const std::string savedHome = home ? home : "", savedDataHome = dataHome ? dataHome : "",
                    savedDirs = dataDirs ? dataDirs : "";
  setenv("HOME", "/h", 1);
  setenv("XDG_DATA_HOME", "/d", 1);
  // The relative entry is dropped, and /icons is added to the others as they stand, hence
  // /b//icons.
  setenv("XDG_DATA_DIRS", "/a:relative:/b/", 1);
  const IconSearchPlaces places = DefaultIconSearchPlaces();
  EXPECT_EQ(places.IconFolders, (std::vector<std::string>{"/h/.icons", "/d/icons", "/a/icons", "/b//icons"}));
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  EXPECT_EQ(DefaultIconSearchPlaces().IconFolders,
            (std::vector<std::string>{"/h/.icons", "/h/.local/share/icons", "/usr/local/share/icons", "/usr/share/icons"}));
  EXPECT_EQ(places.PixmapFolders, (std::vector<std::string>{"/usr/share/pixmaps"}));
  // The environment belongs to the whole process, so later tests would see these values. A
  // variable that was unset is unset again, not set to empty text.
  auto put = [](const char* n, const std::string& v, const char* was) { was ? setenv(n, v.c_str(), 1) : unsetenv(n); };
  put("HOME", savedHome, home);
  put("XDG_DATA_HOME", savedDataHome, dataHome);
  put("XDG_DATA_DIRS", savedDirs, dataDirs);
}

// The settings daemon decides; without one the toolkit's choice, unless that is only its own
// fallback: then the theme the desktop's applications draw with.
TEST(IconThemeChoice, SettingsThenToolkitThenTheDesktopsDefault) {
  // hicolor is taken when the settings name it, but replaced by Adwaita when only the toolkit
  // does.
  const struct {
    const char* settings;
    const char* toolkit;
    const char* chosen;
  } cases[] = {
      {"Papirus", "breeze", "Papirus"}, {"hicolor", "breeze", "hicolor"}, {"", "breeze", "breeze"},
      {"", "hicolor", "Adwaita"},       {"", "", "Adwaita"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseIconTheme(c.settings, c.toolkit), c.chosen) << c.settings << " / " << c.toolkit;
}

}  // namespace
}  // namespace platform
