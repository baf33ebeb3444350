// Unscaled blending, copying, fills, premultiplication and the refusal of bad rectangles.
// Expected values come from the straight-alpha source-over formula evaluated in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/blend.h"
#include "platform/graphics/pixel_kernels.h"
#include "tests/platform/pixel_test_support.h"

namespace pg = platform::graphics;

namespace {

using pixel_test::Channel;
using pixel_test::ForEachKernelSet;

// Draws, fills and premultiplies small 32-bit pixel buffers and compares the results with exact
// values or with a model computed in doubles. View and CView wrap a vector without copying, in
// rows of w * 4 bytes, so the vector must stay alive and keep its size while a view is used. For
// blending, OverModel gives the unrounded expectation and Distance the largest channel error, with
// one unit allowed. Bodies passed to ForEachKernelSet build their own buffers, so each run starts
// from the same input. The clipping tests also check that refused calls leave the destination as
// it was.
pg::PixelView View(std::vector<std::uint32_t>& px, int w, int h) {
  return {reinterpret_cast<std::uint8_t*>(px.data()), w, h, w * 4};
}
// The read-only counterpart of View. Wrapping one vector with both gives an in-place operation.
pg::ConstPixelView CView(const std::vector<std::uint32_t>& px, int w, int h) {
  return {reinterpret_cast<const std::uint8_t*>(px.data()), w, h, w * 4};
}

// ao = as + ad(1 - as); Co = (Cs as + Cd ad (1 - as)) / ao, 0 when ao = 0; as scaled by alpha.
void OverModel(std::uint32_t s, std::uint32_t d, int alpha, double out[4]) {
  // Example: 0x80FF0000 over 0x800000FF with alpha 220. as = 128/255 * 220/255 = 0.433 and ad =
  // 0.502, so ao = 0.433 + 0.502 * 0.567 = 0.718. The result is alpha 183.0, red 153.9 and blue
  // 101.1.
  const double as = Channel(s, 3) / 255.0 * alpha / 255.0;
  const double ad = Channel(d, 3) / 255.0;
  const double ao = as + ad * (1 - as);
  // The test for ao avoids dividing zero by zero when both pixels are clear. Nothing is rounded
  // here, so the distance measures the kernel's error alone.
  for (int c = 0; c < 3; ++c) out[c] = ao > 0 ? (Channel(s, c) * as + Channel(d, c) * ad * (1 - as)) / ao : 0.0;
  out[3] = ao * 255.0;
}

// Largest channel distance between a result and the model; a result whose model alpha is
// 0 must be transparent black.
double Distance(std::uint32_t got, const double model[4]) {
  double worst = std::abs(Channel(got, 3) - model[3]);
  // Alpha is rounded first, so a model alpha below one half counts as transparent. Any leftover
  // colour bit then costs 255, far beyond the allowed unit.
  if (std::lround(model[3]) == 0) return std::max(worst, (got & 0xFFFFFF) ? 255.0 : 0.0);
  for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(Channel(got, c) - model[c]));
  return worst;
}

// Blends a single pixel through the full DrawPixels call. alpha must lie in 0 to 255, because the
// cast to a byte would wrap other values. A failed status is reported, but the destination is
// still returned.
std::uint32_t BlendOne(std::uint32_t s, std::uint32_t d, int alpha) {
  std::vector<std::uint32_t> src{s}, dst{d};
  EXPECT_EQ(pg::DrawPixels(CView(src, 1, 1), {0, 0, 1, 1}, View(dst, 1, 1), {0, 0, 1, 1},
                           pg::InterpolationMode::Default, pg::CompositingMode::SourceOver,
                           static_cast<std::uint8_t>(alpha)),
            pg::DrawStatus::Ok);
  return dst[0];
}

struct BlendCase {
  std::uint32_t src, dst;
  // Constant alpha for the whole draw, multiplied with the source pixel's own alpha.
  int alpha;
};

