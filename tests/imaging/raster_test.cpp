#include "imaging/raster.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_pictures.h"
#include "tests/platform/pixel_test_support.h"

using namespace imaging;
using namespace imaging::test;
namespace gfx = platform::graphics;

namespace {

// Copying the bytes avoids reading the buffer through a pointer of another type. The stride, not
// the width, leads from row to row.
std::uint32_t DevicePixel(const gfx::DeviceBitmap32& d, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, d.Data() + y * d.Stride() + 4 * x, 4);
  return v;
}

double Ch(std::uint32_t p, int shift) { return ((p >> shift) & 0xFF) / 255.0; }

// Porter-Duff source-over on straight alpha, in doubles.
std::uint32_t Over(std::uint32_t s, std::uint32_t d, double k) {
  // The extra alpha k weakens only the source. With k 1 and both alphas 128, the result is 0.502 +
  // 0.502 * 0.498 = 0.752, stored as 192.
  const double as = Ch(s, 24) * k, ad = Ch(d, 24), ao = as + ad * (1 - as);
  std::uint32_t out = static_cast<std::uint32_t>(std::lround(ao * 255)) << 24;
  // Each colour is weighted by its alpha and divided by the resulting alpha, because the result is
  // straight again. When that alpha is 0 the division is impossible, and the colour is set to 0.
  for (int shift : {0, 8, 16})
    out |= static_cast<std::uint32_t>(std::lround(ao == 0 ? 0 : (Ch(s, shift) * as + Ch(d, shift) * ad * (1 - as)) / ao * 255))
           << shift;
  return out;
}

}  // namespace

TEST(Raster, ColorToARGBAndScaleMatrix) {
  // Red 56, green 34, blue 12 (hexadecimal), alpha 80: bytes 12 34 56 80.
  const std::uint32_t q = ColorToARGB(0x123456, 0x80);
  std::uint8_t bytes[4];
  std::memcpy(bytes, &q, 4);
  EXPECT_EQ(bytes[0], 0x12);  // blue
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[2], 0x56);  // red
  EXPECT_EQ(bytes[3], 0x80);
  EXPECT_EQ(ColorToARGB(static_cast<platform::TColor>(0xFF123456), 0x80), q);  // top byte ignored

  // The four values become factors on the diagonal, divided by 255: 51 gives 0.2 and 128 gives
  // about 0.502. The fifth diagonal element stays 1 and everything else 0.
  const gfx::ColorMatrix m = ColorScaleMatrix(255, 51, 0, 128);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const float want = i != j ? 0.0f : i == 0 ? 1.0f : i == 1 ? 0.2f : i == 2 ? 0.0f : i == 3 ? 128 / 255.0f : 1.0f;
      EXPECT_FLOAT_EQ(m.m[i][j], want) << i << "," << j;
    }
}

TEST(Raster, FillsWriteStraightPixels) {
  struct Case { platform::TColor color; std::uint8_t alpha; std::uint32_t pixel; };
  // TColor 0x0000FF is red and gives 0x80FF0000, with red still at 255 despite the half alpha. In
  // the last case the colour's top byte 0x7F is dropped, and the alpha comes from the argument
  // alone.
  for (const Case c : {Case{0x0000FF, 128, 0x80FF0000}, Case{0, 0, 0}, Case{static_cast<platform::TColor>(0x7F00FF00), 255, 0xFF00FF00}}) {
    TBitmap32 b;
    b.SetSize(7, 3);
    // A known pattern beneath shows any pixel the fill leaves out, and shows that alpha 0 writes
    // zeros instead of blending.
    FillWith(b, 0x5A5A5A5A);
    ASSERT_TRUE(FillColorA32(b, c.color, c.alpha));
    gfx::DeviceBitmap32 d;
    d.SetSize(5, 2);
    ASSERT_TRUE(FillColorA(d, c.color, c.alpha));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(PixelOf(b, x, y), c.pixel) << Hex(c.pixel);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(DevicePixel(d, x, y), c.pixel) << Hex(c.pixel);
  }
  TBitmap32 empty;
  // Filling a picture without pixels counts as success, unlike cloning or blending one, which
  // answers false.
  EXPECT_TRUE(FillColorA32(empty, 0xFF, 255));
  empty.SetSize(-4, 4);
  EXPECT_TRUE(FillColorA32(empty, 0xFF, 255));
}

