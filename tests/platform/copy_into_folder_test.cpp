// Copying a chosen file into the picture folder: what is there already is never replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/copy_into_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::CopyIntoFolder;
using testing_support::TempFolder;

// Each row gets its own temporary folder, so the cases cannot see each other's files. The number
// goes before the last extension: with a.png and a-2.png both holding other bytes the copy becomes
// a-3.png, and a.b.png becomes a.b-2.png. A name with no dot, or with only a leading one, has no
// extension, so the number goes at its end.
TEST(CopyIntoFolderTest, ANameTakenByOtherBytesGetsTheNextFreeNumber) {
  const struct {
    const char* what;
    // First the path below picture/, then the bytes. The path may hold a subfolder: "sub/x" makes
    // a folder called sub that occupies that name.
    std::vector<std::pair<std::string, std::string>> there;  // files in the folder before
    std::string name;
    // The bare name the copy ended up under, not a path; nullopt when the wanted name is refused.
    std::optional<std::string> expected;
  } cases[] = {
      {"a free name", {}, "a.png", "a.png"},
      {"taken by other bytes", {{"a.png", "other"}}, "a.png", "a-2.png"},
      {"taken twice", {{"a.png", "other"}, {"a-2.png", "more"}}, "a.png", "a-3.png"},
      {"the same bytes there already", {{"a.png", "chosen"}}, "a.png", "a.png"},
      {"the same bytes under the second name", {{"a.png", "other"}, {"a-2.png", "chosen"}}, "a.png", "a-2.png"},
      {"same size, other bytes", {{"a.png", "chosex"}}, "a.png", "a-2.png"},
      {"no extension", {{"icon", "other"}}, "icon", "icon-2"},
      {"a leading dot only", {{".icon", "other"}}, ".icon", ".icon-2"},
      {"two dots", {{"a.b.png", "other"}}, "a.b.png", "a.b-2.png"},
      {"a folder of that name", {{"sub/x", "y"}}, "sub", "sub-2"},
      {"a name with a path", {}, "x/a.png", std::nullopt},
      {"an empty name", {}, "", std::nullopt},
  };
  // A name already taken is reused only if its bytes are equal. The "chosex" row has the same
  // six-byte length as "chosen" and must still lead to a-2.png, so comparing sizes is not enough.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("chosen.png", "chosen");
    std::filesystem::create_directory(dir.file("picture"));
    for (const auto& [name, bytes] : c.there) {
      // Write needs the parent folder to exist; for "sub/x" this is also the step that creates
      // sub.
      std::filesystem::create_directories(std::filesystem::path(dir.file("picture/" + name)).parent_path());
      dir.Write("picture/" + name, bytes);
    }
    EXPECT_EQ(CopyIntoFolder(dir.file("chosen.png"), dir.file("picture/"), c.name), c.expected);
    for (const auto& [name, bytes] : c.there) EXPECT_EQ(dir.Read("picture/" + name), bytes) << name << " was touched";
    if (c.expected) {
      EXPECT_EQ(dir.Read("picture/" + *c.expected), "chosen");
    }
    // Nothing else is left behind (no temporary file).
    std::size_t files = 0;
    // The walk is recursive so that a file in a subfolder, such as sub/x, is counted as well.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("picture")))
      files += e.is_regular_file() ? 1 : 0;
    // One more file is expected only if the returned name was not there before. With a.png already
    // holding "chosen" the count stays 1; with "sub" taken by a folder it goes from 1 to 2.
    const bool made = c.expected && std::none_of(c.there.begin(), c.there.end(),
                                                  [&](const auto& f) { return f.first == *c.expected; });
    EXPECT_EQ(files, c.there.size() + (made ? 1 : 0));
  }
}

TEST(CopyIntoFolderTest, TheFolderIsMadeAndFailuresLeaveNothing) {
  TempFolder dir;
  dir.Write("chosen.png", "chosen");
  // A missing folder (and its parent) is made.
  EXPECT_EQ(CopyIntoFolder(dir.file("chosen.png"), dir.file("new/picture/"), "c.png"), "c.png");
  EXPECT_EQ(dir.Read("new/picture/c.png"), "chosen");
  // The file itself, chosen from inside the folder, is its own copy.
  EXPECT_EQ(CopyIntoFolder(dir.file("new/picture/c.png"), dir.file("new/picture"), "c.png"), "c.png");
  // A missing source, a folder as source, a folder that cannot be made or written.
  EXPECT_EQ(CopyIntoFolder(dir.file("missing.png"), dir.file("new/picture/"), "m.png"), std::nullopt);
  EXPECT_EQ(CopyIntoFolder(dir.path(), dir.file("new/picture/"), "d.png"), std::nullopt);
  // A regular file stands where a parent folder would be needed, so blocker/picture cannot be
  // created.
  dir.Write("blocker", "x");
  EXPECT_EQ(CopyIntoFolder(dir.file("chosen.png"), dir.file("blocker/picture/"), "c.png"), std::nullopt);
  if (::geteuid() != 0) {  // root writes anyway
    // Mode 0555 lets the folder be listed but not written, so the copy must fail and the listing
    // must still come out empty.
    std::filesystem::create_directory(dir.file("closed"));
    ::chmod(dir.file("closed").c_str(), 0555);
    EXPECT_EQ(CopyIntoFolder(dir.file("chosen.png"), dir.file("closed/"), "c.png"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("closed")));
    ::chmod(dir.file("closed").c_str(), 0755);
  }
  // m.png and d.png were refused above, so a leftover of either would show up here next to c.png.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("new/picture"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"c.png"});
}

}  // namespace
