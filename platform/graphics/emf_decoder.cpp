// EMF pictures: the records are checked by us, turned into SVG by the EMF library and
// rendered at the picture's frame size on a transparent background.
#include <QByteArray>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/image_decoder_p.h"
#include "platform/graphics/pixel_limits.h"

#if __has_include(<emf2svg.h>)
#include <emf2svg.h>
#define DOCK_HAVE_EMF2SVG 1
#endif

namespace platform::graphics::decoder {
namespace {

constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14;

// The frame in pixels: the header's frame (0.01 mm) at the reference device's resolution;
// the bounds (device pixels, inclusive) when the resolution is not given.
bool FrameSize(Bytes b, std::int64_t& width, std::int64_t& height) {
  const std::int64_t fl = b.S32(24), ft = b.S32(28), fr = b.S32(32), fb = b.S32(36);
  const std::int64_t devX = b.S32(72), devY = b.S32(76), mmX = b.S32(80), mmY = b.S32(84);
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0 && fr > fl && fb > ft) {
    width = std::llround(static_cast<double>(fr - fl) * devX / (mmX * 100.0));
    height = std::llround(static_cast<double>(fb - ft) * devY / (mmY * 100.0));
  } else {
    width = std::int64_t{b.S32(16)} - b.S32(8) + 1;
    height = std::int64_t{b.S32(20)} - b.S32(12) + 1;
  }
  return width > 0 && height > 0;
}

// Every record must lie inside the file, and the last one must be the end record: the
// library trusts both.
bool RecordsSound(Bytes b, std::size_t& length) {
  length = b.U32(48);
  if (length > b.size || length < 88) return false;
  std::size_t at = 0;
  bool first = true;
  while (at + 8 <= length) {
    const std::uint32_t type = b.U32(at), size = b.U32(at + 4);
    if (size < 8 || size % 4 != 0 || size > length - at) return false;
    if (first != (type == kEmrHeader)) return false;
    first = false;
    at += size;
    if (type == kEmrEof) return at == length;
  }
  return false;
}

}  // namespace

std::unique_ptr<Image> DecodeEmf(Bytes b, Status* status) {
  if (!b.Has(0, 88)) return Failed(Status::UnknownImageFormat, status);
  std::int64_t width = 0, height = 0;
  if (!FrameSize(b, width, height)) return Failed(Status::UnknownImageFormat, status);
  if (!SizeAllowed(width, height)) return Failed(Status::ValueOverflow, status);
  std::size_t length = 0;
  if (!RecordsSound(b, length)) return Failed(Status::UnknownImageFormat, status);
#ifdef DOCK_HAVE_EMF2SVG
  generatorOptions options{};
  options.nameSpace = nullptr;  // a prefix would be copied by the library and never freed
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = static_cast<double>(width);
  options.imgHeight = static_cast<double>(height);
  char* out = nullptr;
  std::size_t outLength = 0;
  // The library takes a mutable buffer; give it a copy.
  QByteArray input(reinterpret_cast<const char*>(b.data), static_cast<qsizetype>(length));
  const int ok = emf2svg(input.data(), length, &out, &outLength, &options);
  QByteArray svg;
  if (out) {
    svg = QByteArray(out, static_cast<qsizetype>(outLength));
    std::free(out);
  }
  if (!ok || svg.isEmpty()) return Failed(Status::UnknownImageFormat, status);
  return RenderSvg(svg, static_cast<int>(width), static_cast<int>(height), status);
#else
  return Failed(Status::NotImplemented, status);
#endif
}

}  // namespace platform::graphics::decoder