// Pairs that reach every branch a blend may take: opaque and clear sources, clear and
// opaque destinations, both partial, extremes of alpha 1 and 254, hidden colours.
const BlendCase kBlendCases[] = {
    {0xFF102030u, 0x80FFFFFFu, 255}, {0x00FF00FFu, 0x80405060u, 255}, {0x00FF00FFu, 0x00123456u, 255},
    {0x80FF0000u, 0x00123456u, 255}, {0x80FF0000u, 0xFF0000FFu, 255}, {0x80FF0000u, 0x800000FFu, 255},
    {0x01FFFFFFu, 0x01000000u, 255}, {0xFE0A0B0Cu, 0x01F0F0F0u, 255}, {0x7F808080u, 0x7F808080u, 255},
    {0x40C08040u, 0xC0204080u, 255}, {0xFF102030u, 0x80FFFFFFu, 220}, {0x80FF0000u, 0x800000FFu, 220},
    {0xFFFFFFFFu, 0x00000000u, 1},   {0xFFFFFFFFu, 0xFF000000u, 128}, {0xC0123456u, 0x3389ABCDu, 37},
    {0x02FF8040u, 0xFD000000u, 254},
};

TEST(BlendOver, MatchesStraightAlphaFormulaWithinOneUnit) {
  ForEachKernelSet([&] {
    for (const BlendCase& c : kBlendCases) {
      const std::uint32_t got = BlendOne(c.src, c.dst, c.alpha);
      double model[4];
      OverModel(c.src, c.dst, c.alpha, model);
      char buf[128];
      // Words are laid out as alpha, red, green, blue from the top byte down, while the model is
      // indexed from blue at 0 to alpha at 3. That is why the model is printed from 3 to 0.
      std::snprintf(buf, sizeof buf, "%08X over %08X alpha %d -> %08X (expected A %.2f R %.2f G %.2f B %.2f)", c.src,
                    c.dst, c.alpha, got, model[3], model[2], model[1], model[0]);
      EXPECT_LE(Distance(got, model), 1.0) << buf;
    }
  });
}

// Many random pairs in one row: every pixel within one unit of the formula.
TEST(BlendOver, RandomRowsWithinOneUnit) {
  ForEachKernelSet([&] {
    // The fixed seed, set inside the body, gives the same rows on each run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    // 4099 is 4096 + 3, so a kernel that takes 4, 8 or 16 pixels at a time also has leftover
    // pixels to handle at the end of the row.
    const int n = 4099;
    std::vector<std::uint32_t> src(n), dst(n);
    for (int i = 0; i < n; ++i) {
      // Alphas drawn from {0, 255, anything} so the fast cases are mixed with the general one.
      auto pick = [&] {
        // One pixel in four on average is clear, one in four opaque, and the other half get a
        // random alpha.
        const std::uint32_t k = rng() % 4;
        const std::uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() & 0xFF;
        return (a << 24) | (rng() & 0xFFFFFF);
      };
      src[i] = pick();
      dst[i] = pick();
    }
    // A clear destination (hidden colours under alpha 0) as a fresh picture has.
    std::vector<std::uint32_t> clear(n);
    // The mask clears alpha but keeps random colours, which must not leak into the result.
    for (auto& p : clear) p = rng() & 0xFFFFFF;
    // The same three constant alphas are tried over both destinations, the mixed one and the clear
    // one.
    const std::pair<int, const std::vector<std::uint32_t>*> cases[] = {
        {255, &dst}, {200, &dst}, {3, &dst}, {255, &clear}, {200, &clear}, {3, &clear}};
    for (const auto& [alpha, under] : cases) {
      // Drawing goes into a copy, because the model needs the destination as it was before.
      std::vector<std::uint32_t> out = *under;
      ASSERT_EQ(pg::DrawPixels(CView(src, n, 1), {0, 0, n, 1}, View(out, n, 1), {0, 0, n, 1},
                               pg::InterpolationMode::Default, pg::CompositingMode::SourceOver,
                               static_cast<std::uint8_t>(alpha)),
                pg::DrawStatus::Ok);
      int failures = 0;
      // Stops after five failures, so a broken kernel doesn't report thousands of pixels.
      for (int i = 0; i < n && failures < 5; ++i) {
        double model[4];
        OverModel(src[i], (*under)[i], alpha, model);
        if (Distance(out[i], model) > 1.0) {
          ++failures;
          ADD_FAILURE() << [&] {
            char b[96];
            std::snprintf(b, sizeof b, "%08X over %08X alpha %d -> %08X", src[i], (*under)[i], alpha, out[i]);
            return std::string(b);
          }();
        }
      }
    }
  });
}

