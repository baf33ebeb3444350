#pragma once
// Reading a small file of settings or metadata that someone else may have put there: only a
// regular file, only up to a limit. A pipe of that name would block the reader for good, a
// link to a device or a sparse file of gigabytes would fill the memory.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The whole file at `path` (links followed); none when it cannot be opened, is no regular
// file or holds more than `limit` bytes. Never waits for a writer.
std::optional<std::string> ReadBoundedFile(const std::string& path, std::size_t limit);

}  // namespace platform
