#pragma once
// The platform's 32-bit device bitmap: the buffer handed to the window system's layered
// update. It holds premultiplied B, G, R, A pixels (what a drawing surface on it produces);
// rows are Stride() bytes apart, top row first.
#include <cstdint>
#include <vector>

namespace platform::graphics {

class DeviceBitmap32 {
 public:
  DeviceBitmap32() = default;
  DeviceBitmap32(const DeviceBitmap32&) = delete;
  DeviceBitmap32& operator=(const DeviceBitmap32&) = delete;

  // A side of 0 or less, or a size beyond the service's limits, leaves it 0 x 0 and answers
  // false. Pixels are zeroed whenever the size changes.
  bool SetSize(int width, int height);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_width * 4; }
  bool Empty() const { return m_pixels.empty(); }
  std::uint8_t* Data() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  const std::uint8_t* Data() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }

 private:
  std::vector<std::uint8_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace platform::graphics