TEST(BlendOver, AlphaZeroLeavesDestinationAndOpaqueOrClearSourcesAreExact) {
  ForEachKernelSet([&] {
    const std::vector<std::uint32_t> dst0{0x80405060u, 0x00FFFFFFu, 0xFF000000u, 0x12345678u};
    const std::vector<std::uint32_t> src{0xFF112233u, 0x80FFFFFFu, 0x00ABCDEFu, 0x7F7F7F7Fu};
    std::vector<std::uint32_t> dst = dst0;
    // With constant alpha 0 the memory must stay untouched, including the hidden white in
    // 0x00FFFFFF. This differs from a clear source drawn with a nonzero alpha, where a clear
    // result must become transparent black.
    ASSERT_EQ(pg::DrawPixels(CView(src, 4, 1), {0, 0, 4, 1}, View(dst, 4, 1), {0, 0, 4, 1},
                             pg::InterpolationMode::Default, pg::CompositingMode::SourceOver, 0),
              pg::DrawStatus::Ok);
    EXPECT_EQ(dst, dst0);

    // An opaque source replaces; a clear one leaves a visible destination as it was.
    const std::vector<std::uint32_t> edge{0xFF112233u, 0x00ABCDEFu, 0x00ABCDEFu};
    std::vector<std::uint32_t> under{0x80405060u, 0x80405060u, 0xFF010203u};
    ASSERT_EQ(pg::DrawPixels(CView(edge, 3, 1), {0, 0, 3, 1}, View(under, 3, 1), {0, 0, 3, 1},
                             pg::InterpolationMode::Default, pg::CompositingMode::SourceOver),
              pg::DrawStatus::Ok);
    // Compared exactly, not within a unit: with as = 1 the formula gives the source itself, and
    // with as = 0 it gives the visible destination, so rounding has no excuse to change a bit.
    EXPECT_EQ(under, (std::vector<std::uint32_t>{0xFF112233u, 0x80405060u, 0xFF010203u}));
  });
}

TEST(BlendOver, Alpha255EqualsTheFormulaWithoutConstantAlpha) {
  ForEachKernelSet([&] {
    for (const BlendCase& c : kBlendCases) {
      double model[4];
      // Uses 255 in place of the case's own alpha, so the pairs listed with a smaller one are also
      // checked at full strength.
      OverModel(c.src, c.dst, 255, model);
      const std::uint32_t got = BlendOne(c.src, c.dst, 255);
      EXPECT_LE(Distance(got, model), 1.0);
    }
  });
}

TEST(CopyPixels, SourceCopyReplacesAllFourChannels) {
  const std::vector<std::uint32_t> src{0x00FF00FFu, 0x80102030u, 0xFFFFFFFFu, 0x01020304u};
  std::vector<std::uint32_t> dst(4, 0xFFABCDEFu);
  ASSERT_EQ(pg::DrawPixels(CView(src, 2, 2), {0, 0, 2, 2}, View(dst, 2, 2), {0, 0, 2, 2},
                           pg::InterpolationMode::Default, pg::CompositingMode::SourceCopy),
            pg::DrawStatus::Ok);
  // Copying keeps even the hidden colour of 0x00FF00FF, which source-over would clear to black
  // over a clear destination.
  EXPECT_EQ(dst, src);
  // With a constant alpha only the alpha channel is scaled (rounded alpha * 128 / 255).
  std::vector<std::uint32_t> half(4, 0xFFABCDEFu);
  ASSERT_EQ(pg::DrawPixels(CView(src, 2, 2), {0, 0, 2, 2}, View(half, 2, 2), {0, 0, 2, 2},
                           pg::InterpolationMode::Default, pg::CompositingMode::SourceCopy, 128),
            pg::DrawStatus::Ok);
  // Alpha 0x80 gives 128 * 128 / 255 = 64.25, so 0x40; 0xFF gives 0x80; 0x01 gives 0.502, which
  // rounds up to 1. The colours stay as they were, since the pixels are not premultiplied.
  EXPECT_EQ(half, (std::vector<std::uint32_t>{0x00FF00FFu, 0x40102030u, 0x80FFFFFFu, 0x01020304u}));
}

