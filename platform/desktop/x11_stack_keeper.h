#pragma once
// Keeps a window the window manager does not manage (override-redirect) above the managed
// windows: whenever the stacking of the screen's top-level windows changes, or the active
// window does, the window is raised again over every mapped managed window, unless the
// active window is fullscreen over it; then it goes below, until that window leaves
// fullscreen or another becomes active. Windows of our own (menus, dialogs) and other
// override-redirect windows (menus, a screen locker) stay above it. Driven by the server's
// events through Qt's queue: nothing is polled. Inert without an X display.
#include <cstdint>
#include <memory>

namespace platform::x11 {

class StackKeeper {
 public:
  explicit StackKeeper(std::uintptr_t window);
  ~StackKeeper();
  StackKeeper(const StackKeeper&) = delete;
  StackKeeper& operator=(const StackKeeper&) = delete;

  // Puts the window where it belongs now; also for callers that learn of restacking in
  // other ways.
  void Restack();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
