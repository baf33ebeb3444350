/*
 * Runs the ini reader and writer against real files in temporary folders. A typical test writes
 * some bytes, opens them with TIniFile, reads values or makes edits with WriteString, calls
 * UpdateFile and compares the whole file, so a change to a line the edit does not own shows up
 * too. Edits can be read back from the same object at once but are expected on disk only after
 * UpdateFile. Where the stored form matters, a second TIniFile reads the file again. The failure
 * and link tests also look at what is left in the folder.
 */
#include "platform/runtime/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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
  // The marker is also passed as the default, so a missing key can be told from one whose value is
  // empty.
  const char* expected;  // "<def>" when the default comes back
};

TEST(IniFileRead, PrivateProfileRules) {
  // A later duplicate section is ignored completely: j stands only in the second [s] and still
  // gives the default. Blanks are stripped before quotes and only one matching pair goes, so a
  // quoted value keeps the blanks inside it, while a lone or mismatched quote is part of the
  // value.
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
      {"double quotes", "[s]\nCommand=\"/usr/bin/xterm\"\n", "s", "command", "/usr/bin/xterm"},
      {"single quotes", "[s]\nk='a b'\n", "s", "k", "a b"},
      {"quotes inside blanks", "[s]\nk =  \" a \"  \n", "s", "k", " a "},
      {"empty quotes", "[s]\nk=\"\"\n", "s", "k", ""},
      {"quote inside the pair", "[s]\nk=\"a\"b\"\n", "s", "k", "a\"b"},
      {"unbalanced quote", "[s]\nk=\"a\n", "s", "k", "\"a"},
      {"mismatched quotes", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
      {"quote at the end only", "[s]\nk=a\"\n", "s", "k", "a\""},
      {"a lone quote", "[s]\nk=\"\n", "s", "k", "\""},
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
  // Opening a file that cannot be read does not throw; every lookup just gives its default.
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
    // A fixed seed gives the same noise on each run, and the unsigned arithmetic wraps by
    // definition. The byte is taken from bits 16 to 23 of the state.
    seed = seed * 1103515245u + 12345u;
    big += static_cast<char>(seed >> 16);
  }
  // The leading line end closes whatever line the noise left open, so the header starts a line of
  // its own.
  big += "\n[s]\nlong=" + std::string(100000, 'x') + "\nk=v\n";
  while (big.size() < (10u << 20)) big += "junk=line\n";
  dir.Write("big.ini", big);
  const TIniFile ini(dir.file("big.ini"));
  EXPECT_EQ(ini.ReadString("s", "k", "d"), "v");
  // An overlong value is cut to MaxValueLength, not dropped, and the key on the next line is still
  // found, as the check above shows.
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
  // Finds [S] and K without regard to case. The header keeps its spelling, but the key line is
  // written anew, so K = old becomes k=new, without the blanks.
  ini.WriteString("s", "k", "new");
  // A new key goes after the last line of its section but before the blank line that separates it
  // from [tail].
  ini.WriteString("s", "added", "a");
  // An unknown section goes to the end of the file, after a blank line.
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
  // The rewritten and the added line both take the CRLF of the file, and the byte-order mark stays
  // once at the very start.
  ini.WriteString("s", "k", "2");
  ini.WriteString("s", "j", "3");
  ini.UpdateFile();
  EXPECT_EQ(dir.Read("a.ini"), "\xEF\xBB\xBF[s]\r\nk=2\r\nj=3\r\n");
}

// Files whose last line has no line end, or only the '\r' of one: what is added starts on a
// line of its own, and no line gains a stray '\r'.
TEST(IniFileWrite, ALastLineWithoutItsLineEndIsEndedOnce) {
  // A line that already ends in '\r' gets only the missing '\n'. In the LF file this completes
  // [s]\r to a CRLF line, while the added key still ends in LF like the rest of the file.
  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"CRLF file, last line without one", "[a]\r\n[s]", "[a]\r\n[s]\r\nk=v\r\n"},
      {"CRLF file, last line with its '\\r' only", "[a]\r\n[s]\r", "[a]\r\n[s]\r\nk=v\r\n"},
      {"LF file, last line with a '\\r'", "[a]\n[s]\r", "[a]\n[s]\r\nk=v\n"},
      {"CRLF file, new section after a '\\r'", "[a]\r\nx=1\r", "[a]\r\nx=1\r\n\r\n[n]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    dir.Write("a.ini", c.text);
    TIniFile ini(dir.file("a.ini"));
    // A text without [s] gets its key in the new section n, which covers adding a whole section
    // after the unfinished line.
    ini.WriteString(std::string(c.text).find("[s]") != std::string::npos ? "s" : "n", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("a.ini"), c.expected) << c.name;
  }
}