TEST(Raster, Clone32GivesPremultipliedPixels) {
  TBitmap32 one;
  one.SetSize(1, 1);
  SetPixelOf(one, 0, 0, 0x803264C8);  // bytes B, G, R, A = 200, 100, 50, 128
  gfx::DeviceBitmap32 d;
  ASSERT_TRUE(Clone32(one, d));
  EXPECT_LE(Distance(DevicePixel(d, 0, 0), 0x80193264), 1) << Hex(DevicePixel(d, 0, 0));  // about 100, 50, 25, 128

  TBitmap32 many;
  many.SetSize(17, 9);
  Paint(many, 5);
  // The device bitmap still has the 1 by 1 size of the first clone and must be resized by this
  // call.
  ASSERT_TRUE(Clone32(many, d));
  ASSERT_EQ(d.Width(), 17);
  ASSERT_EQ(d.Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      const std::uint32_t s = PixelOf(many, x, y);
      const double a = Ch(s, 24);
      // Alpha is carried over unchanged; only the three colours are multiplied by it.
      std::uint32_t want = s & 0xFF000000u;
      for (int shift : {0, 8, 16}) want |= static_cast<std::uint32_t>(std::lround(Ch(s, shift) * a * 255)) << shift;
      ASSERT_LE(Distance(DevicePixel(d, x, y), want), 1) << Hex(s) << " -> " << Hex(DevicePixel(d, x, y));
    }
  TBitmap32 empty;
  EXPECT_FALSE(Clone32(empty, d));
}

TEST(Raster, DrawAlphaBlend32FollowsSourceOver) {
  TBitmap32 src, dst;
  src.SetSize(6, 5);
  Paint(src, 11);
  dst.SetSize(6, 5);
  Paint(dst, 12);
  const platform::TRect all{0, 0, 6, 5};
  for (int alpha : {255, 200, 1, 0}) {
    TBitmap32 out;
    out.Assign(&dst);
    // Full alpha goes through the call without the argument, so the default value is tested as
    // well.
    ASSERT_TRUE(alpha == 255 ? DrawAlphaBlend32(src, out, all, all) : DrawAlphaBlend32(src, out, all, all, std::uint8_t(alpha)));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const std::uint32_t s = PixelOf(src, x, y), d = PixelOf(dst, x, y);
        // With alpha 0 the target must keep its exact pixels. The formula would turn the colour of
        // a fully transparent target pixel into 0, so it is not used here.
        const std::uint32_t want = alpha == 0 ? d : Over(s, d, alpha / 255.0);
        ASSERT_LE(Distance(PixelOf(out, x, y), want), 1)
            << alpha << ": " << Hex(s) << " over " << Hex(d) << " -> " << Hex(PixelOf(out, x, y)) << " (expected " << Hex(want) << ")";
      }
  }
  TBitmap32 a, b;
  a.Assign(&dst);
  b.Assign(&dst);
  DrawAlphaBlend32(src, a, all, all);
  DrawAlphaBlend32(src, b, all, all, 255);
  EXPECT_TRUE(SamePixels(a, b));
}

