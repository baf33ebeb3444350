// One dock per settings folder: the lock taken, held by another process, left by a process
// that died, and kept in the runtime folder for a folder that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/runtime/instance_lock.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using platform::InstanceLock;
using platform::LockSettingsFolder;
using platform::RuntimeLockFile;
using testing_support::TempFolder;
using State = InstanceLock::State;

// Another process that locks `file` as a running dock does and keeps it until it is killed.
// The child makes system calls only: it is a copy of a process that may have threads.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& file) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const char* path = file.c_str();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path, O_RDWR | O_CREAT, 0600);
      struct flock lock{};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 1 : 0;
      if (ok) {
        // Its process id as the dock writes it, digit by digit (no allocation after fork).
        char digits[16];
        int n = 0;
        for (unsigned v = static_cast<unsigned>(::getpid()); v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
        char text[17];
        for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
        text[n] = '\n';
        (void)!::pwrite(fd, text, static_cast<std::size_t>(n + 1), 0);
      }
      (void)!::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    held_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~OtherProcess() { Kill(); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  // Dies at once, as a crashed dock: nothing of it unlocks the file on the way.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

TEST(InstanceLockTest, TakenHeldOrLeftByADeadProcessPerSettingsFolder) {
  TempFolder runtime;
  const struct {
    const char* what;
    // Prepares `folder`; answers the process that holds its lock, if any.
    std::function<std::unique_ptr<OtherProcess>(const std::string& folder)> setUp;
    bool readOnly;
    State expected;
  } cases[] = {
      {"a folder no one locks", [](const std::string&) { return nullptr; }, false, State::Taken},
      {"a folder another dock holds",
       [](const std::string& folder) { return std::make_unique<OtherProcess>(folder + "dock.lock"); }, false,
       State::Held},
      {"a lock left by a dock that died",
       [](const std::string& folder) {
         OtherProcess dead(folder + "dock.lock");
         EXPECT_TRUE(dead.Held());
         dead.Kill();
         return nullptr;
       },
       false, State::Taken},
      {"a read-only folder no one locks", [](const std::string&) { return nullptr; }, true, State::Taken},
      {"a read-only folder another dock holds",
       [&runtime](const std::string& folder) {
         return std::make_unique<OtherProcess>(RuntimeLockFile(folder, runtime.path()));
       },
       true, State::Held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder settings;
    settings.Write("config.ini", "[button0]\nHint=kept\n");
    const std::unique_ptr<OtherProcess> other = c.setUp(settings.path());
    if (other) {
      ASSERT_TRUE(other->Held());
    }
    if (c.readOnly) {
      ASSERT_EQ(::chmod(settings.path().c_str(), 0555), 0);
    }
    const InstanceLock lock = LockSettingsFolder(settings.path(), runtime.path());
    EXPECT_EQ(lock.state(), c.expected) << lock.Error();
    if (c.expected == State::Held) {
      EXPECT_EQ(lock.Holder(), other->Pid());
    }
    // A folder that cannot be written keeps no lock file: the runtime folder does.
    const std::string expectedFile =
        c.readOnly ? RuntimeLockFile(settings.path(), runtime.path()) : settings.path() + "dock.lock";
    EXPECT_EQ(lock.File(), expectedFile);
    EXPECT_EQ(expectedFile.rfind(runtime.path(), 0) == 0, c.readOnly) << expectedFile;
    EXPECT_EQ(settings.Read("config.ini"), "[button0]\nHint=kept\n");
    // While this process holds it, every other one finds it held.
    if (lock.state() == State::Taken) {
      OtherProcess second(lock.File());
      EXPECT_FALSE(second.Held());
    }
  }
}

// Parts of the dock may open the lock file for a look of their own (a file dialog showing
// the settings folder guesses each file's type); closing that descriptor keeps the lock.
TEST(InstanceLockTest, OpeningAndClosingTheLockFileKeepsTheLock) {
  TempFolder runtime, settings;
  const InstanceLock lock = LockSettingsFolder(settings.path(), runtime.path());
  ASSERT_EQ(lock.state(), State::Taken) << lock.Error();
  const int look = ::open(lock.File().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(look, 0);
  char head[16];
  (void)!::read(look, head, sizeof head);
  ::close(look);
  OtherProcess second(lock.File());
  EXPECT_FALSE(second.Held());
  const InstanceLock again = LockSettingsFolder(settings.path(), runtime.path());
  EXPECT_EQ(again.state(), State::Held);
  EXPECT_EQ(again.Holder(), ::getpid());
}

TEST(InstanceLockTest, DocksOnOtherFoldersRunSideBySide) {
  TempFolder runtime, first, second;
  OtherProcess firstDock(first.path() + "dock.lock");
  ASSERT_TRUE(firstDock.Held());
  EXPECT_EQ(LockSettingsFolder(second.path(), runtime.path()).state(), State::Taken);
  // Read-only folders too: each has a runtime lock of its own.
  ASSERT_EQ(::chmod(first.path().c_str(), 0555), 0);
  ASSERT_EQ(::chmod(second.path().c_str(), 0555), 0);
  EXPECT_NE(RuntimeLockFile(first.path(), runtime.path()), RuntimeLockFile(second.path(), runtime.path()));
  OtherProcess readOnlyDock(RuntimeLockFile(first.path(), runtime.path()));
  ASSERT_TRUE(readOnlyDock.Held());
  EXPECT_EQ(LockSettingsFolder(second.path(), runtime.path()).state(), State::Taken);
}

TEST(InstanceLockTest, EveryPathToAFolderFindsTheSameRuntimeLock) {
  TempFolder runtime, root;
  std::filesystem::create_directory(root.file("real"));
  std::filesystem::create_directory_symlink(root.file("real"), root.file("link"));
  EXPECT_EQ(RuntimeLockFile(root.file("link/"), runtime.path()), RuntimeLockFile(root.file("real/"), runtime.path()));
  EXPECT_EQ(RuntimeLockFile(root.file("real/"), runtime.path()),
            RuntimeLockFile(root.file("real/"), runtime.path().substr(0, runtime.path().size() - 1)));
  EXPECT_EQ(RuntimeLockFile(root.file("real/"), ""), "");
  EXPECT_EQ(RuntimeLockFile(root.file("real/"), "relative/run"), "");
}

TEST(InstanceLockTest, AReadOnlyFolderWithoutARuntimeFolderRunsUnlockedAndSaysWhy) {
  TempFolder settings;
  ASSERT_EQ(::chmod(settings.path().c_str(), 0555), 0);
  const InstanceLock lock = LockSettingsFolder(settings.path(), "");
  EXPECT_EQ(lock.state(), State::Failed);
  EXPECT_NE(lock.Error().find("XDG_RUNTIME_DIR"), std::string::npos) << lock.Error();
}

TEST(InstanceLockTest, ProgramsTheDockStartsDoNotKeepItsLock) {
  TempFolder settings, runtime;
  pid_t child = -1;
  {
    const InstanceLock lock = LockSettingsFolder(settings.path(), runtime.path());
    ASSERT_EQ(lock.state(), State::Taken);
    char sleep[] = "sleep", seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  }
  // The dock has ended; the program it started runs on.
  OtherProcess next(settings.path() + "dock.lock");
  EXPECT_TRUE(next.Held());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