TEST(IniFileWrite, EditsLandInPlaceAndReadsSeeThemBeforeTheFileIsWritten) {
  struct Write {
    const char* section;
    const char* key;
    const char* value;
  };
  // In the case with six writes, k and K are one key, and so are j and J, so two lines remain with
  // the last spelling and value, K=5 and J=6. The header [t] keeps the spelling of the write that
  // created it, although T came later.
  const struct {
    const char* name;
    const char* before;
    std::vector<Write> writes;
    const char* after;
  } cases[] = {
      {"new key after a last line without line end", "[s]\nk=v", {{"s", "j", "w"}}, "[s]\nk=v\nj=w\n"},
      {"replaced last line keeps having no line end", "[s]\nk=v", {{"s", "k", "x"}}, "[s]\nk=x"},
      {"header alone at the end", "[s]", {{"s", "k", "v"}}, "[s]\nk=v\n"},
      {"new section after a line without line end", "x=1", {{"s", "k", "v"}}, "x=1\n\n[s]\nk=v\n"},
      {"new section after a blank line", "[a]\nx=1\n\n", {{"s", "k", "v"}}, "[a]\nx=1\n\n[s]\nk=v\n"},
      {"new key goes before trailing blank lines and comments stay",
       "[s]\nk=1\n; end of s\n\n\n[t]\n",
       {{"s", "j", "2"}},
       "[s]\nk=1\n; end of s\nj=2\n\n\n[t]\n"},
      {"the same keys written twice, old and new; the last spelling of a name is written",
       "[s]\nk=1\n",
       {{"s", "k", "2"}, {"s", "j", "3"}, {"t", "m", "4"}, {"S", "K", "5"}, {"s", "J", "6"}, {"T", "M", "7"}},
       "[s]\nK=5\nJ=6\n\n[t]\nM=7\n"},
      {"a key only in a later duplicate goes to the first section",
       "[s]\nk=1\n[s]\nj=2\n",
       {{"s", "j", "3"}},
       "[s]\nk=1\nj=3\n[s]\nj=2\n"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    dir.Write("a.ini", c.before);
    TIniFile ini(dir.file("a.ini"));
    for (const Write& w : c.writes) {
      ini.WriteString(w.section, w.key, w.value);
      // Asked before UpdateFile, so the answer has to come from the pending edit and not from the
      // file.
      EXPECT_EQ(ini.ReadString(w.section, w.key, "<def>"), w.value) << c.name;
    }
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("a.ini"), c.after) << c.name;
    // Written again from the same edits: the same file.
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("a.ini"), c.after) << c.name;
  }
}

TEST(IniFileWrite, LineBreaksInAValueCannotAddLines) {
  TempFolder dir;
  TIniFile ini(dir.file("a.ini"));
  // Written as it is, this value would add a section and a key of its own. Each line break becomes
  // a blank, so everything stays on one line.
  ini.WriteString("s", "k", "a\n[evil]\nx=1");
  ini.UpdateFile();
  // A new object reads what is on disk; ini itself could answer from its edits.
  const TIniFile back(dir.file("a.ini"));
  EXPECT_EQ(back.ReadString("s", "k", ""), "a [evil] x=1");
  EXPECT_EQ(back.ReadString("evil", "x", "none"), "none");
}

TEST(IniFileWrite, UnwritableTargetsReportThePathAndKeepTheOldFile) {
  // A read-only file in a writable folder could still be replaced by a rename, so the writer has
  // to refuse it by the file's own permissions. In the read-only folder no temporary file can be
  // made, and a directory cannot be replaced by a file.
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
      // Records the failure without leaving the test, so the permissions below are restored in any
      // case and the folder can be removed.
      ADD_FAILURE() << "no error for case " << static_cast<int>(block);
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
    }
    ::chmod(dir.path().c_str(), 0755);
    if (block != Block::DirectoryInTheWay) {
      EXPECT_EQ(dir.Read("config.ini"), "[s]\nk=old\n");
    }
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    // The one entry is config.ini itself, as a file or as the directory in the way.
    EXPECT_EQ(entries, 1);
  }
}

