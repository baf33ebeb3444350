#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into a call on the GUI thread. The
// signal handler only writes one byte into a pipe; the Qt loop reads it.
#include <functional>
#include <memory>

namespace platform {

class SessionSignals {
 public:
  // Installs the handlers; `onSignal` runs on the GUI thread once per signal received.
  explicit SessionSignals(std::function<void()> onSignal);
  ~SessionSignals();  // restores the previous handlers
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