TEST(Raster, DrawAlphaBlend32RectanglesAndScaling) {
  TBitmap32 opaque;
  opaque.SetSize(4, 4);
  FillWith(opaque, 0xFF102030);
  TBitmap32 dst;
  dst.SetSize(5, 5);
  FillWith(dst, 0x80FFFFFF);
  // Hanging over the bottom-right corner: the covered 2 x 2 pixels are replaced, the rest kept.
  ASSERT_TRUE(DrawAlphaBlend32(opaque, dst, {0, 0, 4, 4}, {3, 3, 7, 7}));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(dst, x, y), x >= 3 && y >= 3 ? 0xFF102030u : 0x80FFFFFFu) << x << "," << y;
  // A transparent source changes nothing.
  TBitmap32 clear;
  clear.SetSize(4, 4);
  // Alpha is 0 but the colour is not, so a blend that let the colour through would show.
  FillWith(clear, 0x00FF00FF);
  ASSERT_TRUE(DrawAlphaBlend32(clear, dst, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_EQ(PixelOf(dst, 1, 1), 0x80FFFFFFu);
  // Different sizes are scaled: a constant picture stays constant.
  TBitmap32 big;
  big.SetSize(9, 9);
  // The 4 by 4 picture is stretched to 7 by 7. A filter that mixed in transparent pixels from
  // beyond the source's edge would show in rows and columns 1 and 7.
  ASSERT_TRUE(DrawAlphaBlend32(opaque, big, {0, 0, 4, 4}, {1, 1, 8, 8}));
  EXPECT_EQ(PixelOf(big, 0, 0), 0u);
  for (int y = 1; y < 8; ++y)
    for (int x = 1; x < 8; ++x) ASSERT_LE(Distance(PixelOf(big, x, y), 0xFF102030), 1) << x << "," << y;
  // Empty rectangles or images draw nothing and answer false.
  TBitmap32 empty;
  EXPECT_FALSE(DrawAlphaBlend32(empty, dst, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_FALSE(DrawAlphaBlend32(opaque, empty, {0, 0, 4, 4}, {0, 0, 4, 4}));
  EXPECT_FALSE(DrawAlphaBlend32(opaque, dst, {0, 0, 0, 4}, {0, 0, 4, 4}));
  // This source has its right edge left of its left edge, a width of -1, and is refused like the
  // one with width 0 above.
  EXPECT_FALSE(DrawAlphaBlend32(opaque, dst, {2, 2, 1, 1}, {0, 0, 4, 4}));
}

namespace {

// Random pixels with runs of opaque and of clear ones, where the vector kernels take their
// shortcuts.
void PaintWithRuns(TBitmap32& b, std::uint32_t seed) {
  Paint(b, seed);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const int block = (x / 9 + y / 2 + static_cast<int>(seed)) % 4;
      if (block == 0) SetPixelOf(b, x, y, PixelOf(b, x, y) | 0xFF000000u);
      if (block == 1) SetPixelOf(b, x, y, PixelOf(b, x, y) & 0x00FFFFFFu);
    }
}

}  // namespace

// Written in one pass, a picture over a clip gives the pixels of clearing the clip and
// blending the picture into it, where the picture reaches and where it does not; outside the
// clip nothing changes.
TEST(Raster, DrawOverClear32EqualsClearThenBlend) {
  const struct {
    int width, height, x, y;
    platform::TRect clip;
  } cases[] = {
      {1, 1, 2, 3, {2, 3, 3, 4}},          // one pixel
      {37, 5, 1, 2, {1, 2, 38, 7}},        // the whole picture, an odd width
      {73, 9, -4, 1, {0, 3, 61, 8}},       // hanging over Dest's left edge, a part of it
      {19, 6, 30, 0, {31, 1, 40, 6}},      // clip running past Dest's right edge
      {10, 4, 5, 3, {2, 1, 21, 11}},       // the picture inside the clip: bands all round
      {10, 4, 5, 3, {9, 0, 30, 5}},        // the clip over its top right corner
      {10, 4, 30, 9, {0, 0, 6, 5}},        // the clip beside it: only the clear
  };
  const std::uint8_t alphas[] = {0, 1, 37, 128, 254, 255};
  pixel_test::ForEachKernelSet([&] {
    for (const auto& c : cases)
      for (std::uint8_t alpha : alphas) {
        TBitmap32 picture, fused, reference;
        picture.SetSize(c.width, c.height);
        PaintWithRuns(picture, 4);
        for (TBitmap32* b : {&fused, &reference}) {
          b->SetSize(40, 12);
          Paint(*b, 9);  // what the surface held before
        }
        const platform::TRect at{c.x, c.y, c.x + c.width, c.y + c.height};
        FillColorA32(reference, c.clip, 0, 0);
        ASSERT_TRUE(DrawAlphaBlend32(picture, reference, picture.BoundsRect(), at, alpha, c.clip));
        ASSERT_TRUE(DrawOverClear32(picture, fused, c.x, c.y, alpha, c.clip));
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelOf(fused, x, y), PixelOf(reference, x, y))
                << c.width << "x" << c.height << ", alpha " << int{alpha} << ", pixel (" << x << ", " << y << ")";
      }
  });
}
