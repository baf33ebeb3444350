// 32-bit BMP files, read by us because their fourth byte is alpha in practice even when
// the header says "unused": a file that fills it anywhere is read with that alpha; one
// whose fourth bytes are all zero is opaque.
#include <bit>

#include "platform/graphics/image_decoder_p.h"
#include "platform/graphics/pixel_limits.h"

namespace platform::graphics::decoder {
namespace {

// Brings one channel of a pixel to 8 bits, given the mask that marks its bits. An empty mask
// stands for an absent channel, which reads as 0.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask gets
  // shift 0.
  explicit Channel(std::uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0) {
    bits = std::popcount(m);
  }
  std::uint32_t Get(std::uint32_t px) const {
    // Without this an empty mask would reach the division below with bits 0 and a divisor of 0.
    if (!mask) return 0;
    const std::uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Scales to 0..255 with rounding: in a 5-bit channel 16 becomes (16 * 255 + 15) / 31 = 132,
    // and 31 becomes 255.
    return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
  }
};

}  // namespace

// A plain nullptr, with status untouched, answers a header of a kind not read here; later refusals
// go through Failed with a reason.
std::unique_ptr<Image> DecodeBmp32(Bytes b, Status* status) {
  constexpr std::uint32_t kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;
  if (!b.Has(0, 14 + 40)) return nullptr;
  const std::uint32_t headerSize = b.U32(14);
  if (headerSize < 40) return nullptr;
  if (b.U16(28) != 32) return nullptr;
  const std::uint32_t compression = b.U32(30);
  if (compression != kRgb && compression != kBitfields && compression != kAlphaBitfields)
    return nullptr;

  const std::int64_t width = b.S32(18);
  const std::int64_t rawHeight = b.S32(22);
  const bool topDown = rawHeight < 0;
  // In 64 bits even the lowest 32-bit height, -2147483648, can be negated.
  const std::int64_t height = topDown ? -rawHeight : rawHeight;
  if (!SizeAllowed(width, height)) return Failed(Status::ValueOverflow, status);

  std::uint32_t r = 0x00FF0000, g = 0x0000FF00, bl = 0x000000FF, a = 0;
  bool alphaFromData = compression == kRgb;
  if (compression != kRgb) {
    // Masks sit inside a V2+ header or right behind a 40-byte one.
    const std::size_t at = 14 + 40;
    // Four masks end at 54 + 16 = 70, exactly where a 56-byte header ends; below that size only
    // the compression value can announce an alpha mask.
    const bool hasAlphaMask = headerSize >= 56 || compression == kAlphaBitfields;
    if (!b.Has(at, hasAlphaMask ? 16 : 12)) return Failed(Status::UnknownImageFormat, status);
    r = b.U32(at);
    g = b.U32(at + 4);
    bl = b.U32(at + 8);
    a = hasAlphaMask ? b.U32(at + 12) : 0;
  }
  const std::size_t offset = b.U32(10);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (!b.Has(offset, rowBytes * static_cast<std::size_t>(height)))
    return Failed(Status::UnknownImageFormat, status);

  if (alphaFromData) {
    a = 0;
    // Reads b.data directly, so it has to stay behind the Has check above.
    for (std::size_t i = 3; i < rowBytes * static_cast<std::size_t>(height); i += 4)
      if (b.data[offset + i] != 0) {
        a = 0xFF000000u;
        break;
      }
  }
  const Channel cr(r), cg(g), cb(bl), ca(a);
  Status created = Status::Ok;
  auto image = Image::CreateFromScan0(static_cast<int>(width), static_cast<int>(height), &created);
  if (created != Status::Ok) return Failed(created, status);
  for (std::int64_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with height 3, output row 0 reads file row 2.
    const std::size_t srcRow = offset + static_cast<std::size_t>(topDown ? y : height - 1 - y) * rowBytes;
    std::uint8_t* dst = image->Bits() + static_cast<std::size_t>(y) * rowBytes;
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint32_t px = b.U32(srcRow + static_cast<std::size_t>(x) * 4);
      dst[4 * x + 0] = static_cast<std::uint8_t>(cb.Get(px));
      dst[4 * x + 1] = static_cast<std::uint8_t>(cg.Get(px));
      dst[4 * x + 2] = static_cast<std::uint8_t>(cr.Get(px));
      // Get answers 0 for an empty mask, which would make the whole picture transparent.
      dst[4 * x + 3] = a ? static_cast<std::uint8_t>(ca.Get(px)) : 0xFF;
    }
  }
  if (status) *status = Status::Ok;
  return image;
}

