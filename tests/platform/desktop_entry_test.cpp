/*
 * Checks how the text of a desktop entry becomes a type, a name and an icon, and which input gives
 * no result at all. ParseDesktopEntry works on text in memory and picks the name by a locale
 * string; ReadDesktopEntry takes a path and is expected to give the same answer for the same text.
 * Both are fed the sample kEntry, while malformed text and unreadable paths must give an empty
 * result.
 */
#include "platform/runtime/desktop_entry.h"

#include <gtest/gtest.h>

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
  const auto escaped = ParseDesktopEntry("[Desktop Entry]\r\nType=Link\r\nName=A\\sB\\\\C\\;\r\nIcon=/p/i.png\r\n", "");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->Type, "Link");
  EXPECT_EQ(escaped->Name, "A B\\C\\;");
  EXPECT_EQ(escaped->Icon, "/p/i.png");
  // Keys of another group before the entry's group are not its own.
  const auto later = ParseDesktopEntry("[Other]\nIcon=x\nName=y\n[Desktop Entry]\nType=Application\n", "");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->Icon, "");
  EXPECT_EQ(later->Name, "");
  // Without the group header there is no entry, and with the header a Type is still required; a
  // missing Name or Icon, as above, just reads as empty.
  EXPECT_FALSE(ParseDesktopEntry("Type=Application\nName=x\n", ""));
  EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nName=x\n", ""));
  EXPECT_FALSE(ParseDesktopEntry("", ""));

  const testing_support::TempFolder dir;
  dir.Write("a.desktop", kEntry);
  ASSERT_TRUE(ReadDesktopEntry(dir.file("a.desktop"), "de_DE"));
  EXPECT_EQ(ReadDesktopEntry(dir.file("a.desktop"), "de_DE")->Name, "Dateien");
  EXPECT_FALSE(ReadDesktopEntry(dir.file("missing.desktop"), ""));
  EXPECT_FALSE(ReadDesktopEntry(dir.path(), ""));  // a folder
  // The 2 << 20 (2097152) '#' characters form a single comment line, so the entry is complete and
  // its size is what makes the read fail.
  dir.Write("big.desktop", "[Desktop Entry]\nType=Application\n" + std::string(2 << 20, '#'));
  EXPECT_FALSE(ReadDesktopEntry(dir.file("big.desktop"), ""));
}

}  // namespace
}  // namespace platform
