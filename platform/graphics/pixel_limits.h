#pragma once
// The largest image the service makes or decodes. A decoder checks a file's declared size
// against it before allocating, so a forged header cannot make us reserve gigabytes.
#include <cstdint>

namespace platform::graphics {

inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImageBytes = std::int64_t{256} << 20;

// True when a width x height image of 4-byte pixels may be allocated (both sides > 0).
constexpr bool SizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height * 4 <= kMaxImageBytes;
}

}  // namespace platform::graphics
