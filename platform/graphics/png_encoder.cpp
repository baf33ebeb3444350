/*
 * Builds a complete PNG in memory: image rows are reordered from BGRA to RGBA, filtered, and
 * stored behind a filter byte, then the whole buffer is deflated in one go and wrapped in chunks.
 * Rows have to be handled from top to bottom, since a row is predicted from the unfiltered one
 * above it. Both error returns come before the first append, so they leave the output vector
 * unchanged.
 */
#include "platform/graphics/png_encoder.h"

#include <QByteArray>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::graphics {
namespace {

// Table for the byte-at-a-time CRC-32 that PNG uses; 0xEDB88320 is its polynomial with the bits
// reversed. The local static is built on the first call, and once even if several threads arrive
// together.
const std::array<std::uint32_t, 256>& CrcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// PNG integers are big-endian: 13 is written as 00 00 00 0D.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The length field counts the data alone, while the CRC covers type and data, so the checksum runs
// over the bytes just appended from typeAt on.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t size) {
  PutU32(out, static_cast<std::uint32_t>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  const auto& table = CrcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = typeAt; i < out.size(); ++i)
    crc = table[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
  PutU32(out, crc ^ 0xFFFFFFFFu);
}

// Picks whichever of a, b and c is nearest to a + b - c; ties go to a, then b, an order decoders
// depend on. For a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b wins.
std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Filters one RGBA row with each of the five filters and keeps the one whose bytes, read
// as signed, sum smallest: the usual heuristic for a small deflate stream.
void FilterRow(const std::uint8_t* row, const std::uint8_t* prev, std::size_t n,
               std::uint8_t* out, std::vector<std::uint8_t>& trial) {
  trial.resize(n);
  long best = -1;
  for (int f = 0; f < 5; ++f) {
    long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Four bytes back is the same channel of the pixel to the left. Neighbours outside the image
      // count as 0, as the format demands.
      const int a = i >= 4 ? row[i - 4] : 0;
      const int b = prev ? prev[i] : 0;
      const int c = (prev && i >= 4) ? prev[i - 4] : 0;
      int pred = 0;
      switch (f) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = Paeth(a, b, c); break;
        default: break;
      }
      // The difference wraps modulo 256 and the decoder adds it back the same way: 3 - 5 is stored
      // as 254 and counts as 2 in the sum.
      const auto v = static_cast<std::uint8_t>(row[i] - pred);
      trial[i] = v;
      sum += v < 128 ? v : 256 - v;
    }
    // The strict comparison keeps the lower filter number on a tie; -1 means no filter has been
    // stored yet.
    if (best < 0 || sum < best) {
      best = sum;
      out[0] = static_cast<std::uint8_t>(f);
      std::memcpy(out + 1, trial.data(), n);
    }
  }
}

}  // namespace

Status EncodePng(const Image& image, std::vector<std::uint8_t>& out) {
  if (image.Empty()) return Status::InvalidParameter;
  const int w = image.Width(), h = image.Height();
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;

  QByteArray raw;
  raw.resize(static_cast<qsizetype>((rowBytes + 1) * static_cast<std::size_t>(h)));
  std::vector<std::uint8_t> rgba(rowBytes), prevRgba(rowBytes), trial;
  auto* dst = reinterpret_cast<std::uint8_t*>(raw.data());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = image.Bits() + static_cast<std::size_t>(y) * image.Stride();
    for (int x = 0; x < w; ++x) {
      rgba[4 * x + 0] = src[4 * x + 2];
      rgba[4 * x + 1] = src[4 * x + 1];
      rgba[4 * x + 2] = src[4 * x + 0];
      rgba[4 * x + 3] = src[4 * x + 3];
    }
    FilterRow(rgba.data(), y ? prevRgba.data() : nullptr, rowBytes,
              dst + static_cast<std::size_t>(y) * (rowBytes + 1), trial);
    // Keeps the unfiltered row as the next row's predecessor; the older buffer is overwritten in
    // the next round.
    rgba.swap(prevRgba);
  }
  // qCompress yields a zlib stream behind a 4-byte length of its own.
  const QByteArray packed = qCompress(raw, 9);
  // A result shorter than the prefix means compression failed, and skipping 4 bytes below would
  // run past its end.
  if (packed.size() < 4) return Status::OutOfMemory;

  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);
  // The last three bytes stay 0: deflate, the standard filter set, no interlacing.
  std::uint8_t ihdr[13] = {};
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (24 - 8 * i));
  }
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = 6;  // RGBA
  PutChunk(out, "IHDR", ihdr, sizeof ihdr);
  const std::uint8_t srgb[1] = {0};  // perceptual
  PutChunk(out, "sRGB", srgb, 1);
  const std::uint8_t gama[4] = {0x00, 0x00, 0xB1, 0x8F};  // 45455: 1/2.2
  PutChunk(out, "gAMA", gama, 4);
  const std::uint8_t phys[9] = {0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1};  // 3780 px/m: 96 dpi
  PutChunk(out, "pHYs", phys, 9);
  PutChunk(out, "IDAT", reinterpret_cast<const std::uint8_t*>(packed.constData()) + 4,
           static_cast<std::size_t>(packed.size() - 4));
  PutChunk(out, "IEND", nullptr, 0);
  return Status::Ok;
}

}  // namespace platform::graphics
