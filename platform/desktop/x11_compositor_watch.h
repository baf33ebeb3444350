#pragma once
// Tells when a compositing manager starts or stops on the display's default screen: the owner
// of the selection _NET_WM_CM_S<n> changes. The X server reports it (XFixes selection-owner
// events through Qt's event queue), so nothing is polled. Inert where the application runs
// on no X display or the server lacks XFixes.
#include <functional>
#include <memory>

namespace platform::x11 {

class CompositorWatch {
 public:
  // `changed` runs on the GUI thread with the new state whenever it changes.
  explicit CompositorWatch(std::function<void(bool running)> changed);
  ~CompositorWatch();
  CompositorWatch(const CompositorWatch&) = delete;
  CompositorWatch& operator=(const CompositorWatch&) = delete;

  // Whether a compositing manager runs, as last reported.
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
