// The shell's "open" of one item and file copy. Items are never parsed by a shell: a test
// opener records exactly the arguments it was given, and a started program records its
// argument count and folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/desktop/process_spawn.h"
#include "platform/windows/shell.h"
#include "tests/support/simulated_desktop_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using testing_support::TempFolder;

void MakeExecutable(const TempFolder& dir, const std::string& name, const std::string& script) {
  dir.Write(name, script);
  ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
}

// Waits up to five seconds for a file a detached process writes.
bool WaitForFile(const TempFolder& dir, const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    if (dir.Exists(name) && !dir.Read(name).empty() && dir.Read(name).back() == '\n') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

const char* const kHostile[] = {"with space", "quote\"d 'it'", "semi;colon", "$(touch pwned)", "`touch pwned`",
                                "-leading", "amp&and|pipe", "new\nline"};

TEST(ShellPlanTest, ExecutablesStartAloneOtherItemsGoToTheOpener) {
  TempFolder dir;
  MakeExecutable(dir, "tool", "#!/bin/sh\n");
  dir.Write("doc.txt", "x");
  for (const char* name : kHostile) dir.Write(std::string(name) + ".txt", "x");
  std::filesystem::create_directory(dir.file("folder with space"));

  EXPECT_EQ(PlanShellOpen(dir.file("tool"), "OPEN"), (ShellCommand{dir.file("tool"), {}}));
  EXPECT_EQ(PlanShellOpen(dir.file("doc.txt"), "OPEN"), (ShellCommand{"OPEN", {dir.file("doc.txt")}}));
  EXPECT_EQ(PlanShellOpen(dir.file("folder with space"), "OPEN"),
            (ShellCommand{"OPEN", {dir.file("folder with space")}}));
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    const std::string item = dir.file(std::string(name) + ".txt");
    EXPECT_EQ(PlanShellOpen(item, "OPEN"), (ShellCommand{"OPEN", {item}}));
  }
  EXPECT_EQ(PlanShellOpen("https://example.org/a b?c=$(x)", "OPEN"),
            (ShellCommand{"OPEN", {"https://example.org/a b?c=$(x)"}}));
  EXPECT_EQ(PlanShellOpen("mailto:someone@example.org", "OPEN"), (ShellCommand{"OPEN", {"mailto:someone@example.org"}}));
}

TEST(ShellPlanTest, ItemsThatNameNothingOpenNothing) {
  TempFolder dir;
  for (const std::string& item : {std::string(""), dir.file("missing.txt"), dir.file("missing tool"),
                                 std::string("--help"), std::string("-x"), std::string("rm -rf nothing"),
                                 std::string("a; touch pwned"), std::string("$(touch pwned)"),
                                 std::string("C:\\Programs\\tool.exe"), std::string("no-such-program-anywhere"),
                                 std::string("x:"), std::string("with\0nul", 8)}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(PlanShellOpen(item, "OPEN"), std::nullopt);
  }
}

TEST(ShellPlanTest, BareNamesAreFoundInPathAndLeadingDashFilesAreMadeAbsolute) {
  TempFolder dir;
  dir.Write("-rf", "x");
  MakeExecutable(dir, "-tool", "#!/bin/sh\n");
  CurrentFolder here(dir.path());
  const std::string cwd = std::filesystem::current_path().string() + "/";
  EXPECT_EQ(PlanShellOpen("-rf", "OPEN"), (ShellCommand{"OPEN", {cwd + "-rf"}}));
  EXPECT_EQ(PlanShellOpen("-tool", "OPEN"), (ShellCommand{cwd + "-tool", {}}));
  const auto sh = PlanShellOpen("sh", "OPEN");
  ASSERT_TRUE(sh.has_value());
  EXPECT_EQ(sh->Program.front(), '/');
  EXPECT_EQ(std::filesystem::path(sh->Program).filename(), "sh");
  EXPECT_EQ(access(sh->Program.c_str(), X_OK), 0);
  EXPECT_TRUE(sh->Args.empty());
}

