#pragma once
// The window manager's list of the windows it manages (_NET_CLIENT_LIST on the root
// window) and what each says of its application. Changes come as property events on the
// root and the destruction of the window manager's check window, through Qt's event queue
// (a native event filter), so nothing is polled. Inert where the application runs on no X
// display.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/windows/managed_windows.h"

namespace platform::x11 {

class ClientListWatch {
 public:
  // `changed` runs on the GUI thread whenever the list, or whether a window manager keeps
  // one, may have changed.
  explicit ClientListWatch(std::function<void()> changed);
  ~ClientListWatch();
  ClientListWatch(const ClientListWatch&) = delete;
  ClientListWatch& operator=(const ClientListWatch&) = delete;

  // Asks the server now. Nullopt when no live window manager publishes the list (no check
  // window, or one that is gone), or without an X display.
  std::optional<std::vector<TManagedWindow>> Read();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
