#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into a call on the GUI thread. The
// signal handler only writes one byte into a pipe; the Qt loop reads it.
//
// The first termination signal asks the program to end; from then on it is ending, and a
// further termination signal ends the process at once, by that signal, without waiting for
// the GUI thread: the ending may be stuck (a save to a folder that hangs), and whoever sends
// the second signal wants the process gone.
#include <functional>
#include <memory>

namespace platform {

class SessionSignals {
 public:
  // Installs the handlers; `onSignal` runs on the GUI thread for the signal that starts the
  // ending.
  explicit SessionSignals(std::function<void()> onSignal);
  ~SessionSignals();  // restores the previous handlers
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

  // The program is ending for another reason (the session manager asked): the next
  // termination signal ends the process at once.
  void MarkEnding();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
