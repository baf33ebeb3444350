#pragma once
// The launcher's side of the desktop's startup-notification protocol: each start from the
// dock is announced to the window manager (and to anyone showing a busy cursor) with the
// time of the user's action that caused it, its id goes into the started program's
// environment (DESKTOP_STARTUP_ID), and the sequence ends when the program shows a window
// or after the time-out. A window manager gives the focus to the new window by that time,
// although the dock itself never takes the focus. Inert without an X display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/managed_windows.h"

namespace platform::x11 {

class StartupNotification {
 public:
  StartupNotification();
  ~StartupNotification();
  StartupNotification(const StartupNotification&) = delete;
  StartupNotification& operator=(const StartupNotification&) = delete;

  // Begins the sequence of starting `program` for the user's action at server time
  // `timestamp`; answers its id for the program's environment (empty: none begun).
  std::string Begin(const std::string& program, std::uint32_t timestamp);
  // The program of sequence `id` runs as process group `group`; 0: it did not start, and
  // the sequence ends now.
  void Started(const std::string& id, int group);
  // Ends every sequence whose program (its process or group) has a window in `windows`.
  void WindowsChanged(const std::vector<TManagedWindow>& windows);
  bool Pending() const;

  // The protocol's time-out for programs that never show a window of their own.
  static constexpr int kTimeoutMs = 15000;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
