#pragma once
// The dock on the session bus: its own name (platform/desktop/dock_bus_name.h) with an
// object whose methods Activate(n), Launch(n) (n 1..6, top to bottom) and Show() become
// dock requests, and a listener for the launcher entries applications send
// (com.canonical.Unity.LauncherEntry.Update); a sender that leaves the bus is reported, so
// that what it set goes with it. Everything arrives through Qt's loop: nothing is polled.
#include <memory>
#include <string>

namespace platform {

class DockBusService {
 public:
  explicit DockBusService(const std::string& SettingsFolder);
  ~DockBusService();
  DockBusService(const DockBusService&) = delete;
  DockBusService& operator=(const DockBusService&) = delete;

  // Why the service is not on the bus; empty when it is.
  const std::string& Problem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
