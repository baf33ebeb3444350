#pragma once
// Our PNG writer: 8 bits a channel, colour type 6 (RGBA, straight alpha), not interlaced,
// chunks IHDR, sRGB, gAMA, pHYs, IDAT, IEND.
#include <cstdint>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/graphics/status.h"

namespace platform::graphics {

inline constexpr const char* kPngMimeType = "image/png";

// Appends the PNG file of `image` to `out`. An image without pixels writes nothing and
// answers InvalidParameter.
Status EncodePng(const Image& image, std::vector<std::uint8_t>& out);

}  // namespace platform::graphics
