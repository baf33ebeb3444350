#include "platform/desktop/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace platform {

int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment) {
  if (program.empty()) return 0;
  // The child's environment is made before the fork: no allocation after it.
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& mine : environment) {
      const auto eq = mine.find('=');
      replaced |= eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(mine).substr(0, eq + 1);
    }
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& mine : environment) envp.push_back(const_cast<char*>(mine.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const bool isPath = program.find('/') != std::string::npos;

  // The grandchild's exec result comes back through a close-on-exec pipe: nothing read
  // means exec succeeded.
  int pipeFd[2];
  if (pipe2(pipeFd, O_CLOEXEC) != 0) return 0;

  const pid_t child = fork();
  if (child < 0) {
    close(pipeFd[0]);
    close(pipeFd[1]);
    return 0;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent may have other threads.
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      const int err = errno;
      (void)!write(pipeFd[1], &err, sizeof err);
      _exit(1);
    }
    if (grandchild == 0) {
      for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
      if (isPath) {
        execve(program.c_str(), argv.data(), envp.data());
      } else {
        execvpe(program.c_str(), argv.data(), envp.data());
      }
      const int err = errno;
      (void)!write(pipeFd[1], &err, sizeof err);
      _exit(127);
    }
    _exit(0);
  }
  close(pipeFd[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(pipeFd[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(pipeFd[0]);
  // The intermediate child led the new session: its id names the program's process group.
  return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<int>(child) : 0;
}

}  // namespace platform
