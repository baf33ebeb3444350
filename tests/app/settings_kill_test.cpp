// The launcher killed (SIGKILL) at random moments while it writes its settings on the way
// out: whatever the moment, config.ini is the old file or the new one, whole, and files
// that cut-short writes leave do not pile up. The settings file is large (some 4 MB), so
// that the write takes long enough for kills to land inside it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/launcher_fixture.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// The program in a child process on the simulated desktop in `folder`: it starts, flips the
// hint of button 3 between "A" and "B" (so the new file differs from the old one, and the
// file only ever takes two forms), tells `notify` that it begins to end, and ends as the
// session ends it, which writes the settings.
[[noreturn]] void EndInChild(const std::string& folder, int notify) {
  platform::OverrideExeFolder(folder);
  {
    auto desktop = std::make_unique<platform::SimulatedDesktop>();
    platform::SimulatedDesktop* d = desktop.get();
    d->SetSingleMonitor(1920, 1080, 40);
    platform::TApplication application(std::move(desktop));
    InitApplication(application);
    TForm1* f = application.CreateForm<TForm1>();
    application.Run();
    auto& hint = f->FButtons[3].Hint;
    hint = std::string(hint.str() == "A" ? "B" : "A");
    const char c = 1;
    if (::write(notify, &c, 1) != 1) ::_exit(3);
    d->TriggerEndSession();
    application.RemoveComponent(application.MainForm()).reset();
  }
  ::_exit(0);
}

struct Child {
  pid_t pid = -1;
  int notified = -1;  // read end: one byte once the ending begins
};

Child StartChild(const std::string& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    EndInChild(folder, fds[1]);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

bool AwaitEnding(const Child& c) {
  char byte = 0;
  const bool ok = ::read(c.notified, &byte, 1) == 1;
  ::close(c.notified);
  return ok;
}

int Reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

class SettingsKillTest : public LauncherFixture {};

TEST_F(SettingsKillTest, AKillWhileTheSettingsAreWrittenLeavesTheOldOrTheNewFile) {
  // Some 4 MB of sections of other programs around the six of the dock.
  std::string big;
  for (int i = 0; big.size() < (4u << 20); ++i) {
    big += "[other" + std::to_string(i) + "]\nkey=" + std::string(200, static_cast<char>('a' + i % 26)) + "\n";
    if (i == 1000) big += "[button3]\nHint=start\n";
  }
  dir_.Write("config.ini", big);
  const std::string file = dir_.file("config.ini");

  // Whole endings give the two forms of the file, and how long an ending takes.
  const auto endWhole = [&] {
    Child c = StartChild(dir_.path());
    EXPECT_TRUE(AwaitEnding(c));
    const auto began = Clock::now();
    EXPECT_EQ(Reap(c.pid), 0);
    return Clock::now() - began;
  };
  const auto whole = endWhole();
  const std::string withA = ReadAll(file);
  endWhole();
  const std::string withB = ReadAll(file);
  endWhole();
  ASSERT_EQ(ReadAll(file), withA) << "an ending does not write the same file from the same settings";
  ASSERT_NE(withA, withB);
  std::printf("a whole ending with a %zu-byte settings file takes %lld ms\n", withA.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));
  std::fflush(stdout);

  std::mt19937 rng(13);
  std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
  int keptOld = 0, keptNew = 0;
  for (int run = 1; run <= 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string old = ReadAll(file);
    const std::string& next = old == withA ? withB : withA;
    Child c = StartChild(dir_.path());
    ASSERT_TRUE(AwaitEnding(c));
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    ::kill(c.pid, SIGKILL);
    Reap(c.pid);
    const std::string now = ReadAll(file);
    ASSERT_TRUE(now == old || now == next) << "config.ini is neither the old nor the new file: " << now.size()
                                           << " bytes, old and new " << old.size() << " and " << next.size();
    ++(now == old ? keptOld : keptNew);
    // A kill between naming the new file and the rename leaves it (a moment of a few
    // microseconds); the next write removes it, so they never pile up.
    ASSERT_LE(FolderEntries(dir_.path()).size(), 2u) << "writes cut short left files behind";
  }
  endWhole();
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"config.ini"});
  std::printf("200 kills: %d left the old settings file, %d the new one\n", keptOld, keptNew);
  // Kills spread over the whole ending land both before and after the file is replaced;
  // only one kind would mean the kills missed the write.
  EXPECT_GT(keptOld, 0);
  EXPECT_GT(keptNew, 0);
}

}  // namespace
}  // namespace app
