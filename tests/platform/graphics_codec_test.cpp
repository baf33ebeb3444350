// Decoding every picture format we read, our PNG writer, and bad input of every kind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/gui_support.h"
#include "platform/graphics/image.h"
#include "platform/graphics/image_decoder.h"
#include "platform/graphics/png_encoder.h"

using namespace platform::graphics;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads one pixel as 0xAARRGGBB, which on a little-endian machine lies in memory as B, G, R, A.
// The copy avoids an unaligned or aliased read. Nothing checks x and y, so the caller must stay
// inside the image.
std::uint32_t PixelAt(const Image& image, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, image.Bits() + y * image.Stride() + 4 * x, 4);
  return v;
}

void SetPixel(Image& image, int x, int y, std::uint32_t v) {
  std::memcpy(image.Bits() + y * image.Stride() + 4 * x, &v, 4);
}

// The tests use the result without a null check in most places, relying on the decoder to return
// an empty image, not a null pointer, when it fails.
std::unique_ptr<Image> Decode(const Bytes& b, Status* status = nullptr) {
  return DecodeImageFromBytes(b.data(), b.size(), status);
}

// A quality of -1 leaves the choice to Qt. The check is an EXPECT because ASSERT cannot be used in
// a function that returns a value; after a failed save the caller still gets whatever was written.
Bytes FromQt(const QImage& image, const char* format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return Bytes(out.begin(), out.end());
}

// Four quadrants: red, green, blue, white, all opaque.
QImage Quadrants(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // For 16 x 12 the colours change at x = 8 and y = 6. With an odd side the right or bottom
      // half is the larger one.
      const bool right = x >= w / 2, bottom = y >= h / 2;
      image.setPixel(x, y, !right && !bottom ? 0xFFFF0000 : right && !bottom ? 0xFF00FF00 : !right ? 0xFF0000FF : 0xFFFFFFFF);
    }
  return image;
}

// Gives the largest difference over the four channels, alpha included, not their sum: 0xFFFF0000
// against 0xFFFE0300 gives 3.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 32; s += 8) worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return worst;
}

// Writes the low byte first and drops everything above 16 bits, so 0x0300 becomes 00 03. BMP, GIF,
// ICO and both metafile kinds below use this order.
void Put16(Bytes& b, int v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, int(v & 0xFFFF)); Put16(b, int(v >> 16)); }

// A 32-bit BMP: 40-byte header (BI_RGB) or 124-byte one with masks (BI_BITFIELDS).
Bytes Bmp32(int w, int h, const std::vector<std::uint32_t>& rowsTopFirst, bool v5, bool topDown) {
  Bytes b{'B', 'M'};
  const std::uint32_t header = v5 ? 124 : 40;
  // The file size is not known yet; it is copied over this field, at offset 2, once the pixels are
  // in.
  Put32(b, 0);
  Put32(b, 0);
  // Pixels start straight after the headers, at 54 for the short form and 138 for the long one.
  Put32(b, 14 + header);
  Put32(b, header);
  Put32(b, std::uint32_t(w));
  // A negative height is how a BMP says that its rows run from top to bottom.
  Put32(b, std::uint32_t(topDown ? -h : h));
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, v5 ? 3 : 0);
  // Image size, two resolutions and two colour counts, all zero, complete the first 40 bytes of
  // the header.
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  if (v5) {
    // Masks for red, green, blue and alpha; the resize fills the rest of the 124 bytes with zeros.
    Put32(b, 0x00FF0000); Put32(b, 0x0000FF00); Put32(b, 0x000000FF); Put32(b, 0xFF000000);
    b.resize(14 + header, 0);
  }
  for (int r = 0; r < h; ++r) {
    // A bottom-up file of two rows stores row 1 first, then row 0. Rows need no padding, because
    // four bytes a pixel already end on a multiple of four.
    const int row = topDown ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) Put32(b, rowsTopFirst[row * w + x]);
  }
  const std::uint32_t size = std::uint32_t(b.size());
  std::memcpy(b.data() + 2, &size, 4);
  return b;
}

