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
#include <vector>

#include "tests/display/display_support.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Well above what an ending takes, well below the probe's stuck save of a minute.
constexpr auto kEndBound = std::chrono::seconds(10);

class ProbeProcess {
 public:
  // `environment`: the probe's whole environment; this process's when empty.
  explicit ProbeProcess(const std::string& mode, const std::vector<std::string>& environment = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dir_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string log = dir_.file("log");
    const char* argv[] = {DOCK_SESSION_END_PROBE, log.c_str(), mode.c_str(), nullptr};
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    char** envp = environment.empty() ? environ : env.data();
    if (posix_spawn(&pid_, DOCK_SESSION_END_PROBE, &actions, nullptr, const_cast<char**>(argv), envp) != 0) pid_ = -1;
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
  std::string Read(const std::string& name) const { return dir_.Exists(name) ? dir_.Read(name) : ""; }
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

// Signals sent back to back, as a session sends them at logout (SIGTERM and SIGHUP to the
// whole scope, delivered lowest number first): one ending, which saves and ends normally.
TEST(SessionEndTest, TerminationSignalsThatComeTogetherCloseTheMainFormOnceOnTheGuiThread) {
  const std::vector<std::vector<int>> cases = {
      {SIGTERM}, {SIGINT}, {SIGHUP}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM, SIGINT}, {SIGINT, SIGINT}};
  for (const auto& signals : cases) {
    std::string names;
    for (const int s : signals) names += std::string(strsignal(s)) + "; ";
    SCOPED_TRACE(names);
    ProbeProcess probe("plain");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
    for (const int s : signals) probe.Signal(s);
    const int status = probe.WaitForEnd(kEndBound);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
    EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\n") << probe.Stderr();
  }
}

// The session sends its signals together, but one may come late: after the ending is over
// and the desktop gone, it belongs to the same ending and does not kill the process.
TEST(SessionEndTest, ASignalOfTheSameEndingAfterTheTeardownDoesNotKillTheProcess) {
  ProbeProcess probe("late-signal");
  ASSERT_TRUE(probe.Started());
  ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
  probe.Signal(SIGTERM);
  const int status = probe.WaitForEnd(kEndBound);
  EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\nafter a late signal\n") << probe.Stderr();
}

// A sender that insists ends a stuck ending at once: a termination signal after the grace
// of two seconds, or the same signal for the third time.
TEST(SessionEndTest, AnInsistingTerminationSignalEndsAStuckEndingAtOnce) {
  const struct {
    std::vector<int> signals;  // after the ending began with SIGTERM or the first of these
    bool afterGrace;
  } cases[] = {
      {{SIGTERM, SIGTERM}, true}, {{SIGINT, SIGINT}, true}, {{SIGHUP, SIGTERM}, true},
      {{SIGTERM, SIGINT}, true},  {{SIGINT, SIGINT, SIGINT}, false},
  };
  for (const auto& c : cases) {
    std::string names;
    for (const int s : c.signals) names += std::string(strsignal(s)) + "; ";
    SCOPED_TRACE(names + (c.afterGrace ? "after the grace" : "at once"));
    ProbeProcess probe("stuck-save");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitForLog("ready")) << probe.Stderr();
    const auto began = Clock::now();
    probe.Signal(c.signals.front());
    ASSERT_TRUE(probe.WaitForLog("saving")) << probe.Stderr();
    if (c.afterGrace) {
      // Within the grace a further signal belongs to the same ending: the save goes on.
      probe.Signal(c.signals.back());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // (Judged only when the machine was quick enough to send it well within the grace.)
      if (Clock::now() - began < std::chrono::milliseconds(1700)) {
        ASSERT_EQ(probe.WaitForEnd(std::chrono::milliseconds(0)), -1) << "ended within the grace";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
    for (std::size_t i = 1; i < c.signals.size(); ++i) {
      // Apart: a signal sent while the same one is still pending is merged with it.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      probe.Signal(c.signals[i]);
    }
    const int status = probe.WaitForEnd(kEndBound);
    ASSERT_GE(status, 0) << "the insisting signal did not end the process";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signals.back()) << Describe(status);
    EXPECT_EQ(probe.Log(), "ready\nclose on the GUI thread\nloop ended\nsaving\n");
  }
}

// Qt is started with our choices of platform and scaling, but a program the dock starts gets
// the environment the dock was started with.
TEST(SessionEndTest, StartedProgramsGetTheEnvironmentTheProgramWasStartedWith) {
  std::vector<std::string> base;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("QT_ENABLE_HIGHDPI_SCALING=", 0) != 0)
      base.push_back(entry);
  }
  const struct {
    std::vector<std::string> added;
    std::vector<std::string> expected;  // the two variables as the started program sees them
  } cases[] = {
      {{}, {}},
      {{"QT_QPA_PLATFORM=xcb"}, {"QT_QPA_PLATFORM=xcb"}},
      {{"QT_ENABLE_HIGHDPI_SCALING=1"}, {"QT_ENABLE_HIGHDPI_SCALING=1"}},
      {{"QT_QPA_PLATFORM="}, {"QT_QPA_PLATFORM="}},
  };
  for (const auto& c : cases) {
    std::string added;
    for (const auto& a : c.added) added += a + " ";
    SCOPED_TRACE("started with: " + added);
    std::vector<std::string> environment = base;
    environment.insert(environment.end(), c.added.begin(), c.added.end());
    ProbeProcess probe("spawn-env", environment);
    ASSERT_TRUE(probe.Started());
    const int status = probe.WaitForEnd(kEndBound);
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status) << probe.Stderr();
    std::string seenText;
    for (int i = 0; i < 250 && (seenText = probe.Read("log.env")).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(seenText.empty()) << "the started program wrote nothing";
    std::vector<std::string> seen;
    std::size_t at = 0;
    for (std::size_t end; (end = seenText.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = seenText.substr(at, end - at);
      if (line.rfind("QT_QPA_PLATFORM=", 0) == 0 || line.rfind("QT_ENABLE_HIGHDPI_SCALING=", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, c.expected);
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
