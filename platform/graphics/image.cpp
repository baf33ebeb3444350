/*
 * Makes zeroed pixel blocks and lends them out without copying: a lock of whichever mode hands
 * over the image's own memory, and no second lock succeeds until UnlockBits gets that same address
 * back.
 */
#include "platform/graphics/image.h"

#include "platform/graphics/pixel_limits.h"

namespace platform::graphics {

std::unique_ptr<Image> Image::CreateFromScan0(int width, int height, Status* status) {
  auto image = std::make_unique<Image>();
  Status result = Status::Ok;
  if (width <= 0 || height <= 0) {
    result = Status::InvalidParameter;
  } else if (!SizeAllowed(width, height)) {
    result = Status::ValueOverflow;
  } else {
    // calloc: the zero pixels come from fresh pages instead of a second pass.
    auto* p = static_cast<std::uint8_t*>(
        std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 4));
    if (!p) {
      result = Status::OutOfMemory;
    } else {
      // Pixels and sides are set together, only after the allocation worked, so each failure
      // leaves the image 0 x 0.
      image->m_pixels.reset(p);
      image->m_width = width;
      image->m_height = height;
    }
  }
  if (status) *status = result;
  return image;
}

Status Image::LockBits(ImageLockMode, BitmapData* data) {
  if (!data || Empty()) return Status::InvalidParameter;
  if (m_locked) return Status::WrongState;
  m_locked = true;
  data->Width = m_width;
  data->Height = m_height;
  data->Stride = Stride();
  data->Scan0 = m_pixels.get();
  return Status::Ok;
}

Status Image::UnlockBits(BitmapData* data) {
  // A mismatched Scan0 is refused and the lock stays held.
  if (!data || !m_locked || data->Scan0 != m_pixels.get()) return Status::InvalidParameter;
  m_locked = false;
  return Status::Ok;
}

}  // namespace platform::graphics