// A GIF of the Quadrants picture: a 4-colour table and LZW codes of 3 bits, with a clear
// code after every two pixels so that the code width never grows.
Bytes Gif(int w, int h) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, w);
  Put16(b, h);
  // The top bit of 0xF1 announces the table, and its low three bits, here 1, give the size as
  // 2^(1+1) = 4 entries.
  b.insert(b.end(), {0xF1, 0, 0});  // global table of 4 colours
  b.insert(b.end(), {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  b.push_back(',');
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(0);
  // With a size of 2, codes 0 to 3 are colours, 4 is clear and 5 is end, and codes start at 3
  // bits.
  b.push_back(2);  // minimum code size
  Bytes codes;
  std::uint32_t acc = 0;
  int bits = 0;
  // Packs codes from the lowest bit up. Fewer than 8 bits stay in acc between calls, so the last
  // ones need the flush after the end code.
  auto putCode = [&](int code) {
    acc |= std::uint32_t(code) << bits;
    bits += 3;
    while (bits >= 8) { codes.push_back(std::uint8_t(acc)); acc >>= 8; bits -= 8; }
  };
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The first pixel after a clear adds no table entry and the second adds entry 6. Clearing
      // here keeps the table below 8 entries, where 4-bit codes would begin.
      if (n++ % 2 == 0) putCode(4);
      const bool right = x >= w / 2, bottom = y >= h / 2;
      putCode(!right && !bottom ? 0 : right && !bottom ? 1 : !right ? 2 : 3);
    }
  putCode(5);
  if (bits) codes.push_back(std::uint8_t(acc));
  // GIF data goes in blocks of at most 255 bytes, each after its length, and a zero length ends
  // them. A 64 x 64 picture has 6145 codes, or 2305 bytes: nine full blocks and one of 10.
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    b.push_back(std::uint8_t(n));
    b.insert(b.end(), codes.begin() + long(at), codes.begin() + long(at + n));
  }
  b.push_back(0);
  b.push_back(';');
  return b;
}

// Bitwise CRC-32, written apart from the encoder's table.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = ~0u;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// The first byte is widened before the shift, since a value of 0x80 or more shifted by 24 would
// not fit an int.
std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The signature, chunk length and type take 16 bytes, so width is at 16 and height at 20. The CRC
// at 29 covers the type and 13 data bytes, 17 in all from offset 12. It is recomputed so that a
// decoder meets the false size and not a bad checksum.
void PatchPngSize(Bytes& png, std::uint32_t w, std::uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = std::uint8_t(w >> (24 - 8 * i));
    png[20 + i] = std::uint8_t(h >> (24 - 8 * i));
  }
  const std::uint32_t crc = Crc(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
}

// Each channel follows its own formula, so swapped channels, rows or columns show up. Pixel (1, 2)
// has alpha 59, red 7, green 26 and blue 3, or 0x3B071A03. Low alpha with colour present also
// reveals any premultiplying.
std::unique_ptr<Image> Sample(int w, int h) {
  auto image = Image::CreateFromScan0(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(*image, x, y, std::uint32_t((x * 37 + y * 11) & 0xFF) << 24 | std::uint32_t(x * 7 & 0xFF) << 16 |
                                 std::uint32_t(y * 13 & 0xFF) << 8 | std::uint32_t((x ^ y) & 0xFF));
  return image;
}

}  // namespace

TEST(GraphicsImage, CreateGivesZeroPixelsOrNothing) {
  struct Case { int w, h; bool pixels; };
  // The cases straddle two limits. 16384 is accepted as a side and 16385 is not; 9000 x 9000 has
  // allowed sides but 81 million pixels, while 16384 x 4096, about 67 million, passes.
  for (const Case c : {Case{3, 2, true}, Case{0, 5, false}, Case{5, -1, false}, Case{-3, -3, false},
                       Case{16385, 1, false}, Case{9000, 9000, false}, Case{16384, 4096, true}}) {
    Status status = Status::Ok;
    auto image = Image::CreateFromScan0(c.w, c.h, &status);
    ASSERT_TRUE(image);
    EXPECT_EQ(!image->Empty(), c.pixels) << c.w << " x " << c.h;
    EXPECT_EQ(status == Status::Ok, c.pixels) << c.w << " x " << c.h;
    if (!c.pixels) {
      EXPECT_EQ(image->Width(), 0);
      continue;
    }
    bool allZero = true;
    // Looks at a grid of some seven or eight steps a side, so the largest image is not walked in
    // full; max keeps the step at 1 for small ones.
    for (int y = 0; y < c.h; y += std::max(1, c.h / 7))
      for (int x = 0; x < c.w; x += std::max(1, c.w / 7)) allZero = allZero && PixelAt(*image, x, y) == 0;
    EXPECT_TRUE(allZero);
  }
}

