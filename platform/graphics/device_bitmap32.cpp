/*
 * Resizes the pixel buffer and its recorded sides together, so that they agree after success and
 * refusal alike.
 */
#include "platform/graphics/device_bitmap32.h"

#include "platform/graphics/pixel_limits.h"

namespace platform::graphics {

bool DeviceBitmap32::SetSize(int width, int height) {
  // Repeating the current size keeps the drawn pixels.
  if (width == m_width && height == m_height && !m_pixels.empty()) return true;
  if (!SizeAllowed(width, height)) {
    m_pixels = {};
    m_width = m_height = 0;
    return false;
  }
  m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  m_width = width;
  m_height = height;
  return true;
}

}  // namespace platform::graphics
