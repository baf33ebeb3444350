#pragma once
// One running dock per settings folder. Two docks on the same folder would show two windows
// on top of each other, and each would write config.ini as it ends over the other's edits.
//
// The lock is an advisory lock of the open file (fcntl F_OFD_SETLK) on a lock file:
// "dock.lock" in the settings folder when the folder may be written, otherwise a file in the
// user's runtime folder ($XDG_RUNTIME_DIR) named by the folder's real path. It belongs to the
// one descriptor the dock keeps open, not to the process: a process lock would end when any
// part of the dock (a file dialog looking at the folder) opened and closed the same file. It
// dies with the process, so a dock that crashed or was killed blocks no later start; the lock
// file itself stays and holds the holder's process id. The descriptor is closed on exec, so
// programs the dock starts never hold it.
#include <sys/types.h>

#include <string>

namespace platform {

class InstanceLock {
 public:
  enum class State {
    None,   // nothing tried yet
    Taken,  // this process holds the lock until the object goes
    Held,   // another process holds it: Holder()
    Failed  // no lock could be taken (Error() tells why); nothing stops a second dock
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries once to lock `file` (made when missing); never waits for the holder.
  static InstanceLock TakeFile(const std::string& file);
  // A lock that could not be tried, for the reason given.
  static InstanceLock Failure(const std::string& error);

  State state() const { return state_; }
  // The process that holds the lock when Held; 0 when the system did not tell.
  pid_t Holder() const { return holder_; }
  // The lock file tried last.
  const std::string& File() const { return file_; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::None;
  pid_t holder_ = 0;
  std::string file_;
  std::string error_;
};

// The lock file in the runtime folder `runtimeDir` for settings folder `folder`: named by a
// hash of the folder's real path, so that every path to one folder finds the same file.
// Empty when `runtimeDir` is not an absolute path.
std::string RuntimeLockFile(const std::string& folder, const std::string& runtimeDir);

// Locks settings folder `folder` (with its trailing separator): its own "dock.lock" when the
// folder may be written, else (or when that file cannot be locked) RuntimeLockFile.
InstanceLock LockSettingsFolder(const std::string& folder, const std::string& runtimeDir);

}  // namespace platform