TEST(GraphicsImage, LockGivesRowsAndRefusesSecondLock) {
  auto image = Image::CreateFromScan0(5, 3);
  BitmapData data;
  ASSERT_EQ(image->LockBits(ImageLockMode::Write, &data), Status::Ok);
  EXPECT_EQ(data.Stride, 20);
  EXPECT_EQ(data.Width, 5);
  // The offset is 2 * 20 + 16 + 3 = 59, the last of the 60 bytes. Writing there must reach the
  // image itself, which is checked after the unlock.
  data.Scan0[2 * data.Stride + 4 * 4 + 3] = 0x7F;  // alpha of (4, 2)
  BitmapData second;
  EXPECT_NE(image->LockBits(ImageLockMode::Read, &second), Status::Ok);
  EXPECT_EQ(image->UnlockBits(&data), Status::Ok);
  EXPECT_EQ(PixelAt(*image, 4, 2), 0x7F000000u);
  Image empty;
  EXPECT_NE(empty.LockBits(ImageLockMode::Read, &data), Status::Ok);
}

TEST(GraphicsPng, RoundTripKeepsEveryByteAndIsReadableElsewhere) {
  // 1 x 1 is the smallest picture and 13 x 7 has odd sides. 100 x 600 gives 600 * 401 = 240600
  // bytes with a filter byte per row, more than one stored deflate block can hold (65535).
  for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{100, 600}}) {
    auto image = Sample(w, h);
    Bytes png;
    ASSERT_EQ(EncodePng(*image, png), Status::Ok);
    // Qt's own PNG reader as an independent decoder.
    const QImage other = QImage::fromData(png.data(), int(png.size()), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(other.size(), QSize(w, h));
    auto back = Decode(png);
    ASSERT_EQ(back->Width(), w);
    ASSERT_EQ(back->Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // ASSERT stops at the first differing pixel, where EXPECT could print thousands of
        // failures.
        ASSERT_EQ(PixelAt(*back, x, y), PixelAt(*image, x, y)) << x << "," << y;
        ASSERT_EQ(std::uint32_t(other.pixel(x, y)), PixelAt(*image, x, y)) << x << "," << y;
      }
  }
}

TEST(GraphicsPng, ChunksAreTheStoredForm) {
  auto image = Sample(4, 3);
  Bytes png;
  ASSERT_EQ(EncodePng(*image, png), Status::Ok);
  ASSERT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1A\n", 8), 0);
  std::vector<std::string> names;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
  // the data. The CRC covers type and data but not the length. From 8, the 13 bytes of IHDR lead
  // to 8 + 12 + 13 = 33.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Be32(&png[at]);
    names.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    EXPECT_EQ(Be32(&png[at + 8 + length]), Crc(&png[at + 4], length + 4)) << names.back();
    if (names.back() == "IHDR") {
      EXPECT_EQ(Be32(&png[at + 8]), 4u);
      EXPECT_EQ(Be32(&png[at + 12]), 3u);
      EXPECT_EQ(png[at + 16], 8);   // bits
      EXPECT_EQ(png[at + 17], 6);   // RGBA
      EXPECT_EQ(png[at + 20], 0);   // not interlaced
    }
    at += 12 + length;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"IHDR", "sRGB", "gAMA", "pHYs", "IDAT", "IEND"}));
  // A refused image must also leave the output vector empty.
  Bytes none;
  EXPECT_NE(EncodePng(Image(), none), Status::Ok);
  EXPECT_TRUE(none.empty());
}