TEST(IniFileWrite, ValuesReadBackAsTheyWereWritten) {
  // Reading strips blanks and one pair of quotes: a value that would lose either is kept
  // whole by the write.
  const char* values[] = {"plain", "\"quoted\"", "'single'", " leading", "trailing ", "\"", "'", "a\"", "\"a", "",
                          "\"\"", " \"both\" "};
  TempFolder dir;
  {
    // The writer is gone at the end of this block, and the values are read by a separate object.
    TIniFile ini(dir.file("a.ini"));
    for (size_t i = 0; i < std::size(values); ++i) ini.WriteString("s", "k" + std::to_string(i), values[i]);
    ini.UpdateFile();
  }
  const TIniFile back(dir.file("a.ini"));
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(back.ReadString("s", "k" + std::to_string(i), "<def>"), values[i]) << "value [" << values[i] << "]";
}

// UTF-16 text as file bytes with its byte-order mark, made without the code under test.
std::string Utf16File(const std::u16string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    // Splits each unit into two bytes: U+00FC becomes FC 00 in little-endian order and 00 FC in
    // big-endian. Surrogates are not paired or checked, so a lone one passes through unchanged.
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

TEST(IniFileWrite, AWriteRemovesTheFilesThatWritesCutShortLeftAndNothingElse) {
  // A write killed between naming its new file and the rename leaves ".config.ini.XXXXXX".
  const struct {
    const char* name;
    // A leftover is recognised by a dot, the full file name, another dot and exactly six letters
    // or digits. keep is too short, abcdefg too long, abc-ef has a hyphen, and the last two lack
    // this file's name or the leading dot.
    bool stays;
  } entries[] = {
      {".config.ini.Ab3xYz", false}, {".config.ini.000000", false}, {".config.ini.keep", true},
      {".config.ini.abc-ef", true},  {".config.ini.abcdefg", true}, {".other.ini.abcdef", true},
      {"config.ini.abcdef", true},
  };
  TempFolder dir;
  dir.Write("config.ini", "[s]\nk=old\n");
  for (const auto& e : entries) dir.Write(e.name, "x");
  TIniFile ini(dir.file("config.ini"));
  ini.WriteString("s", "k", "new");
  ini.UpdateFile();
  EXPECT_EQ(dir.Read("config.ini"), "[s]\nk=new\n");
  for (const auto& e : entries) EXPECT_EQ(dir.Exists(e.name), e.stays) << e.name;
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++count;
  // The file itself and the five entries that stay; a temporary of this write left behind would
  // make it seven.
  EXPECT_EQ(count, 1 + 5);
}

TEST(IniFileRead, ManySectionsAndTheirDuplicatesFirstOneWins) {
  // Enough sections for the tables to grow many times; the second copy of each section,
  // in other case, comes after all the first ones and is never read.
  constexpr int kSections = 20000;
  std::string text;
  for (int i = 0; i < kSections; ++i) text += "[Section" + std::to_string(i) + "]\nk=first " + std::to_string(i) + "\n";
  for (int i = 0; i < kSections; ++i) text += "[SECTION" + std::to_string(i) + "]\nk=second\nonly=second\n";
  TempFolder dir;
  dir.Write("many.ini", text);
  const TIniFile ini(dir.file("many.ini"));
  // Every seventh section is enough of a sample, and its lower-case name matches neither spelling
  // in the file.
  for (int i = 0; i < kSections; i += 7) {
    const std::string name = "section" + std::to_string(i);
    ASSERT_EQ(ini.ReadString(name, "k", "<def>"), "first " + std::to_string(i)) << name;
    // The key only exists in the second copies, so finding it would mean that duplicates had been
    // merged.
    ASSERT_EQ(ini.ReadString(name, "only", "<def>"), "<def>") << name;
  }
  // The sections are numbered from 0, so this is the first number that does not exist.
  EXPECT_EQ(ini.ReadString("section" + std::to_string(kSections), "k", "<def>"), "<def>");
}

TEST(IniFileUtf16, ReadsAndWritesBackInUtf16KeepingEveryOtherLine) {
  // A comment with a character outside the basic plane and a lone surrogate: lines the
  // write does not own come back unit for unit.
  const std::u16string before =
      u"; Notizen \U0001F600 \xD800!\r\n"
      u"[button0]\r\n"
      u"Hint=Gr\u00FC\u00DFe\r\n"
      u"Command=\"/usr/bin/xterm\"\r\n"
      u"Other=\u2603\r\n";
  // Hint changes in place, Picture follows the last key of its section, and the new section comes
  // after a blank line. Command keeps its quotes in the file although reading strips them.
  const std::u16string after =
      u"; Notizen \U0001F600 \xD800!\r\n"
      u"[button0]\r\n"
      u"Hint=\u65E5\u672C\r\n"
      u"Command=\"/usr/bin/xterm\"\r\n"
      u"Other=\u2603\r\n"
      u"Picture=b\u00E4r.png\r\n"
      u"\r\n"
      u"[button1]\r\n"
      u"Hint=x\r\n";
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    TempFolder dir;
    dir.Write("a.ini", Utf16File(before, bigEndian));
    TIniFile ini(dir.file("a.ini"));
    // Values come back as UTF-8: U+00FC is C3 BC and U+00DF is C3 9F. The final e is a literal of
    // its own, since it would otherwise be taken as a further digit of the hex escape.
    EXPECT_EQ(ini.ReadString("button0", "Hint", "<def>"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(ini.ReadString("button0", "Command", "<def>"), "/usr/bin/xterm");
    EXPECT_EQ(ini.ReadString("button0", "Other", "<def>"), "\xE2\x98\x83");
    ini.WriteString("button0", "Hint", "\xE6\x97\xA5\xE6\x9C\xAC");
    ini.WriteString("button0", "Picture", "b\xC3\xA4r.png");
    ini.WriteString("button1", "Hint", "x");
    ini.UpdateFile();
    // Comparing the bytes also covers the byte-order mark and the order of the bytes in the added
    // lines.
    EXPECT_EQ(dir.Read("a.ini"), Utf16File(after, bigEndian));
  }
}

TEST(IniFileSymlink, TheLinkStaysAndItsTargetIsWritten) {
  struct Case {
    const char* name;
    const char* linkText;  // relative to the folder, or absolute when it starts with '/'
    bool targetExists;
  };
  const Case cases[] = {
      {"link to a file not made yet", "real.ini", false},
      {"link to an existing file", "real.ini", true},
      {"link into a subfolder, absolute", "/sub/real.ini", true},
      {"link to a link to a file not made yet", "second.ini", false},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    ::mkdir(dir.file("sub").c_str(), 0755);
    const bool viaSub = c.linkText[0] == '/';
    const std::string target = viaSub ? dir.file("sub/real.ini") : dir.file("real.ini");
    if (c.targetExists) dir.Write(viaSub ? "sub/real.ini" : "real.ini", "; mine\n[s]\nk=old\n");
    // The leading slash only marks the absolute case. It is skipped here because dir.path()
    // already ends in one.
    const std::string linkText = viaSub ? dir.path() + (c.linkText + 1) : c.linkText;
    ASSERT_EQ(::symlink(linkText.c_str(), dir.file("config.ini").c_str()), 0) << c.name;
    // Makes a chain from config.ini over second.ini to real.ini, so following one link is not
    // enough to reach the target.
    if (std::string(c.linkText) == "second.ini") {
      ASSERT_EQ(::symlink("real.ini", dir.file("second.ini").c_str()), 0);
    }

    TIniFile ini(dir.file("config.ini"));
    // A link whose target does not exist reads like a missing file.
    EXPECT_EQ(ini.ReadString("s", "k", "<def>"), c.targetExists ? "old" : "<def>") << c.name;
    ini.WriteString("s", "k", "new");
    ini.UpdateFile();

    struct stat st{};
    // lstat looks at the link itself, where stat would follow it and could not tell a kept link
    // from a regular file put in its place.
    EXPECT_TRUE(::lstat(dir.file("config.ini").c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        << c.name << ": the link was replaced";
    EXPECT_TRUE(::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << c.name << ": no target";
    std::ifstream in(target, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, c.targetExists ? "; mine\n[s]\nk=new\n" : "[s]\nk=new\n") << c.name;
    // The temporary went beside the target and is gone.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".real.ini."), std::string::npos) << c.name;
  }
}

TEST(IniFileSymlink, ALinkThatLoopsIsAnErrorAndStays) {
  TempFolder dir;
  ASSERT_EQ(::symlink("b.ini", dir.file("a.ini").c_str()), 0);
  ASSERT_EQ(::symlink("a.ini", dir.file("b.ini").c_str()), 0);
  // Opening the looping link raises nothing; the error comes when UpdateFile looks for the file to
  // write.
  TIniFile ini(dir.file("a.ini"));
  ini.WriteString("s", "k", "v");
  EXPECT_THROW(ini.UpdateFile(), EIniFileException);
  struct stat st{};
  ASSERT_EQ(::lstat(dir.file("a.ini").c_str(), &st), 0);
  // The failed write must not have put a regular file in place of the link.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace platform