TEST(SpawnDetachedTest, ProgramStartsWithNoArgumentsInTheCurrentFolderAndLeavesNoZombie) {
  TempFolder dir;
  const std::string out = dir.file("out");
  // $# and $PWD of the started program, written where the test can read them.
  const std::string script = "#!/bin/sh\necho \"$# $PWD\" > '" + out + "'\n";
  CurrentFolder here(dir.path());
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    std::filesystem::remove(out);
    const std::string program = dir.file(name);
    MakeExecutable(dir, name, script);
    const auto plan = PlanShellOpen(program, "OPEN");
    ASSERT_TRUE(plan.has_value());
    ASSERT_TRUE(SpawnDetached(plan->Program, plan->Args));
    ASSERT_TRUE(WaitForFile(dir, "out"));
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(dir.Read("out"), "0 " + cwd + "\n");
    // Nothing of ours is left to reap: the started program belongs to init.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(SpawnDetachedTest, DocumentReachesTheOpenerAsExactlyOneArgument) {
  TempFolder dir;
  const std::string out = dir.file("args");
  // The opener writes each argument on a line of its own, then "end".
  MakeExecutable(dir, "opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                                    ".tmp'\necho end >> '" + out + ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
  for (const char* name : {"with space.txt", "semi;colon $(touch pwned).txt", "quote\"d 'it'.txt"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(out);
    dir.Write(name, "x");
    const auto plan = PlanShellOpen(dir.file(name), dir.file("opener"));
    ASSERT_TRUE(plan.has_value());
    ASSERT_TRUE(SpawnDetached(plan->Program, plan->Args));
    ASSERT_TRUE(WaitForFile(dir, "args"));
    EXPECT_EQ(dir.Read("args"), dir.file(name) + "\nend\n");
  }
  EXPECT_FALSE(dir.Exists("pwned"));
}

TEST(SpawnDetachedTest, MissingOrUnrunnableProgramsFail) {
  TempFolder dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(SpawnDetached(dir.file("missing"), {}));
  EXPECT_FALSE(SpawnDetached(dir.file("not-executable"), {}));
  EXPECT_FALSE(SpawnDetached("no-such-program-anywhere", {}));
  EXPECT_FALSE(SpawnDetached("", {}));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

class ShellOpenTest : public testing_support::SimulatedDesktopFixture {};

TEST_F(ShellOpenTest, OpenGoesToTheDesktopAsPlannedAndNothingForMissingItems) {
  TempFolder dir;
  MakeExecutable(dir, "tool", "#!/bin/sh\n");
  dir.Write("a b.png", "x");
  EXPECT_TRUE(ShellExecuteOpen(dir.file("tool")));
  EXPECT_TRUE(ShellExecuteOpen(dir.file("a b.png")));
  EXPECT_FALSE(ShellExecuteOpen(dir.file("missing")));
  EXPECT_FALSE(ShellExecuteOpen(""));
  EXPECT_EQ(desktop().ShellItems(),
            (std::vector<std::string>{dir.file("tool"), dir.file("a b.png"), dir.file("missing"), ""}));
  ASSERT_EQ(desktop().Spawns().size(), 2u);
  EXPECT_EQ(desktop().Spawns()[0].Program, dir.file("tool"));
  EXPECT_TRUE(desktop().Spawns()[0].Args.empty());
  EXPECT_EQ(desktop().Spawns()[1].Program, "xdg-open");
  EXPECT_EQ(desktop().Spawns()[1].Args, std::vector<std::string>{dir.file("a b.png")});
}

TEST(CopyFileTest, CopiesOverwritesOnlyWhenAllowedAndFailsCleanly) {
  TempFolder dir;
  dir.Write("src.png", "new content");
  dir.Write("dst.png", "old");
  EXPECT_FALSE(CopyFileA(dir.file("src.png"), dir.file("dst.png"), true));
  EXPECT_EQ(dir.Read("dst.png"), "old");
  EXPECT_TRUE(CopyFileA(dir.file("src.png"), dir.file("dst.png"), false));
  EXPECT_EQ(dir.Read("dst.png"), "new content");
  EXPECT_TRUE(CopyFileA(dir.file("src.png"), dir.file("fresh.png"), true));
  EXPECT_EQ(dir.Read("fresh.png"), "new content");

  EXPECT_FALSE(CopyFileA(dir.file("missing.png"), dir.file("x.png"), false));
  EXPECT_FALSE(dir.Exists("x.png"));
  EXPECT_FALSE(CopyFileA(dir.file("src.png"), dir.file("src.png"), false)) << "onto itself";
  EXPECT_EQ(dir.Read("src.png"), "new content");
  EXPECT_FALSE(CopyFileA(dir.path(), dir.file("folder-copy"), false)) << "a folder";
  EXPECT_FALSE(CopyFileA(dir.file("src.png"), dir.file("no/such/folder/x.png"), false));
}

}  // namespace