TEST(GraphicsDecoder, EveryFormatQtWrites) {
  const QImage picture = Quadrants(16, 12);
  // Only JPEG is lossy, so it alone may differ, by up to 40 in a channel; the other formats must
  // match exactly.
  struct Case { const char* format; int tolerance; };
  for (const Case c : {Case{"PNG", 0}, Case{"BMP", 0}, Case{"JPEG", 40}, Case{"GIF", 0}, Case{"ICO", 0}}) {
    const Bytes bytes = c.format == std::string("GIF") ? Gif(16, 12)
                                                       : FromQt(picture, c.format, c.format == std::string("JPEG") ? 95 : -1);
    // Starts as an error, so the check below passes only if the decoder itself reports Ok.
    Status status = Status::GenericError;
    auto image = Decode(bytes, &status);
    ASSERT_EQ(status, Status::Ok) << c.format;
    ASSERT_EQ(image->Width(), 16) << c.format;
    ASSERT_EQ(image->Height(), 12) << c.format;
    // One point in each quadrant, kept off the borders at x = 8 and y = 6, where JPEG blends
    // neighbouring colours.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{13, 2}, std::pair{2, 9}, std::pair{13, 9}})
      EXPECT_LE(ChannelDistance(PixelAt(*image, x, y), picture.pixel(x, y)), c.tolerance)
          << c.format << " at " << x << "," << y << std::hex << " got " << PixelAt(*image, x, y);
  }
}

TEST(GraphicsDecoder, Bmp32KeepsAlphaWhenTheFileUsesIt) {
  // The second pixel has alpha 0 in both sets. It stays 0x00123456 when other pixels use alpha,
  // but becomes 0xFF123456 when every fourth byte is zero: the choice is made for the whole file,
  // not for each pixel.
  const std::vector<std::uint32_t> withAlpha = {0x80FF0000, 0x00123456, 0xFF00FF00, 0x40000080};
  const std::vector<std::uint32_t> noAlpha = {0x00FF0000, 0x00123456, 0x0000FF00, 0x00000080};
  struct Case { const char* name; Bytes bmp; std::vector<std::uint32_t> expect; };
  const Case cases[] = {
      {"rgb bottom-up with alpha", Bmp32(2, 2, withAlpha, false, false), withAlpha},
      {"rgb top-down with alpha", Bmp32(2, 2, withAlpha, false, true), withAlpha},
      {"bitfields with alpha mask", Bmp32(2, 2, withAlpha, true, false), withAlpha},
      {"rgb, fourth bytes all zero", Bmp32(2, 2, noAlpha, false, false),
       {0xFFFF0000, 0xFF123456, 0xFF00FF00, 0xFF000080}},
  };
  for (const Case& c : cases) {
    auto image = Decode(c.bmp);
    ASSERT_EQ(image->Width(), 2) << c.name;
    ASSERT_EQ(image->Height(), 2) << c.name;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(PixelAt(*image, i % 2, i / 2), c.expect[i]) << c.name << " pixel " << i;
  }
}

TEST(GraphicsDecoder, IconTakesLargestThenDeepestEntry) {
  // Entries: 16x16 RGBA (red), 32x32 RGB without alpha (green), 32x32 RGBA (blue, half
  // transparent). The last one must win.
  auto solid = [](int s, QImage::Format f, QRgb c) { QImage i(s, s, f); i.fill(c); return FromQt(i, "PNG"); };
  const std::vector<Bytes> entries = {solid(16, QImage::Format_ARGB32, 0xFFFF0000),
                                      solid(32, QImage::Format_RGB888, 0xFF00FF00),
                                      solid(32, QImage::Format_ARGB32, 0x800000FF)};
  const int sizes[] = {16, 32, 32}, depths[] = {32, 24, 32};
  Bytes ico = {0, 0, 1, 0};
  Put16(ico, 3);
  // Image data follows the 6-byte header and three 16-byte directory entries, so the first offset
  // is 54; each later one adds the size of the image before it.
  std::uint32_t offset = 6 + 16 * 3;
  for (int i = 0; i < 3; ++i) {
    ico.push_back(std::uint8_t(sizes[i]));
    ico.push_back(std::uint8_t(sizes[i]));
    ico.push_back(0);
    ico.push_back(0);
    Put16(ico, 1);
    Put16(ico, depths[i]);
    Put32(ico, std::uint32_t(entries[i].size()));
    Put32(ico, offset);
    offset += std::uint32_t(entries[i].size());
  }
  // The images must follow in directory order, since the offsets were summed that way.
  for (const Bytes& e : entries) ico.insert(ico.end(), e.begin(), e.end());
  auto image = Decode(ico);
  ASSERT_EQ(image->Width(), 32);
  // Blue at half alpha can only come from the third entry. Size rules out the first, and depth, 32
  // against 24, decides between the other two.
  EXPECT_EQ(PixelAt(*image, 5, 5), 0x800000FFu);
}

