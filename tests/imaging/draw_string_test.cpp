/*
 * Checks text drawing by the pixels it leaves, without stored reference pictures. Most checks
 * render onto a fresh picture, reduce it to ink counts, extents and alpha, and compare those
 * figures with the rectangle, the font's colour or a plain rendering of the same text. This needs
 * a newly sized picture to be fully transparent, since every pixel with some alpha counts as ink.
 * The family fallback is checked by comparing two pictures, and the device bitmap by reading its
 * premultiplied pixels directly.
 */
#include "imaging/draw_string.h"

#include <gtest/gtest.h>

#include "imaging/raster.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;
namespace gfx = platform::graphics;

namespace {

// The extents start inverted, so the first ink pixel replaces them all. A blank picture keeps the
// start values and would pass several of the range checks, so the count has to be checked first.
struct Ink {
  int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, widestRow = 0;
  bool onlyColour = true;
  unsigned maxAlpha = 0;
};

Ink Measure(const TBitmap32& b, std::uint32_t rgb) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y) {
    int row = 0;
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint32_t p = PixelOf(b, x, y);
      if ((p >> 24) == 0) continue;
      // This counts ink pixels, not the distance between the outer ones, so gaps between letters
      // do not add to a row's width.
      ++row;
      ++ink.count;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
      ink.maxAlpha = std::max(ink.maxAlpha, p >> 24);
      if ((p & 0xFFFFFF) != rgb) ink.onlyColour = false;
    }
    ink.widestRow = std::max(ink.widestRow, row);
  }
  return ink;
}

platform::TFontStyles Bit(platform::TFontStyle s) { return platform::FontStyleBit(s); }

platform::TFont Font(const std::string& name, int height, platform::TFontStyles style = 0, platform::TColor color = 0) {
  platform::TFont font;
  font.SetName(name);
  font.SetHeight(height);
  font.SetStyle(style);
  font.SetColor(color);
  return font;
}

platform::TFont Sans(platform::TFontStyles style = 0, platform::TColor color = 0x3060C0) {
  platform::TFont font;
  font.SetName("DejaVu Sans");
  font.SetHeight(-16);
  font.SetStyle(style);
  font.SetColor(color);
  return font;
}

Ink Draw(const std::string& text, const platform::TFont& font, platform::TRect rect = {10, 5, 190, 45},
         std::uint8_t alpha = 255, TTextRendering rendering = trHintAntiAlias) {
  TBitmap32 b;
  b.SetSize(200, 60);
  EXPECT_TRUE(DrawString(b, text, font, taLeftJustify, tlTop, rendering, rect, alpha));
  const auto c = static_cast<std::uint32_t>(font.Color());
  // TColor keeps red in the low byte, a pixel keeps it in bits 16 to 23, so the outer bytes are
  // swapped: 0x3060C0 becomes 0xC06030.
  return Measure(b, (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

}  // namespace

TEST(DrawString, StyleBits) {
  for (unsigned set = 0; set < 16; ++set) {
    const int want = (set & 1 ? 1 : 0) + (set & 2 ? 2 : 0) + (set & 4 ? 4 : 0) + (set & 8 ? 8 : 0);
    EXPECT_EQ(FontStyleBits(set), want) << set;
  }
  // Bold 1, underline 4 and strike-out 8 add up to 13; italic, the missing one, is 2.
  EXPECT_EQ(FontStyleBits(Bit(platform::fsBold) | Bit(platform::fsUnderline) | Bit(platform::fsStrikeOut)), 13);
}

TEST(DrawString, OntoABitmap32) {
  const Ink plain = Draw("Hello dock", Sans());
  ASSERT_GT(plain.count, 50);
  EXPECT_TRUE(plain.onlyColour);  // straight alpha: the font's colour, coverage in alpha
  EXPECT_GE(plain.minX, 10);
  EXPECT_LT(plain.maxX, 190);
  EXPECT_GE(plain.minY, 5);
  EXPECT_LT(plain.maxY, 45);

  // Bold must give over a tenth more ink: with 200 plain pixels, more than 220.
  EXPECT_GT(Draw("Hello dock", Sans(Bit(platform::fsBold))).count, plain.count * 11 / 10);
  // An underline also fills the gaps between the letters, so its row holds far more ink than any
  // row of the plain text.
  EXPECT_GT(Draw("Hello dock", Sans(Bit(platform::fsUnderline))).widestRow, plain.widestRow + 20);
  EXPECT_EQ(Draw("Hello dock", Sans(), {10, 5, 190, 45}, 0).count, 0);
  // The alpha argument scales the coverage, so even a fully covered pixel stays at 100 or below.
  EXPECT_LE(Draw("Hello dock", Sans(), {10, 5, 190, 45}, 100).maxAlpha, 100u);
  // A system-colour code is used as stored: its low bytes are the colour.
  EXPECT_TRUE(Draw("Hello", Sans(0, static_cast<platform::TColor>(0xFF00000F))).onlyColour);
  // Clipped to the rectangle, even when the rectangle is partly outside the image.
  const Ink clipped = Draw("Hello dock", Sans(), {-30, 40, 50, 52});
  EXPECT_LT(clipped.maxX, 50);
  EXPECT_GE(clipped.minY, 40);
  EXPECT_LT(clipped.maxY, 52);
  EXPECT_EQ(Draw("Hello", Sans(), {50, 50, 50, 60}).count, 0);  // no width: nothing
}

TEST(DrawString, UnknownFamilyFallsBackToSansSerif) {
  TBitmap32 a, b;
  a.SetSize(120, 30);
  b.SetSize(120, 30);
  const platform::TRect r{0, 0, 120, 30};
  ASSERT_TRUE(DrawString(a, "Fallback", Font("No Such Family 42", 14), taCenter, tlCenter, trHintAntiAliasGridFit, r, 255));
  ASSERT_TRUE(DrawString(b, "Fallback", Font("sans-serif", 14), taCenter, tlCenter, trHintAntiAliasGridFit, r, 255));
  // Two blank pictures would also be equal, so there must be ink before the comparison means
  // anything. The font's colour is 0 here, which is why black is measured.
  EXPECT_GT(Measure(a, 0).count, 20);
  EXPECT_TRUE(SamePixels(a, b));
}

TEST(DrawString, OntoADeviceBitmapGivesPremultipliedPixels) {
  gfx::DeviceBitmap32 dc;
  ASSERT_TRUE(dc.SetSize(100, 30));
  ASSERT_TRUE(DrawString(dc, "Device", Sans(0, 0xFFFFFF), taLeftJustify, tlTop, trHintAntiAlias, {0, 0, 100, 30}, 200));
  int ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      std::uint32_t p;
      std::memcpy(&p, dc.Data() + y * dc.Stride() + 4 * x, 4);
      const std::uint32_t a = p >> 24;
      if (!a) continue;
      ++ink;
      // A fully covered white pixel reaches at most the alpha argument, 200.
      ASSERT_LE(a, 200u);
      // White at alpha a is (a, a, a, a) premultiplied.
      ASSERT_LE(Distance(p, a << 24 | a << 16 | a << 8 | a), 1) << Hex(p);
    }
  EXPECT_GT(ink, 30);
  // A device bitmap that was never given a size has no pixels to draw on, and the call answers
  // false.
  gfx::DeviceBitmap32 none;
  EXPECT_FALSE(DrawString(none, "x", Sans(), taLeftJustify, tlTop, trHintAntiAlias, {0, 0, 10, 10}, 255));
}
