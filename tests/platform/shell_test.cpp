// The shell's "open" of one item and file copy. Items are never parsed by a shell: a test
// opener records exactly the arguments it was given, and a started program records its
// argument count and folder.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include "tests/support/environment_variable.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace platform;
using testing_support::TempFolder;

// The name may include a subfolder, as in "bin/xterm", which has to exist already. A failed
// assertion here returns from this helper alone; the calling test records the failure and goes on.
void MakeExecutable(const TempFolder& dir, const std::string& name, const std::string& script) {
  dir.Write(name, script);
  // chmod sets the exact mode whatever the umask is, so the execute bits are there for the plan to
  // see.
  ASSERT_EQ(chmod(dir.file(name).c_str(), 0755), 0);
}

// Waits up to five seconds for a file a detached process writes.
bool WaitForFile(const TempFolder& dir, const std::string& name) {
  // 500 polls of 10 ms make the five seconds. The redirection creates the file before the text
  // arrives, so an empty file does not count; the final newline marks a finished line. A writer of
  // several lines must rename its finished file into place, or the first line would already end
  // the wait.
  for (int i = 0; i < 500; ++i) {
    if (dir.Exists(name) && !dir.Read(name).empty() && dir.Read(name).back() == '\n') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Borrows the planner's own PATH lookup: for a bare program name the plan holds the full path.
// With no plan the name comes back unchanged.
std::string FindOnPath(const std::string& name) {
  const auto plan = PlanShellOpen(name, "OPEN");
  return plan ? plan->Program : name;
}

// Moves the whole process into a folder for one scope. Declare it after the TempFolder it enters:
// destruction runs in reverse, so the process has left the folder before the TempFolder is
// destroyed.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Names a shell would split, unquote or run, plus one that looks like an option and one with a
// line break. They serve as document names with ".txt" added and as program names as they stand. A
// shell that ran the "touch" ones would leave a file "pwned", which later tests look for.
const char* const kHostile[] = {"with space", "quote\"d 'it'", "semi;colon", "$(touch pwned)", "`touch pwned`",
                                "-leading", "amp&and|pipe", "new\nline"};

// "OPEN" stands in for the opener, so plans are compared without starting anything. An executable
// becomes the program itself with no arguments; a document, folder or URL becomes the opener's
// single argument, character for character.
TEST(ShellPlanTest, ExecutablesStartAloneOtherItemsGoToTheOpener) {
  TempFolder dir;
  MakeExecutable(dir, "tool", "#!/bin/sh\n");
  dir.Write("doc.txt", "x");
  for (const char* name : kHostile) dir.Write(std::string(name) + ".txt", "x");
  std::filesystem::create_directory(dir.file("folder with space"));

  EXPECT_EQ(PlanShellOpen(dir.file("tool"), "OPEN"), (ShellCommand{dir.file("tool"), {}}));
  EXPECT_EQ(PlanShellOpen(dir.file("doc.txt"), "OPEN"), (ShellCommand{"OPEN", {dir.file("doc.txt")}}));
  // A new folder normally has execute bits too, so this case shows that those bits alone do not
  // make an item a program.
  EXPECT_EQ(PlanShellOpen(dir.file("folder with space"), "OPEN"),
            (ShellCommand{"OPEN", {dir.file("folder with space")}}));
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    const std::string item = dir.file(std::string(name) + ".txt");
    EXPECT_EQ(PlanShellOpen(item, "OPEN"), (ShellCommand{"OPEN", {item}}));
  }
  // Addresses name no file on disk and still get a plan; the space and "$(x)" must reach the
  // opener unchanged.
  EXPECT_EQ(PlanShellOpen("https://example.org/a b?c=$(x)", "OPEN"),
            (ShellCommand{"OPEN", {"https://example.org/a b?c=$(x)"}}));
  EXPECT_EQ(PlanShellOpen("mailto:someone@example.org", "OPEN"), (ShellCommand{"OPEN", {"mailto:someone@example.org"}}));
}

// Every item here must give no plan at all, not an opener call bound to fail. "--help" must not
// reach the opener as an option, "rm -rf nothing" is not split into a program and arguments, and
// neither "x:" nor a drive letter counts as an address. The explicit length 8 covers "with", the
// NUL and "nul"; without it the string would stop at "with".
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

TEST(ShellPlanTest, BareNamesAreFoundInPathOnlyAndLeadingDashFilesAreMadeAbsolute) {
  TempFolder dir;
  dir.Write("-rf", "x");
  MakeExecutable(dir, "-tool", "#!/bin/sh\n");
  dir.Write("notes.txt", "x");
  // A program of the same name as one on PATH, in the folder the dock was started from.
  MakeExecutable(dir, "sh", "#!/bin/sh\n");
  CurrentFolder here(dir.path());
  // Read back from the system instead of taken from dir.path(): if the temporary path contains a
  // symbolic link, the two spellings differ.
  const std::string cwd = std::filesystem::current_path().string() + "/";
  std::filesystem::create_directory(dir.file("-d"));
  dir.Write("-d/x", "x");
  EXPECT_EQ(PlanShellOpen("./-rf", "OPEN"), (ShellCommand{"OPEN", {"./-rf"}}));
  // The slash makes this a path, but its leading dash would look like an option to the opener, so
  // the plan puts the working folder in front. "./-rf" starts with a dot and passes as written.
  EXPECT_EQ(PlanShellOpen("-d/x", "OPEN"), (ShellCommand{"OPEN", {cwd + "-d/x"}}));
  EXPECT_EQ(PlanShellOpen("./-tool", "OPEN"), (ShellCommand{"./-tool", {}}));
  // Bare names never mean the working folder's files.
  for (const char* bare : {"-rf", "-tool", "notes.txt"}) {
    SCOPED_TRACE(bare);
    // All three files exist in the working folder, so a plan here would mean that folder had been
    // searched.
    EXPECT_EQ(PlanShellOpen(bare, "OPEN"), std::nullopt);
  }
  // Two programs match: the one just written in the working folder and the system's. The plan has
  // to hold an absolute path to the second, which the checks below establish without assuming
  // where sh is installed.
  const auto sh = PlanShellOpen("sh", "OPEN");
  ASSERT_TRUE(sh.has_value());
  EXPECT_EQ(sh->Program.front(), '/');
  EXPECT_EQ(std::filesystem::path(sh->Program).filename(), "sh");
  EXPECT_NE(sh->Program, cwd + "sh");
  EXPECT_EQ(access(sh->Program.c_str(), X_OK), 0);
  EXPECT_TRUE(sh->Args.empty());
}

// The program's own name is the difficult text this time. Each script reports "0" and its folder,
// so a name split at a space or read by a shell would fail to start or change the count.
TEST(SpawnDetachedTest, ProgramStartsWithNoArgumentsInTheCurrentFolderAndLeavesNoZombie) {
  TempFolder dir;
  const std::string out = dir.file("out");
  // $# and $PWD of the started program, written where the test can read them.
  const std::string script = "#!/bin/sh\necho \"$# $PWD\" > '" + out + "'\n";
  CurrentFolder here(dir.path());
  for (const char* name : kHostile) {
    SCOPED_TRACE(name);
    // Without this the wait would accept the previous round's output at once.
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
    // With WNOHANG, waitpid gives 0 for a child still running and a pid for one waiting to be
    // reaped. Only a process with no children gets -1 with ECHILD, so this rules out both.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// The opener prints one argument per line, so "with space.txt" split in two would add a line and a
// lost argument would leave just "end". The names used here contain no line break, which would
// blur that count. The rename keeps the test from reading after the first line.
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

// Though the program runs detached, a failure to start it must come back to the caller: for a
// missing path, a file without execute permission, a bare name not on PATH and an empty name.
TEST(SpawnDetachedTest, MissingOrUnrunnableProgramsFail) {
  TempFolder dir;
  dir.Write("not-executable", "#!/bin/sh\n");
  EXPECT_FALSE(SpawnDetached(dir.file("missing"), {}));
  EXPECT_FALSE(SpawnDetached(dir.file("not-executable"), {}));
  EXPECT_FALSE(SpawnDetached("no-such-program-anywhere", {}));
  EXPECT_FALSE(SpawnDetached("", {}));
  errno = 0;
  // A failed start must not leave a child behind either.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// --- desktop entries ---

const char kEntryHead[] = "[Desktop Entry]\nType=Application\nName=Test\n";

// Builds a user folder and two system folders of entries. "both.desktop" exists in the user's and
// in a system one, and the user's wins. "system.desktop" is found in the second system folder, as
// the first is empty, and the trailing slash on that folder must not double in the result.
TEST(DesktopEntryPlanTest, EntriesByPathOrInstalledNameGoToTheEntryLauncher) {
  TempFolder dir;
  for (const char* sub : {"data/applications", "user/applications", "sys/applications"})
    std::filesystem::create_directories(dir.file(sub));
  dir.Write("mine.desktop", kEntryHead);
  std::filesystem::create_directory(dir.file("folder.desktop"));
  MakeExecutable(dir, "executable.desktop", kEntryHead);  // entries on a desktop often are
  dir.Write("user/applications/both.desktop", kEntryHead);
  dir.Write("sys/applications/both.desktop", kEntryHead);
  dir.Write("sys/applications/system.desktop", kEntryHead);
  dir.Write("system.desktop", kEntryHead);  // beside the installed one, in the working folder
  testing_support::EnvironmentVariable dataHome("XDG_DATA_HOME", dir.file("user"));
  testing_support::EnvironmentVariable dataDirs("XDG_DATA_DIRS", dir.file("data") + ":" + dir.file("sys") + "/");
  CurrentFolder here(dir.path());
  const std::string cwd = std::filesystem::current_path().string() + "/";
  const auto launch = [](const std::string& path) { return ShellCommand{"gio", {"launch", path}}; };
  // A slash in the item makes it a path, so "sub/system.desktop" is not looked up among installed
  // entries. An executable entry still goes to the launcher instead of being run itself, and a
  // folder with the suffix is no entry. A relative path gets the working folder put in front
  // without being tidied, hence the "/./" in the expected text.
  const struct {
    std::string item;
    std::optional<ShellCommand> expected;
  } cases[] = {
      {dir.file("mine.desktop"), launch(dir.file("mine.desktop"))},
      {dir.file("executable.desktop"), launch(dir.file("executable.desktop"))},
      // A bare name is an installed entry only, never one in the working folder.
      {"mine.desktop", std::nullopt},
      {"./mine.desktop", launch(cwd + "./mine.desktop")},
      {"system.desktop", launch(dir.file("sys/applications/system.desktop"))},
      {"both.desktop", launch(dir.file("user/applications/both.desktop"))},
      {"missing.desktop", std::nullopt},
      {dir.file("missing.desktop"), std::nullopt},
      {dir.file("folder.desktop"), std::nullopt},
      {"sub/system.desktop", std::nullopt},
      {".desktop", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(PlanShellOpen(c.item, "OPEN"), c.expected);
  }
  // Without XDG_DATA_HOME the user's entries are in ~/.local/share/applications.
  testing_support::EnvironmentVariable noDataHome("XDG_DATA_HOME", std::nullopt);
  // HOME is redirected as well, so the fallback is looked up inside the temporary folder and not
  // in the real user's.
  testing_support::EnvironmentVariable home("HOME", dir.file("h"));
  std::filesystem::create_directories(dir.file("h/.local/share/applications"));
  dir.Write("h/.local/share/applications/home.desktop", kEntryHead);
  EXPECT_EQ(PlanShellOpen("home.desktop", "OPEN"), launch(dir.file("h/.local/share/applications/home.desktop")));
}

// Runs a planned command and waits for it (the entry launcher returns once it has started
// the entry's program, or failed to).
int RunAndWait(const ShellCommand& command) {
  // The child inherits the environment as it is now, so a PATH set by the calling test also
  // decides which launcher execvp finds.
  const pid_t pid = fork();
  if (pid == 0) {
    // The pointers borrow the command's strings, which stay alive until exec replaces the process.
    // The const_cast only satisfies execvp's signature.
    std::vector<char*> argv{const_cast<char*>(command.Program.c_str())};
    for (const auto& a : command.Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);  // the launcher's complaints
    execvp(argv[0], argv.data());
    // Reached only if exec failed. _exit skips the exit handlers and stream flushing copied from
    // the test process, which could otherwise print buffered test output twice. 127 is the shell's
    // usual status for a command not found.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A launcher ended by a signal has no exit status and gives -1, which the tests count as a
  // failure like any other non-zero value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An entry whose program appends its arguments, each in brackets, as one line to "marker".
class DesktopEntryLaunchTest : public ::testing::Test {
 protected:
  // Arguments "a" and "b c" add the line "[a][b c]". The script appends, so a second run shows up
  // as a second line instead of overwriting the first.
  void SetUp() override {
    MakeExecutable(dir_, "mark", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + dir_.file("marker") +
                                     "'\necho >> '" + dir_.file("marker") + "'\n");
  }
  std::string Entry(const std::string& name, const std::string& body) {
    dir_.Write(name, body);
    return dir_.file(name);
  }
  std::optional<ShellCommand> Plan(const std::string& entry) { return PlanShellOpen(entry, "OPEN"); }
  TempFolder dir_;
};

// The dollar sign is escaped twice in the entry: the file holds two backslashes before it, reading
// the value leaves one, and unquoting the argument removes that. The program should then get the
// plain text "$(touch ...)". Unquoted a;b stays one argument.
TEST_F(DesktopEntryLaunchTest, TheEntrysProgramRunsOnceWithItsArgumentsAndNoShell) {
  // Quoted arguments keep ';' and "$(...)" as text; field codes with no file are dropped.
  const std::string entry = Entry("app.desktop", std::string(kEntryHead) + "Exec=" + dir_.file("mark") +
                                                     " \"semi;colon\" \"\\\\$(touch " + dir_.file("pwned") +
                                                     ")\" a;b %f %U 'single quoted'\n");
  const auto plan = Plan(entry);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(RunAndWait(*plan), 0);
  ASSERT_TRUE(WaitForFile(dir_, "marker"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a second run
  EXPECT_EQ(dir_.Read("marker"), "[semi;colon][$(touch " + dir_.file("pwned") + ")][a;b][single quoted]\n");
  EXPECT_FALSE(dir_.Exists("pwned"));
}

TEST_F(DesktopEntryLaunchTest, EntriesThatCannotStartStartNothing) {
  // Apart from the two entries without an Exec line and the one naming a missing program, these
  // point at the marking script, so a wrongly accepted entry would leave a marker.
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"no-exec.desktop", kEntryHead},
      {"link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=file:///\nExec=" + dir_.file("mark") + " link\n"},
      {"malformed.desktop", "not an entry\nExec=" + dir_.file("mark") + " bad\n"},
      {"missing-program.desktop", std::string(kEntryHead) + "Exec=" + dir_.file("no-such-program") + " x\n"},
      {"empty.desktop", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = Plan(Entry(c.name, c.body));
    // A plan is expected even for an empty or malformed entry: the failure has to come from the
    // launcher's exit status.
    ASSERT_TRUE(plan.has_value());
    EXPECT_NE(RunAndWait(*plan), 0);
  }
  EXPECT_FALSE(dir_.Exists("marker"));
}

TEST_F(DesktopEntryLaunchTest, ATerminalEntryRunsInTheTerminalTheLauncherFinds) {
  const std::string entry =
      Entry("term.desktop", std::string(kEntryHead) + "Terminal=true\nExec=" + dir_.file("mark") + " in-terminal\n");
  const auto plan = Plan(entry);
  ASSERT_TRUE(plan.has_value());
  // Only the launcher on the path: no terminal, nothing runs.
  std::filesystem::create_directory(dir_.file("bin"));
  // The link makes the launcher reachable while the rest of the usual PATH is hidden, so an
  // installed terminal cannot be picked up. It has to be resolved before PATH is replaced below.
  std::filesystem::create_symlink(FindOnPath("gio"), dir_.file("bin/gio"));
  {
    testing_support::EnvironmentVariable path("PATH", dir_.file("bin"));
    EXPECT_NE(RunAndWait(*plan), 0);
  }
  EXPECT_FALSE(dir_.Exists("marker"));
  // A terminal on the path gets the entry's command line to run, after its "-e".
  MakeExecutable(dir_, "bin/xterm",
                 "#!/bin/sh\n[ \"$1\" = -e ] && printf 'terminal' >> '" + dir_.file("marker") + "'\nshift\nexec \"$@\"\n");
  {
    // The scripts still run with this short PATH: their first line names /bin/sh in full, and what
    // they call is built into the shell.
    testing_support::EnvironmentVariable path("PATH", dir_.file("bin"));
    EXPECT_EQ(RunAndWait(*plan), 0);
  }
  ASSERT_TRUE(WaitForFile(dir_, "marker"));
  // The terminal script writes "terminal" without a newline, drops "-e" and runs the rest, so the
  // entry's own output completes the same line. A first argument other than "-e" would leave that
  // word out.
  EXPECT_EQ(dir_.Read("marker"), "terminal[in-terminal]\n");
}

class ShellOpenTest : public testing_support::SimulatedDesktopFixture {};

// Goes through ShellExecuteOpen with the fixture's desktop, which records requests and starts
// separately. All four items are recorded, including the missing and the empty one, but just the
// two with a plan lead to a start.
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
  // The size must be asserted before the entries are indexed, or a missing start would read past
  // the end.
  ASSERT_EQ(desktop().Spawns().size(), 2u);
  EXPECT_EQ(desktop().Spawns()[0].Program, dir.file("tool"));
  EXPECT_TRUE(desktop().Spawns()[0].Args.empty());
  EXPECT_EQ(desktop().Spawns()[1].Program, "xdg-open");
  EXPECT_EQ(desktop().Spawns()[1].Args, std::vector<std::string>{dir.file("a b.png")});
}

}  // namespace