TEST(GraphicsDecoder, SvgAtItsOwnSizeOnTransparent) {
  const std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
  auto image = Decode(Bytes(svg.begin(), svg.end()));
  ASSERT_EQ(image->Width(), 20);
  ASSERT_EQ(image->Height(), 10);
  EXPECT_EQ(PixelAt(*image, 4, 5), 0xFFFF0000u);
  // Only alpha is compared: outside the rectangle the pixel must be fully transparent.
  EXPECT_EQ(PixelAt(*image, 15, 5) >> 24, 0u);
}

namespace {

// An EMF of 40 x 20 pixels (frame at 1 px = 0.25 mm) with a red rectangle on its left half.
Bytes Emf(std::int32_t frameRight = 1000, std::int32_t frameBottom = 500, bool withEof = true) {
  Bytes b;
  Put32(b, 1);  // EMR_HEADER
  Put32(b, 88);
  for (int v : {0, 0, 39, 19}) Put32(b, std::uint32_t(v));           // bounds
  for (int v : {0, 0, frameRight, frameBottom}) Put32(b, std::uint32_t(v));  // frame, 0.01 mm
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  Put32(b, 0);  // size, patched below
  Put32(b, 0);  // records, patched below
  Put16(b, 2);
  Put16(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  // 400 pixels over 100 mm make 4 pixels a millimetre. The default frame is 10 mm x 5 mm, which
  // gives 40 x 20 pixels.
  Put32(b, 400); Put32(b, 200);  // device pixels
  Put32(b, 100); Put32(b, 50);   // device millimetres
  int records = 1;
  // The size field counts its own 8 bytes of type and size plus 4 for each parameter, so RECTANGLE
  // takes 24. records starts at 1 because the header is a record too.
  auto record = [&](std::uint32_t type, std::initializer_list<std::uint32_t> params) {
    Put32(b, type);
    Put32(b, std::uint32_t(8 + 4 * params.size()));
    for (auto p : params) Put32(b, p);
    ++records;
  };
  record(39, {1, 0, 0x000000FF, 0});         // CREATEBRUSHINDIRECT #1 solid red
  record(37, {1});                            // SELECTOBJECT brush
  record(38, {2, 0, 0, 0x000000FF});          // CREATEPEN #2 solid width 0 red
  record(37, {2});
  record(43, {0, 0, 20, 20});                 // RECTANGLE
  if (withEof) record(14, {0, 16, 20});       // EOF
  // Offsets 48 and 52 are the byte size and record count in the header, known only now that the
  // records are written.
  const std::uint32_t size = std::uint32_t(b.size());
  std::memcpy(&b[48], &size, 4);
  std::memcpy(&b[52], &records, 4);
  return b;
}

// A placeable WMF of 30 x 15 pixels (bbox 0..300 x 0..150 at 960 units an inch) with a
// blue rectangle over its right third.
Bytes Wmf(int right = 300, int bottom = 150, int inch = 960) {
  Bytes b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  for (int v : {0, 0, right, bottom}) Put16(b, v);
  // 300 units at 960 an inch are 0.3125 inch, or 30 pixels at 96 dpi; 150 units give 15.
  Put16(b, inch);
  Put32(b, 0);
  Put16(b, 0);  // checksum, not checked by readers
  Put16(b, 1); Put16(b, 9); Put16(b, 0x0300); Put32(b, 0); Put16(b, 2); Put32(b, 0); Put16(b, 0);
  // Sizes here count 16-bit words: two for the size, one for the function, then the parameters, so
  // the rectangle takes 7. Parameters stand in the reverse order of the drawing call.
  auto record = [&](int function, std::initializer_list<int> params) {
    Put32(b, std::uint32_t(3 + params.size()));
    Put16(b, function);
    for (int p : params) Put16(b, p);
  };
  record(0x020B, {0, 0});              // window origin
  record(0x020C, {150, 300});          // window extent (y, x)
  record(0x02FC, {0, 0x0000, 0x00FF, 0});  // brush: solid, colour 0x00FF0000 = blue
  // Objects are numbered in order of creation, so 0 is the brush and 1 the pen.
  record(0x012D, {0});
  record(0x02FA, {5, 0, 0, 0, 0});     // null pen
  record(0x012D, {1});
  // Units 200 to 300 become pixels 20 to 30, which is why x = 25 is tested as blue and x = 5 as
  // transparent.
  record(0x041B, {150, 300, 0, 200});  // rectangle bottom, right, top, left
  record(0x0000, {});
  return b;
}

}  // namespace

TEST(GraphicsDecoder, MetafilesAtTheirFrameSize) {
  ASSERT_TRUE(EnsureGuiApplication());
  auto emf = Decode(Emf());
  ASSERT_EQ(emf->Width(), 40);
  ASSERT_EQ(emf->Height(), 20);
  EXPECT_EQ(PixelAt(*emf, 5, 10), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(*emf, 35, 10) >> 24, 0u);

  auto wmf = Decode(Wmf());
  ASSERT_EQ(wmf->Width(), 30);
  ASSERT_EQ(wmf->Height(), 15);
  EXPECT_EQ(PixelAt(*wmf, 25, 7), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*wmf, 5, 7) >> 24, 0u);
}