bool BmpComplete(Bytes b) {
  if (!b.Has(0, 14 + 16)) return false;
  const std::uint32_t headerSize = b.U32(14);
  std::int64_t width = 0, height = 0;
  int bits = 0;
  std::uint32_t compression = 0;
  // This short header has 16-bit sides and no compression field, so compression stays 0 and the
  // size check below applies.
  if (headerSize == 12) {
    width = b.U16(18);
    height = b.S16(20);
    bits = b.U16(24);
  } else {
    if (!b.Has(14, 40) || headerSize < 40) return false;
    width = b.S32(18);
    height = b.S32(22);
    bits = b.U16(28);
    compression = b.U32(30);
  }
  // Compressed rows have no fixed size: their reader checks them as it goes.
  if (compression != 0 && compression != 3 && compression != 6) return true;
  if (bits <= 0 || bits > 32) return false;
  if (height < 0) height = -height;
  // Beyond the limits the row arithmetic below could overflow; the picture is refused anyway.
  if (!SizeAllowed(width, height)) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes.
  const std::int64_t row = (width * bits + 31) / 32 * 4;
  return b.Has(b.U32(10), static_cast<std::size_t>(row * height));
}

// Answers the index of the entry with the largest area, then the greatest depth, or -1 when the
// directory is cut short or no entry is usable.
int PickIconEntry(Bytes b) {
  if (!b.Has(0, 6)) return -1;
  const int count = b.U16(4);
  if (count == 0 || !b.Has(6, static_cast<std::size_t>(count) * 16)) return -1;
  int best = -1;
  std::int64_t bestArea = -1;
  int bestDepth = -1;
  for (int i = 0; i < count; ++i) {
    const std::size_t e = 6 + static_cast<std::size_t>(i) * 16;
    // A byte cannot hold 256, so the directory writes that side as 0.
    std::int64_t w = b.data[e] ? b.data[e] : 256;
    std::int64_t h = b.data[e + 1] ? b.data[e + 1] : 256;
    int depth = b.U16(e + 6);
    const std::size_t at = b.U32(e + 12);
    const std::size_t length = b.U32(e + 8);
    // The 16 bytes asked for here cover the depth field read at offset 14 below.
    if (!b.Has(at, length) || length < 16) continue;
    // The picture's own header is more trustworthy than the directory.
    if (b.Has(at, 26) && std::memcmp(b.data + at, "\x89PNG", 4) == 0) {
      w = (std::int64_t{b.data[at + 16]} << 24) | (b.data[at + 17] << 16) | (b.data[at + 18] << 8) |
          b.data[at + 19];
      h = (std::int64_t{b.data[at + 20]} << 24) | (b.data[at + 21] << 16) | (b.data[at + 22] << 8) |
          b.data[at + 23];
      // Samples per pixel by PNG colour type: type 6 (RGBA) at 8 bits gives depth 32. Types 1 and
      // 5 do not exist and give 0.
      const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
      const int type = b.data[at + 25];
      depth = b.data[at + 24] * (type <= 6 ? channels[type] : 0);
    } else if (b.Has(at, 16) && b.U32(at) >= 40) {
      depth = b.U16(at + 14);
    } else if (depth == 0) {
      // The colour count becomes bits: 16 colours give bit_width(15) = 4. A count of 0 is taken as
      // 8 bits.
      depth = b.data[e + 2] ? std::bit_width(static_cast<unsigned>(b.data[e + 2] - 1)) : 8;
    }
    // PNG sides may claim up to 2^31 each: compare areas of sides capped past any real icon.
    const std::int64_t area = std::min<std::int64_t>(w, 1 << 20) * std::min<std::int64_t>(h, 1 << 20);
    // Strict comparisons keep the earlier of two equal entries.
    if (area > bestArea || (area == bestArea && depth > bestDepth)) {
      best = i;
      bestArea = area;
      bestDepth = depth;
    }
  }
  return best;
}

}  // namespace platform::graphics::decoder
