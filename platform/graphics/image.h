#pragma once
// The service's 32-bit image: straight alpha, rows of B, G, R, A bytes (little-endian
// A<<24 | R<<16 | G<<8 | B). An image object always exists; without pixels it is 0 x 0.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/graphics/status.h"

namespace platform::graphics {

enum class ImageLockMode : int { Read = 1, Write = 2, ReadWrite = 3 };

// What a lock hands out: the first row's address and the distance between rows.
struct BitmapData {
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  std::uint8_t* Scan0 = nullptr;
};

class Image {
 public:
  // 0 x 0, no pixels.
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // A width x height image with every pixel 0 (transparent black). A side of 0 or less, or
  // a size beyond the service's limits, gives an image without pixels and a failure status.
  static std::unique_ptr<Image> CreateFromScan0(int width, int height, Status* status = nullptr);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_width * 4; }
  bool Empty() const { return m_pixels == nullptr; }

  // The whole image, for reading or writing. Fails on an image without pixels and while
  // another lock is held.
  Status LockBits(ImageLockMode mode, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  bool Locked() const { return m_locked; }

  // Direct row access for the service's own drawing code.
  std::uint8_t* Bits() { return m_pixels.get(); }
  const std::uint8_t* Bits() const { return m_pixels.get(); }

 private:
  struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, FreeDeleter> m_pixels;
  int m_width = 0;
  int m_height = 0;
  bool m_locked = false;
};

}  // namespace platform::graphics
