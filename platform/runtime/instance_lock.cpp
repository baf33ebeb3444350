#include "platform/runtime/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/runtime/settings_folder.h"

namespace platform {
namespace {

struct flock WholeFile(short type) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 reaches to the end of the file however long it is, so an empty lock file can be
  // locked too.
  lock.l_len = 0;
  return lock;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  // A path that cannot be resolved, such as a folder not made yet, is used as given.
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// FNV-1a: a stable name for a path; the file only has to be the same for the same folder.
std::uint64_t PathHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Bytes are taken unsigned, so that those above 127 hash alike whether or not char is signed;
  // the product wraps modulo 2^64.
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The holder's process id as text, for the "already running" message of a later start.
void WriteHolder(int fd) {
  char text[24];
  const int n = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text, static_cast<std::size_t>(n), 0);
}

pid_t ReadHolder(int fd) {
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  return pid > 0 && pid <= INT_MAX && (*end == '\n' || *end == '\0') ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing; closing the descriptor there would
// drop the lock just handed over.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::None)),
      holder_(other.holder_),
      file_(std::move(other.file_)),
      error_(std::move(other.error_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::None);
    holder_ = other.holder_;
    file_ = std::move(other.file_);
    error_ = std::move(other.error_);
  }
  return *this;
}

InstanceLock InstanceLock::Failure(const std::string& error) {
  InstanceLock lock;
  lock.state_ = State::Failed;
  lock.error_ = error;
  return lock;
}

InstanceLock InstanceLock::TakeFile(const std::string& file) {
  InstanceLock lock = Failure("");
  lock.file_ = file;
  // Not through a symbolic link: in a shared folder it could lead to someone else's file.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lock.error_ = std::strerror(errno);
    return lock;
  }
  // The holder may end between the two calls: then the lock is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct flock want = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &want) == 0) {
      WriteHolder(fd);
      lock.fd_ = fd;
      lock.state_ = State::Taken;
      return lock;
    }
    if (errno != EACCES && errno != EAGAIN) break;
    struct flock probe = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) break;
    if (probe.l_type == F_UNLCK) continue;
    // A lock of an open file tells no process (-1): the holder wrote its own in the file.
    lock.holder_ = probe.l_pid > 0 ? probe.l_pid : ReadHolder(fd);
    ::close(fd);
    lock.state_ = State::Held;
    return lock;
  }
  lock.error_ = std::strerror(errno);
  ::close(fd);
  return lock;
}

std::string RuntimeLockFile(const std::string& folder, const std::string& runtimeDir) {
  if (runtimeDir.empty() || runtimeDir.front() != '/') return {};
  char name[40];
  std::snprintf(name, sizeof name, "dock-%016llx.lock", static_cast<unsigned long long>(PathHash(RealPath(folder))));
  return runtimeDir + (runtimeDir.back() == '/' ? "" : "/") + name;
}

InstanceLock LockSettingsFolder(const std::string& folder, const std::string& runtimeDir) {
  if (IsWritableFolder(folder)) {
    InstanceLock inFolder = InstanceLock::TakeFile(folder + "dock.lock");
    // Held is returned as well: going on to the runtime file after it would let a second process
    // lock a different file for the same folder.
    if (inFolder.state() != InstanceLock::State::Failed) return inFolder;
  }
  const std::string runtimeFile = RuntimeLockFile(folder, runtimeDir);
  if (runtimeFile.empty()) return InstanceLock::Failure("no writable settings folder and no XDG_RUNTIME_DIR");
  return InstanceLock::TakeFile(runtimeFile);
}

}  // namespace platform
