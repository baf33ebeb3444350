#include "platform/runtime/copy_into_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Gives up after this many names taken by other files: something is wrong with the folder.
constexpr int kMaxAttempts = 1000;

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CopyBytes(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return false;
  }
}

// Whether the two open files hold the same bytes.
bool SameBytes(int a, int b) {
  struct stat sa{}, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  off_t at = 0;
  while (at < sa.st_size) {
    const ssize_t na = ::pread(a, ba.data(), ba.size(), at);
    const ssize_t nb = ::pread(b, bb.data(), bb.size(), at);
    if (na <= 0 || na != nb || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return false;
    at += na;
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    if (::mkdir(folder.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  struct stat st{};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string NumberedName(const std::string& name, int attempt) {
  if (attempt <= 1) return name;
  const std::size_t dot = name.find_last_of('.');
  const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stem) + "-" + std::to_string(attempt) + name.substr(stem);
}

std::optional<std::string> CopyIntoFolder(const std::string& source, const std::string& folder,
                                          const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat sourceStat{};
  if (in.fd < 0 || ::fstat(in.fd, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) return std::nullopt;
  if (!MakeFolders(dir.substr(0, dir.size() - 1))) return std::nullopt;

  // The copy, complete and on disk, under a name no one else uses.
  std::string temp = dir + ".copy-XXXXXX";
  const Fd out(::mkstemp(temp.data()));
  if (out.fd < 0) return std::nullopt;
  bool written = CopyBytes(in.fd, out.fd) && ::fchmod(out.fd, 0644) == 0 && ::fsync(out.fd) == 0;

  std::optional<std::string> taken;
  for (int attempt = 1; written && !taken && attempt <= kMaxAttempts; ++attempt) {
    const std::string candidate = NumberedName(name, attempt);
    const std::string target = dir + candidate;
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
      // Already there: the chosen file itself, or a file of the same bytes, is the copy.
      if (st.st_dev == sourceStat.st_dev && st.st_ino == sourceStat.st_ino) taken = candidate;
      const Fd there(S_ISREG(st.st_mode) ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC) : -1);
      if (there.fd >= 0 && SameBytes(in.fd, there.fd)) taken = candidate;
      continue;
    }
    // A hard link never replaces a file that appeared meanwhile; a file system without
    // links gets the rename, the name having just been seen free.
    if (::link(temp.c_str(), target.c_str()) == 0) {
      taken = candidate;
    } else if (errno != EEXIST) {
      if (::stat(target.c_str(), &st) != 0 && ::rename(temp.c_str(), target.c_str()) == 0) {
        temp.clear();
        taken = candidate;
      } else {
        written = false;
      }
    }
  }
  if (!temp.empty()) ::unlink(temp.c_str());
  return taken;
}

}  // namespace platform
