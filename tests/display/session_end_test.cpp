// The real desktop ending the program: each case runs the application in a process of its
// own on this display (a termination signal leaves a process ending for good) and sends it
// termination signals as a session does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/display/display_support.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Well above what an ending takes, well below the probe's stuck save of a minute.
constexpr auto kEndBound = std::chrono::seconds(10);

class ProbeProcess {
 public:
  explicit ProbeProcess(const std::string& mode) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string log = dir_.file("log");
    const char* argv[] = {DOCK_SESSION_END_PROBE, log.c_str(), mode.c_str(), nullptr};
    if (posix_spawn(&pid_, DOCK_SESSION_END_PROBE, &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProbeProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  std::string Log() const { return dir_.Exists("log") ? dir_.Read("log") : ""; }
  std::string Stderr() const { return dir_.Read("stderr"); }
  bool WaitForLog(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    const auto deadline = Clock::now() + timeout;
    while (Log().find(line + "\n") == std::string::npos) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  void Signal(int signal) const { kill(pid_, signal); }
  // The wait status once the process has ended within `timeout`, or -1.
  int WaitForEnd(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return status;
  }

 private:
  testing_support::TempFolder dir_;
  pid_t pid_ = -1;
};

std::string Describe(int status) {
  if (status < 0) return "still running";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

TEST(SessionEndTest, ATerminationSignalClosesTheMainFormOnTheGuiThreadAndEndsTheLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ProbeProcess probe("plain");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
    probe.Signal(signal);
    const int status = probe.WaitForEnd(kEndBound);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
    EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\n") << probe.Stderr();
  }
}

TEST(SessionEndTest, ASecondTerminationSignalEndsAStuckEndingAtOnce) {
  const struct {
    int first;
    int second;
  } cases[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGHUP, SIGTERM}, {SIGTERM, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
    ProbeProcess probe("stuck-save");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
    probe.Signal(c.first);
    ASSERT_TRUE(probe.WaitForLog("saving")) << probe.Stderr();
    probe.Signal(c.second);
    const int status = probe.WaitForEnd(kEndBound);
    ASSERT_GE(status, 0) << "the second signal did not end the process";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second) << Describe(status);
    EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\nsaving\n");
  }
}

TEST(SessionEndTest, AnEndingClosesAnOpenErrorReportAndWritesErrorsToStandardError) {
  ProbeProcess probe("open-report");
  ASSERT_TRUE(probe.Started());
  ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
  // The report's box is up: the loop waits for someone to press its button.
  ASSERT_TRUE(display_support::RunTool("timeout 20 xdotool search --sync --onlyvisible --name '^probe$' >/dev/null"));
  probe.Signal(SIGTERM);
  const int status = probe.WaitForEnd(kEndBound);
  ASSERT_GE(status, 0) << "the open box kept the program from ending";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\n");
  const std::string err = probe.Stderr();
  EXPECT_NE(err.find("probe: Something failed before the ending\n"), std::string::npos) << err;
  EXPECT_NE(err.find("probe: Unable to write to the probe's settings\n"), std::string::npos) << err;
}

}  // namespace
