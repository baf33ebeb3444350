#pragma once
#include <cstdint>

namespace platform::graphics {

// One colour, 0xAARRGGBB with straight alpha.
struct SolidBrush {
  std::uint32_t Color = 0xFF000000u;
};

}  // namespace platform::graphics
