// Writes small pictures of every format the decoders read that ImageMagick cannot make
// (EMF, WMF, our own PNG and a 32-bit BMP with alpha) into the folder given.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "platform/graphics/png_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The low byte goes first and bits above 16 are dropped, so 0x0300 is stored as 00 03. Put32
// builds on this and is therefore little-endian too.
void Put16(Bytes& b, int v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, int(v & 0xFFFF)); Put16(b, int(v >> 16)); }

Bytes Emf() {
  Bytes b;
  Put32(b, 1);
  Put32(b, 88);
  for (int v : {0, 0, 39, 19, 0, 0, 1000, 500}) Put32(b, std::uint32_t(v));
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  // These two zeros, at offsets 48 and 52, keep the places of the file size and the record count
  // until both are known.
  Put32(b, 0);
  Put32(b, 0);
  Put16(b, 2);
  Put16(b, 0);
  for (int v : {0, 0, 0, 400, 200, 100, 50}) Put32(b, std::uint32_t(v));
  // The header is itself a record, so the count starts at 1 and the five calls below bring it to
  // 6.
  std::uint32_t records = 1;
  auto record = [&](std::uint32_t type, std::initializer_list<std::uint32_t> params) {
    Put32(b, type);
    Put32(b, std::uint32_t(8 + 4 * params.size()));
    for (auto p : params) Put32(b, p);
    ++records;
  };
  record(39, {1, 0, 0x000000FF, 0});
  record(37, {1});
  record(43, {0, 0, 20, 20});
  record(42, {5, 5, 30, 15});  // ellipse
  record(14, {0, 16, 20});
  // Must follow the last record: 88 header bytes plus 104 bytes of records give 192. memcpy stores
  // in the host's byte order, which agrees with Put32 on a little-endian machine.
  const std::uint32_t size = std::uint32_t(b.size());
  std::memcpy(&b[48], &size, 4);
  std::memcpy(&b[52], &records, 4);
  return b;
}

Bytes Wmf() {
  Bytes b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  for (int v : {0, 0, 300, 150}) Put16(b, v);
  Put16(b, 960);
  Put32(b, 0);
  Put16(b, 0);
  Put16(b, 1); Put16(b, 9); Put16(b, 0x0300); Put32(b, 0); Put16(b, 3); Put32(b, 0); Put16(b, 0);
  auto record = [&](int function, std::initializer_list<int> params) {
    // WMF sizes count 16-bit words, here two for the size, one for the function and one per
    // parameter: four parameters give 7.
    Put32(b, std::uint32_t(3 + params.size()));
    Put16(b, function);
    for (int p : params) Put16(b, p);
  };
  record(0x020B, {0, 0});
  record(0x020C, {150, 300});
  record(0x02FC, {0, 0x0000, 0x00FF, 0});
  record(0x012D, {0});
  record(0x02FA, {0, 2, 0, 0x00FF, 0});
  record(0x012D, {1});
  // WMF stores rectangle sides in reverse: bottom 150, right 300, top 0, left 200.
  record(0x041B, {150, 300, 0, 200});
  record(0x0324, {3, 10, 10, 100, 10, 50, 100});
  record(0x0418, {140, 190, 20, 110});
  record(0x0521, {2, 'H' | 'i' << 8, 40, 40});
  record(0x0000, {});
  return b;
}

Bytes Bmp32() {
  Bytes b{'B', 'M'};
  Put32(b, 14 + 40 + 4 * 4);
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 32);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // The top byte is the alpha and lands last in each B, G, R, A group; the pixels cover half,
  // zero, full and quarter alpha.
  for (std::uint32_t p : {0x80FF0000u, 0x00123456u, 0xFF00FF00u, 0x40000080u}) Put32(b, p);
  return b;
}

Bytes Png() {
  auto image = platform::graphics::Image::CreateFromScan0(5, 4);
  // The product wraps at 256 (i = 7 gives 259, stored as 3), and as 37 is odd the 80 bytes all
  // differ.
  for (int i = 0; i < 5 * 4 * 4; ++i) image->Bits()[i] = std::uint8_t(i * 37);
  Bytes b;
  platform::graphics::EncodePng(*image, b);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::pair<const char*, Bytes> seeds[] = {{"seed.emf", Emf()}, {"seed.wmf", Wmf()}, {"seed32.bmp", Bmp32()}, {"seed.png", Png()}};
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    // The folder must already exist, since fopen creates only the file. A failure ends the run
    // with 1 and leaves the seeds written so far.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
