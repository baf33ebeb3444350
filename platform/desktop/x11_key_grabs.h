#pragma once
// Super+1..6 and Super+Shift+1..6 grabbed on the root window for the dock, whatever
// NumLock and CapsLock are. A key another program holds already is told once on standard
// error, by name, and the others work. Inert without an X display.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::x11 {

class KeyGrabs {
 public:
  // `pressed` runs on the GUI thread for each press: the number's button (0 for the key 1),
  // whether Shift was held, and the press's X server time.
  explicit KeyGrabs(std::function<void(int button, bool shift, std::uint32_t time)> pressed);
  ~KeyGrabs();  // lets go of the keys
  KeyGrabs(const KeyGrabs&) = delete;
  KeyGrabs& operator=(const KeyGrabs&) = delete;

  // Grabs the keys (again), or lets go of them.
  void Set(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::x11
