#include "platform/runtime/ini_file.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/runtime/errors.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::TempFolder;

struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;  // "<def>" when the default comes back
};

TEST(IniFileRead, PrivateProfileRules) {
  const ReadCase cases[] = {
      {"plain", "[s]\nk=v\n", "s", "k", "v"},
      {"names without case", "[Button0]\nNORMAL_state=0.5\n", "button0", "Normal_State", "0.5"},
      {"blanks around names and values", "  [ s ]  \n  k  =  v w  \n", "s", "k", "v w"},
      {"crlf line ends", "[s]\r\nk=v\r\nj=w\r\n", "s", "j", "w"},
      {"byte-order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
      {"first duplicated key wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"first duplicated section wins", "[s]\nk=1\n[s]\nk=2\nj=3\n", "s", "j", "<def>"},
      {"keys outside any section", "k=v\n[s]\nj=w\n", "s", "k", "<def>"},
      {"missing key", "[s]\nk=v\n", "s", "x", "<def>"},
      {"missing section", "[s]\nk=v\n", "t", "k", "<def>"},
      {"empty value", "[s]\nk=\n", "s", "k", ""},
      {"equals sign in value", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"comment line", "[s]\n;k=v\n", "s", "k", "<def>"},
      {"no final line end", "[s]\nk=v", "s", "k", "v"},
      {"binary bytes around", "\x01\xFFgarbage\n[s]\nk=v\x02\n", "s", "k", "v\x02"},
  };
  for (const ReadCase& c : cases) {
    TempFolder dir;
    dir.Write("a.ini", c.text);
    const TIniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.name;
  }
}

TEST(IniFileRead, MissingEmptyDirectoryAndHugeFilesReadAsEmpty) {
  TempFolder dir;
  EXPECT_EQ(TIniFile(dir.file("none.ini")).ReadString("s", "k", "d"), "d");
  dir.Write("empty.ini", "");
  EXPECT_EQ(TIniFile(dir.file("empty.ini")).ReadString("s", "k", "d"), "d");
  ::mkdir(dir.file("dir.ini").c_str(), 0755);
  EXPECT_EQ(TIniFile(dir.file("dir.ini")).ReadString("s", "k", "d"), "d");

  // 10 MB of noise with one real section in the middle, and a 100,000-character line.
  std::string big;
  big.reserve(11u << 20);
  unsigned seed = 12345;
  while (big.size() < (5u << 20)) {
    seed = seed * 1103515245u + 12345u;
    big += static_cast<char>(seed >> 16);
  }
  big += "\n[s]\nlong=" + std::string(100000, 'x') + "\nk=v\n";
  while (big.size() < (10u << 20)) big += "junk=line\n";
  dir.Write("big.ini", big);
  const TIniFile ini(dir.file("big.ini"));
  EXPECT_EQ(ini.ReadString("s", "k", "d"), "v");
  EXPECT_EQ(ini.ReadString("s", "long", "d"), std::string(TIniFile::MaxValueLength, 'x'));
}

TEST(IniFileWrite, KeepsWhatItDoesNotOwnAndAppendsInPlace) {
  TempFolder dir;
  dir.Write("a.ini",
            "; my notes\n"
            "[other]\n"
            "x=1\n"
            "[S]\n"
            "K = old\n"
            "mine=keep\n"
            "\n"
            "[tail]\n"
            "y=2\n");
  TIniFile ini(dir.file("a.ini"));
  ini.WriteString("s", "k", "new");
  ini.WriteString("s", "added", "a");
  ini.WriteString("fresh", "f", "1");
  ini.UpdateFile();
  EXPECT_EQ(dir.Read("a.ini"),
            "; my notes\n"
            "[other]\n"
            "x=1\n"
            "[S]\n"
            "k=new\n"
            "mine=keep\n"
            "added=a\n"
            "\n"
            "[tail]\n"
            "y=2\n"
            "\n"
            "[fresh]\n"
            "f=1\n");
}

TEST(IniFileWrite, KeepsCrLfAndTheByteOrderMark) {
  TempFolder dir;
  dir.Write("a.ini", "\xEF\xBB\xBF[s]\r\nk=1\r\n");
  TIniFile ini(dir.file("a.ini"));
  ini.WriteString("s", "k", "2");
  ini.WriteString("s", "j", "3");
  ini.UpdateFile();
  EXPECT_EQ(dir.Read("a.ini"), "\xEF\xBB\xBF[s]\r\nk=2\r\nj=3\r\n");
}

TEST(IniFileWrite, LineBreaksInAValueCannotAddLines) {
  TempFolder dir;
  TIniFile ini(dir.file("a.ini"));
  ini.WriteString("s", "k", "a\n[evil]\nx=1");
  ini.UpdateFile();
  const TIniFile back(dir.file("a.ini"));
  EXPECT_EQ(back.ReadString("s", "k", ""), "a [evil] x=1");
  EXPECT_EQ(back.ReadString("evil", "x", "none"), "none");
}

TEST(IniFileWrite, UnwritableTargetsReportThePathAndKeepTheOldFile) {
  enum class Block { ReadOnlyFile, ReadOnlyFolder, DirectoryInTheWay };
  for (Block block : {Block::ReadOnlyFile, Block::ReadOnlyFolder, Block::DirectoryInTheWay}) {
    TempFolder dir;
    const std::string path = dir.file("config.ini");
    if (block == Block::DirectoryInTheWay) {
      ::mkdir(path.c_str(), 0755);
    } else {
      dir.Write("config.ini", "[s]\nk=old\n");
      ::chmod(block == Block::ReadOnlyFile ? path.c_str() : dir.path().c_str(), 0555);
    }
    TIniFile ini(path);
    ini.WriteString("s", "k", "new");
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "no error for case " << static_cast<int>(block);
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
    }
    ::chmod(dir.path().c_str(), 0755);
    if (block != Block::DirectoryInTheWay) EXPECT_EQ(dir.Read("config.ini"), "[s]\nk=old\n");
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
  }
}

}  // namespace
}  // namespace platform
