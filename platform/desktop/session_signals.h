#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into a call on the GUI thread. The
// signal handler only writes one byte into a pipe; the Qt loop reads it.
//
// The first termination signal asks the program to end; from then on it is ending. Signals
// that come with it (a session sends SIGTERM and SIGHUP together at logout) belong to that
// one ending. A termination signal more than two seconds after the ending began, or the same
// signal for the third time, ends the process at once, by that signal, without waiting for
// the GUI thread: the ending may be stuck (a save to a folder that hangs), and whoever
// insists wants the process gone.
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

  // The program is ending for another reason (the display went away): termination signals
  // from now on count as they do after a signal that began the ending.
  void MarkEnding();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