TEST(FillPixels, FillsEveryPixelAndLeavesRowPaddingAlone) {
  for (std::uint32_t value : {0u, 0x80FF0000u}) {
    // 5 x 3 pixels in rows of 7: the last two words of each row are padding.
    std::vector<std::uint32_t> buf(7 * 3, 0xCCCCCCCCu);
    // The stride of 28 bytes is 7 words, while only 5 pixels of each row belong to the picture.
    ASSERT_TRUE(pg::FillPixels({reinterpret_cast<std::uint8_t*>(buf.data()), 5, 3, 28}, value));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(buf[y * 7 + x], x < 5 ? value : 0xCCCCCCCCu) << x << "," << y;
  }
  // Contiguous rows: one block.
  std::vector<std::uint32_t> tight(6 * 4, 0x11111111u);
  ASSERT_TRUE(pg::FillPixels(View(tight, 6, 4), 0));
  EXPECT_TRUE(std::all_of(tight.begin(), tight.end(), [](std::uint32_t p) { return p == 0; }));
  // Bytes of a fill with pure red at alpha 128: 00 00 FF 80, not premultiplied.
  std::vector<std::uint32_t> one(1);
  ASSERT_TRUE(pg::FillPixels(View(one, 1, 1), 0x80FF0000u));
  const auto* b = reinterpret_cast<const std::uint8_t*>(one.data());
  // Blue comes first in memory and alpha last, as a little-endian machine stores the word.
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0x00, 0x00, 0xFF, 0x80}));
  // An empty view succeeds as a fill of nothing even with a null pointer; a null pointer with a
  // real size is refused.
  EXPECT_TRUE(pg::FillPixels({nullptr, 0, 0, 0}, 0x12345678u));
  EXPECT_FALSE(pg::FillPixels({nullptr, 3, 3, 12}, 0));
}

TEST(PremultiplyPixels, OnePixelExample) {
  // Blue, green, red and alpha in memory order. 200 * 128 / 255 = 100.39, 100 * 128 / 255 = 50.2
  // and 50 * 128 / 255 = 25.1, which round to 100, 50 and 25; alpha stays 128.
  const std::uint8_t bytes[4] = {200, 100, 50, 128};
  std::vector<std::uint32_t> src(1);
  std::memcpy(src.data(), bytes, 4);
  std::vector<std::uint32_t> dst(1);
  ASSERT_TRUE(pg::PremultiplyPixels(CView(src, 1, 1), View(dst, 1, 1)));
  const auto* b = reinterpret_cast<const std::uint8_t*>(dst.data());
  EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{100, 50, 25, 128}));
}

