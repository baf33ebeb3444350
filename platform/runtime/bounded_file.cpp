#include "platform/runtime/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::optional<std::string> ReadBoundedFile(const std::string& path, std::size_t limit) {
  // Non-blocking, so that opening a pipe returns at once; fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit) {
    std::string data;
    char chunk[16384];
    bool ok = true;
    // The size may change while it is read: the limit holds for what is read, too.
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      data.append(chunk, static_cast<std::size_t>(n));
      if (data.size() > limit) {
        ok = false;
        break;
      }
    }
    if (ok) text = std::move(data);
  }
  ::close(fd);
  return text;
}

}  // namespace platform