TEST(GraphicsDecoder, BadInputGivesAnEmptyImage) {
  const Bytes png = [] { Bytes b; EncodePng(*Sample(64, 64), b); return b; }();
  const Bytes jpeg = FromQt(Quadrants(64, 64), "JPEG", 90);
  const Bytes gif = Gif(64, 64);
  const Bytes bmp24 = FromQt(Quadrants(64, 64).convertToFormat(QImage::Format_RGB888), "BMP");
  auto half = [](Bytes b) { b.resize(b.size() / 2); return b; };
  Bytes hugePng = png;
  PatchPngSize(hugePng, 100000, 100000);
  Bytes widePng = png;
  // Just 20000 pixels in all, so this case can fail only on the length of a side.
  PatchPngSize(widePng, 20000, 1);
  Bytes hugeBmp = Bmp32(2, 2, {1, 2, 3, 4}, false, false);
  const std::uint32_t w = 30000;
  // Offset 18 holds the BMP width, after the 14-byte file header and the 4-byte header size.
  std::memcpy(&hugeBmp[18], &w, 4);
  Bytes hugeGif = gif;
  // Bytes 6 to 9 are the GIF screen size; the frame inside still says 64 x 64.
  hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;
  // Sides whose products overflow 64-bit row arithmetic (found by fuzzing).
  Bytes overflowBmp = FromQt(Quadrants(4, 4).convertToFormat(QImage::Format_RGB888), "BMP");
  // The side is about 1.28 billion. Its square still fits 64 bits, but multiplied by 24 bits a
  // pixel it does not.
  const std::uint32_t side = 0x4C696E67;
  std::memcpy(&overflowBmp[18], &side, 4);
  std::memcpy(&overflowBmp[22], &side, 4);
  Bytes overflowIco = {0, 0, 1, 0, 2, 0};
  for (int i = 0; i < 2; ++i) {
    // A zero width or height byte in an icon entry stands for 256. Both entries point at the same
    // image, at 6 + 2 * 16 = 38, and png.size() serves as its length because patching the size
    // does not change it.
    const Bytes entry{0, 0, 0, 0, 1, 0, 32, 0};
    overflowIco.insert(overflowIco.end(), entry.begin(), entry.end());
    Put32(overflowIco, std::uint32_t(png.size()));
    Put32(overflowIco, 6 + 32);
  }
  Bytes hugeEntry = png;
  PatchPngSize(hugeEntry, 0xFFFFFFF0u, 0xFFFFFFF0u);
  overflowIco.insert(overflowIco.end(), hugeEntry.begin(), hugeEntry.end());
  const std::string hugeSvgText =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"><rect width=\"5\" height=\"5\"/></svg>";
  struct Case { const char* name; Bytes bytes; };
  // The huge EMF frame works out at 80 million pixels a side. The WMF at one unit an inch is 300 *
  // 96 = 28800 pixels wide. Thirty bytes of WMF hold the 22-byte placeable header and only part of
  // the 18-byte one after it.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"png signature only", Bytes(png.begin(), png.begin() + 8)},
      {"png cut in half", half(png)},
      {"jpeg cut in half", half(jpeg)},
      {"gif cut in half", half(gif)},
      {"bmp 24 cut in half", half(bmp24)},
      {"bmp 32 cut", half(Bmp32(8, 8, std::vector<std::uint32_t>(64, 0x80FFFFFF), false, false))},
      {"png 100000 x 100000", hugePng},
      {"png 20000 x 1", widePng},
      {"bmp 30000 wide", hugeBmp},
      {"gif screen 65535 x 65535", hugeGif},
      {"svg 100000 x 100000", Bytes(hugeSvgText.begin(), hugeSvgText.end())},
      {"emf huge frame", Emf(2000000000, 2000000000)},
      {"emf without end record", Emf(1000, 500, false)},
      {"emf cut", half(Emf())},
      {"wmf huge bbox", Wmf(300, 150, 1)},
      {"wmf header only", [] { Bytes b = Wmf(); b.resize(30); return b; }()},
      {"ico without entries", Bytes{0, 0, 1, 0, 0, 0}},
      {"bmp with overflowing sides", overflowBmp},
      {"ico whose png entry claims 2^32 sides", overflowIco},
  };
  for (const Case& c : cases) {
    // Starts as Ok, so a decoder that returns an empty image without setting an error fails the
    // last check.
    Status status = Status::Ok;
    auto image = Decode(c.bytes, &status);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->Width(), 0) << c.name;
    EXPECT_EQ(image->Height(), 0) << c.name;
    EXPECT_TRUE(image->Empty()) << c.name;
    EXPECT_NE(status, Status::Ok) << c.name;
  }
}