// Every colour value at every alpha, against round(c * a / 255) in doubles; done in place.
TEST(PremultiplyPixels, EveryValueRoundsCorrectlyInPlace) {
  ForEachKernelSet([&] {
    const int n = 256;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(n) * n);
    // The row sets alpha and the column the colours. 255 - c, c and c ^ 0x5A each run through all
    // 256 values as c does, so each channel meets every pair of colour and alpha. For a given c
    // the three differ, which helps to expose swapped channels.
    for (int a = 0; a < n; ++a)
      for (int c = 0; c < n; ++c)
        px[a * n + c] = (std::uint32_t(a) << 24) | (std::uint32_t(255 - c) << 16) | (std::uint32_t(c) << 8) |
                        std::uint32_t(c ^ 0x5A);
    // Kept because the call overwrites its own input.
    const std::vector<std::uint32_t> orig = px;
    ASSERT_TRUE(pg::PremultiplyPixels(CView(px, n, n), View(px, n, n)));
    int failures = 0;
    for (std::size_t i = 0; i < px.size() && failures < 5; ++i) {
      const int a = Channel(orig[i], 3);
      for (int c = 0; c < 3; ++c) {
        // Adding one half and taking the floor rounds to nearest. An exact half can't occur, as 2
        // * c * a is even while an odd multiple of 255 is odd, so there is one right answer and no
        // tolerance is needed.
        const int expect = int(std::floor(Channel(orig[i], c) * a / 255.0 + 0.5));
        if (Channel(px[i], c) != expect) {
          ++failures;
          char buf[64];
          std::snprintf(buf, sizeof buf, "%08X -> %08X", orig[i], px[i]);
          ADD_FAILURE() << buf;
        }
      }
      // Alpha itself must pass through unchanged.
      EXPECT_EQ(Channel(px[i], 3), a);
    }
  });
}

TEST(PremultiplyPixels, RefusesMismatchedSizes) {
  std::vector<std::uint32_t> a(6, 0xFFFFFFFFu), b(6, 0x12345678u);
  // Both pictures hold six pixels, so comparing pixel counts would not be enough; width and height
  // must each match.
  EXPECT_FALSE(pg::PremultiplyPixels(CView(a, 3, 2), View(b, 2, 3)));
  EXPECT_EQ(b, std::vector<std::uint32_t>(6, 0x12345678u));
}

// The source's pixel (sx, sy) lands on (sx + dx, sy + dy); everything else stays.
TEST(DrawClipping, UnscaledDrawIsClippedOnEverySide) {
  ForEachKernelSet([&] {
    const int sw = 6, sh = 5, dw = 7, dh = 6;
    std::vector<std::uint32_t> src(sw * sh);
    // Each pixel gets its own nonzero colour, so a shift by even one pixel shows. All are opaque,
    // so source-over copies them exactly.
    for (int i = 0; i < sw * sh; ++i) src[i] = 0xFF000000u | std::uint32_t(i + 1);
    // The first four offsets cut the picture at left and top, right and bottom, left and bottom,
    // and right and top. At -9 the six columns end before x = 0, so nothing is drawn, yet the call
    // still succeeds.
    for (auto [dx, dy] : {std::pair{-3, -2}, std::pair{4, 3}, std::pair{-2, 4}, std::pair{5, -4}, std::pair{-9, 0}}) {
      std::vector<std::uint32_t> dst(dw * dh, 0x00000000u);
      ASSERT_EQ(pg::DrawPixels(CView(src, sw, sh), {0, 0, sw, sh}, View(dst, dw, dh), {dx, dy, sw, sh},
                               pg::InterpolationMode::Default, pg::CompositingMode::SourceOver),
                pg::DrawStatus::Ok);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          // Maps a destination pixel back to its source. With offset 4,3 the pixel at 5,4 comes
          // from 1,1, which is index 7.
          const int sx = x - dx, sy = y - dy;
          const bool inside = sx >= 0 && sy >= 0 && sx < sw && sy < sh;
          EXPECT_EQ(dst[y * dw + x], inside ? src[sy * sw + sx] : 0u) << "offset " << dx << "," << dy;
        }
    }
  });
}

struct BadRectCase {
  const char* name;
  // Given as x, y, width and height.
  pg::PixelRect sourceRect, destRect;
  pg::DrawStatus expected;
};

