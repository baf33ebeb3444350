// The one-pass premultiply and compare of a row against what the window shows, scalar and
// vector, checked against premultiplying and then applying the constant alpha on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/blend.h"
#include "platform/graphics/premultiply_compare.h"
#include "platform/windows/layered_window.h"

namespace pg = platform::graphics;

namespace {

using Kernel = pg::RowChange (*)(const std::uint32_t*, std::uint32_t*, int, std::uint8_t);

std::vector<std::pair<std::string, Kernel>> Kernels() {
  std::vector<std::pair<std::string, Kernel>> k{{"scalar", pg::PremultiplyCompareRowScalar},
                                                {"dispatched", pg::PremultiplyCompareRow}};
  if (pg::VectorKernelsAvailable()) k.emplace_back("avx2", pg::PremultiplyCompareRowAvx2);
  return k;
}

// What the two separate steps make of a row: premultiplied, then every byte scaled.
std::vector<std::uint32_t> Reference(const std::vector<std::uint32_t>& src, std::uint8_t constantAlpha) {
  std::vector<std::uint32_t> out(src.size());
  pg::PremultiplyRowScalar(src.data(), out.data(), static_cast<int>(src.size()));
  platform::ApplyConstantAlpha(reinterpret_cast<std::uint8_t*>(out.data()), out.size() * 4, constantAlpha);
  return out;
}

// The change the pass must report between what was shown and what it must now show.
pg::RowChange Expected(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after) {
  const int n = static_cast<int>(after.size());
  pg::RowChange c{n, n, false};
  for (int i = 0; i < n; ++i) {
    if (before[i] == after[i]) continue;
    if (c.First == n) c.First = i;
    c.Last = i + 1;
    c.ShownChanged = c.ShownChanged || ((before[i] >> 24) == 0) != ((after[i] >> 24) == 0);
  }
  if (c.First == n) c.Last = n;
  return c;
}

// Straight pixels as pictures have them: runs of clear ones (with loud hidden colours),
// opaque ones and partial ones.
std::uint32_t RandomPixel(std::mt19937& random) {
  const std::uint32_t colour = random() & 0xFFFFFF;
  switch (random() % 4) {
    case 0: return colour;
    case 1: return 0xFF000000u | colour;
    default: return (random() & 0xFF) << 24 | colour;
  }
}

}  // namespace

TEST(PremultiplyCompareTest, RandomRowsMatchTheSeparateStepsAndReportTheirChange) {
  std::mt19937 random(5);
  for (const auto& [name, kernel] : Kernels())
    for (int n : {0, 1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 101})
      for (int ca : {255, 254, 128, 1, 0})
        for (int round = 0; round < 20; ++round) {
          std::vector<std::uint32_t> src(n);
          // Runs rather than noise, so that whole groups of eight are clear or opaque.
          for (int i = 0; i < n;) {
            const std::uint32_t px = RandomPixel(random);
            const int run = 1 + static_cast<int>(random() % (round % 2 ? 40 : 12));
            for (int k = 0; k < run && i < n; ++k, ++i) src[i] = (random() % 3 == 0) ? RandomPixel(random) : px;
          }
          const std::vector<std::uint32_t> want = Reference(src, static_cast<std::uint8_t>(ca));
          // What the window showed: this frame but for a few pixels, or another frame.
          std::vector<std::uint32_t> shown = want;
          if (round % 5 == 4) {
            for (auto& px : shown) px = RandomPixel(random);
          } else {
            for (int k = 0; n > 0 && k < round % 4; ++k) {
              const int at = static_cast<int>(random() % n);
              shown[at] = (random() % 2) ? 0u : RandomPixel(random);
            }
          }
          const std::vector<std::uint32_t> before = shown;
          const pg::RowChange got = kernel(src.data(), shown.data(), n, static_cast<std::uint8_t>(ca));
          const std::string where = name + " n=" + std::to_string(n) + " alpha=" + std::to_string(ca) + " round " +
                                    std::to_string(round);
          ASSERT_EQ(shown, want) << where;
          ASSERT_EQ(got, Expected(before, want)) << where;
        }
}

TEST(PremultiplyCompareTest, VisibilityChangesAtTheAlphaEdges) {
  struct Case {
    const char* what;
    std::uint32_t straight;  // the new pixel
    std::uint32_t shown;     // what the window showed there (premultiplied)
    std::uint8_t constantAlpha;
    bool changed;
    bool shownChanged;
  };
  const Case cases[] = {
      {"clear stays clear, hidden colour ignored", 0x00ABCDEFu, 0, 255, false, false},
      {"clear becomes shown", 0x01000000u, 0, 255, true, true},
      {"shown becomes clear", 0x00FFFFFFu, 0x80404040u, 255, true, true},
      {"shown stays shown with another colour", 0xFF102030u, 0xFF000000u, 255, true, false},
      {"opaque stays the same", 0xFF102030u, 0xFF102030u, 255, false, false},
      {"constant alpha rounds a faint pixel away", 0x64FFFFFFu, 0x64646464u, 1, true, true},
      {"constant alpha 0 hides an opaque pixel", 0xFFFFFFFFu, 0xFFFFFFFFu, 0, true, true},
      {"half constant alpha on opaque white", 0xFFFFFFFFu, 0x80808080u, 128, false, false},
  };
  for (const auto& [name, kernel] : Kernels())
    for (const Case& c : cases)
      for (int at : {0, 5, 8, 12}) {  // in the first group, inside it, in a full second one, in the tail
        std::vector<std::uint32_t> src(13, 0xFF336699u);
        std::vector<std::uint32_t> shown = Reference(src, c.constantAlpha);
        src[at] = c.straight;
        shown[at] = c.shown;
        const pg::RowChange got = kernel(src.data(), shown.data(), 13, c.constantAlpha);
        const pg::RowChange want = c.changed ? pg::RowChange{at, at + 1, c.shownChanged} : pg::RowChange{13, 13, false};
        EXPECT_EQ(got, want) << name << ": " << c.what << " at " << at;
        EXPECT_EQ(shown, Reference(src, c.constantAlpha)) << name << ": " << c.what << " at " << at;
      }
}
