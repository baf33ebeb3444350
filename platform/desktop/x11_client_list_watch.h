#pragma once
// The window manager's list of the windows it manages (_NET_CLIENT_LIST on the root
// window), what each says of its application and its state, and the requests a pager makes
// of the window manager for them. Changes come as property events on the root and on the
// listed windows and the destruction of the window manager's check window, through Qt's
// event queue (a native event filter), so nothing is polled. Inert where the application
// runs on no X display.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/windows/managed_windows.h"

namespace platform::x11 {

class ClientListWatch {
 public:
  enum class Change {
    List,    // windows came or went, or a window manager started or ended
    States,  // the active window, the stacking, the current desktop or a window's state
  };
  // `changed` runs on the GUI thread whenever the list, whether a window manager keeps one,
  // or the states of its windows may have changed.
  explicit ClientListWatch(std::function<void(Change)> changed);
  ~ClientListWatch();
  ClientListWatch(const ClientListWatch&) = delete;
  ClientListWatch& operator=(const ClientListWatch&) = delete;

  // Asks the server now. Nullopt when no live window manager publishes the list (no check
  // window, or one that is gone), or without an X display.
  std::optional<std::vector<TManagedWindow>> Read();

  // Property changes of these windows (listed ones of other clients) are heard from now on:
  // their states, reported as Change::States. Those no longer named are no longer told.
  void WatchStates(const std::vector<std::uint64_t>& ids);

  // The pager's requests (_NET_ACTIVE_WINDOW with source 2, WM_CHANGE_STATE to iconic,
  // _NET_CLOSE_WINDOW), sent to the root window; false without an X display or a window
  // manager's list. Nothing is waited for.
  bool Activate(std::uint64_t id, std::uint32_t time);
  bool Minimize(std::uint64_t id);
  bool Close(std::uint64_t id, std::uint32_t time);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