TEST(DrawClipping, BadRectanglesAreRefusedWithoutWriting) {
  // A source rectangle must lie wholly inside its picture, while a destination outside is merely
  // clipped away and counts as success. A negative width is refused, not treated as mirroring. In
  // the overflowing rows, x plus width exceeds the int range, so a wrapped edge could look as if
  // it were inside. The far-left row ends exactly at x = 0 and so covers no pixel.
  const BadRectCase cases[] = {
      {"zero source width", {0, 0, 0, 4}, {0, 0, 4, 4}, pg::DrawStatus::InvalidParameter},
      {"negative source height", {0, 0, 4, -1}, {0, 0, 4, 4}, pg::DrawStatus::InvalidParameter},
      {"zero dest height", {0, 0, 4, 4}, {0, 0, 4, 0}, pg::DrawStatus::InvalidParameter},
      {"negative dest width", {0, 0, 4, 4}, {4, 0, -4, 4}, pg::DrawStatus::InvalidParameter},
      {"source past right", {2, 0, 4, 4}, {0, 0, 4, 4}, pg::DrawStatus::SourceOutside},
      {"source before top", {0, -1, 4, 4}, {0, 0, 8, 8}, pg::DrawStatus::SourceOutside},
      {"source wholly outside", {50, 50, 2, 2}, {0, 0, 4, 4}, pg::DrawStatus::SourceOutside},
      {"source overflowing int", {0x7FFFFFF0, 0, 0x7FFFFFF0, 4}, {0, 0, 4, 4}, pg::DrawStatus::SourceOutside},
      {"dest wholly outside", {0, 0, 4, 4}, {100, 100, 9, 9}, pg::DrawStatus::Ok},
      {"dest overflowing int", {0, 0, 4, 4}, {0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 9}, pg::DrawStatus::Ok},
      {"dest far left, huge", {0, 0, 4, 4}, {-2000000000, 0, 2000000000, 4}, pg::DrawStatus::Ok},
  };
  const std::vector<std::uint32_t> src(16, 0xFF00FF00u);
  for (const auto& c : cases) {
    // The outcome must not depend on the interpolation mode, so each case is repeated with three
    // of them.
    for (int mode : {3, 5, 7}) {
      std::vector<std::uint32_t> dst(64, 0x12345678u);
      EXPECT_EQ(pg::DrawPixels(CView(src, 4, 4), c.sourceRect, View(dst, 8, 8), c.destRect,
                               static_cast<pg::InterpolationMode>(mode), pg::CompositingMode::SourceCopy),
                c.expected)
          << c.name;
      // Applies to the cases that return Ok as well, since their destinations cover nothing.
      EXPECT_EQ(dst, std::vector<std::uint32_t>(64, 0x12345678u)) << c.name;
    }
  }
}

TEST(DrawClipping, MalformedViewsAreRefused) {
  std::vector<std::uint32_t> px(16, 0);
  const pg::PixelView good = View(px, 4, 4);
  const pg::PixelView bad[] = {
      {nullptr, 4, 4, 16},
      {reinterpret_cast<std::uint8_t*>(px.data()), 4, 4, 12},   // stride shorter than a row
      {reinterpret_cast<std::uint8_t*>(px.data()), -1, 4, 16},  // negative size
      {reinterpret_cast<std::uint8_t*>(px.data()), 2, 2, 10},   // stride not whole words
  };
  // Each malformed view is tried as the source and as the destination, with a good view on the
  // other side, so that both arguments are known to be checked.
  for (const auto& v : bad) {
    EXPECT_EQ(pg::DrawPixels(v, {0, 0, 1, 1}, good, {0, 0, 2, 2}, pg::InterpolationMode::Default,
                             pg::CompositingMode::SourceOver),
              pg::DrawStatus::InvalidParameter);
    EXPECT_EQ(pg::DrawPixels(good, {0, 0, 1, 1}, v, {0, 0, 2, 2}, pg::InterpolationMode::Default,
                             pg::CompositingMode::SourceOver),
              pg::DrawStatus::InvalidParameter);
    EXPECT_FALSE(pg::FillPixels(v, 1));
  }
  // An empty source has no rectangle inside it.
  EXPECT_EQ(pg::DrawPixels(pg::ConstPixelView{}, {0, 0, 1, 1}, good, {0, 0, 2, 2}, pg::InterpolationMode::Default,
                           pg::CompositingMode::SourceOver),
            pg::DrawStatus::SourceOutside);
}

}  // namespace