TEST(GraphicsDecoder, FilesAreReadAndMissingOnesAreEmpty) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/p.png").toStdString();
  Bytes png;
  ASSERT_EQ(EncodePng(*Sample(3, 4), png), Status::Ok);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  auto image = DecodeImageFromFile(path);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(image->Height(), 4);
  Status status = Status::Ok;
  // A missing file has a status of its own, while the image is empty as for bad data.
  auto missing = DecodeImageFromFile(path + ".none", &status);
  EXPECT_EQ(missing->Width(), 0);
  EXPECT_EQ(status, Status::FileNotFound);
}

// Whatever is named as a picture and is not a regular file (a FIFO nobody writes to, an
// endless device, a folder) decodes to 0 x 0 at once, and a file too large for any
// picture is refused before it is read. Each case runs in a child process with an alarm
// and a memory ceiling, so a regression fails the test instead of hanging or exhausting
// the machine.
TEST(GraphicsDecoder, OnlyRegularFilesOfABoundedSizeAreRead) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  // Opening a FIFO for reading normally blocks until a writer appears, which is what the alarm in
  // the child would catch.
  ASSERT_EQ(::mkfifo((folder + "fifo.png").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder + "folder.png").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder + "zero.png").c_str()), 0);
  {
    // Sparse: one byte beyond 512 MiB, the largest picture file the service reads.
    std::ofstream big(folder + "big.png", std::ios::binary);
    // The PNG signature makes the beginning look valid, so the contents give no early reason to
    // refuse it.
    big.write("\x89PNG\r\n\x1A\n", 8);
    // Seeking to 536870912 and writing one byte leaves a hole that takes hardly any disk space.
    // The enclosing block closes the stream, so the file has its full size before it is decoded.
    big.seekp((std::streamoff{512} << 20));
    big.put('\0');
  }
  for (const char* name : {"fifo.png", "/dev/zero", "zero.png", "folder.png", "big.png"}) {
    const std::string path = name[0] == '/' ? name : folder + name;
    // Exit code 0 means an empty image with an error status, 1 any other result, and 3 that the
    // memory size could not be read. _Exit skips destructors, so the child does not delete the
    // temporary folder the parent is still using.
    const auto decodeInChild = [&path] {
      ::alarm(5);
      std::FILE* statm = std::fopen("/proc/self/statm", "r");
      unsigned long pages = 0;
      if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
      // The first number in statm is the address space in pages. The ceiling is that plus 256 MiB,
      // as a fixed figure could already be exceeded by the loaded libraries; loading the 512 MiB
      // file would go past it.
      const rlim_t ceiling = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t{256} << 20);
      const rlimit limit{ceiling, ceiling};
      ::setrlimit(RLIMIT_AS, &limit);
      Status status = Status::Ok;
      auto image = DecodeImageFromFile(path, &status);
      std::_Exit(image && image->Width() == 0 && image->Height() == 0 && status != Status::Ok ? 0 : 1);
    };
    // A child killed by the alarm ends by a signal and not with code 0, so a hang counts as a
    // failure of that name alone and the loop goes on.
    EXPECT_EXIT(decodeInChild(), ::testing::ExitedWithCode(0), "") << name;
  }
}
