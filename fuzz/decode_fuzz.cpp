// Every decoder, from bytes: nothing may crash, leak or allocate a picture beyond the limits.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/gui_support.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/pixel_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool gui = platform::graphics::EnsureGuiApplication();
  (void)gui;
  auto image = platform::graphics::DecodeImageFromBytes(data, size);
  if (!image->Empty() && !platform::graphics::SizeAllowed(image->Width(), image->Height())) __builtin_trap();
  return 0;
}
