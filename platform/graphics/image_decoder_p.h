#pragma once
// Helpers shared by the decoders.
#include <QImage>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>

#include "platform/graphics/image.h"
#include "platform/graphics/status.h"

namespace platform::graphics::decoder {

// Bounds-checked little-endian reads over a byte range.
struct Bytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(data[at + 3]) << 24);
  }
  std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

// Copies any QImage into a straight-alpha image (empty for a null QImage).
std::unique_ptr<Image> FromQImage(const QImage& image, Status* status);

// Renders SVG text at width x height on a transparent background (the document's own size
// when both are 0).
// At width x height; 0 x 0: at the picture's own size times `scale`.
std::unique_ptr<Image> RenderSvg(const QByteArray& svg, int width, int height, Status* status, double scale = 1.0);

std::unique_ptr<Image> DecodeBmp32(Bytes bytes, Status* status);  // nullptr: not 32-bit, use Qt
// False when an uncompressed BMP holds fewer pixel rows than its header declares.
bool BmpComplete(Bytes bytes);
std::unique_ptr<Image> DecodeEmf(Bytes bytes, Status* status);
std::unique_ptr<Image> DecodeWmf(Bytes bytes, Status* status);
// Index of the ICO entry to decode (largest, then deepest), -1 for a bad directory.
int PickIconEntry(Bytes bytes);

std::unique_ptr<Image> Failed(Status why, Status* status);

}  // namespace platform::graphics::decoder
