// A button's picture with its launcher entry's badge and progress bar drawn over it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "app/entry_marks_picture.h"

namespace app {
namespace {

using Pixel = std::array<int, 4>;  // B, G, R, A

// A picture of one colour: TBitmap32 is no value, so it is made in a holder.
struct Plain {
  imaging::TBitmap32 b;
  Plain(int side, Pixel colour, double density = 1.0) {
  b.SetSize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      std::uint8_t* p = b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x;
      for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(colour[static_cast<std::size_t>(k)]);
    }
  b.SetDensity(density);
  }
};

Pixel At(const imaging::TBitmap32& b, int x, int y) {
  const std::uint8_t* p = b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

std::string Hex(Pixel p) {
  char s[16];
  std::snprintf(s, sizeof s, "%02X%02X%02X%02X", p[3], p[2], p[1], p[0]);
  return s;
}

bool Red(Pixel p) { return p[2] > 180 && p[1] < 80 && p[0] < 80 && p[3] == 255; }
bool LightBlue(Pixel p) { return p[0] > 220 && p[1] > 170 && p[2] > 80 && p[2] < 150; }

constexpr Pixel kBlue{200, 90, 40, 255};

TEST(EntryMarksPicture, NothingToShowIsAnExactCopy) {
  const Plain plain(13, kBlue, 1.5);
  imaging::TBitmap32 out;
  DrawEntryMarks(plain.b, TEntryMarks{"", std::nullopt, true}, 3.0, out);
  ASSERT_EQ(out.Width(), 13);
  ASSERT_EQ(out.Height(), 13);
  EXPECT_EQ(out.Density(), 1.5);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(At(out, x, y), kBlue) << x << "," << y;
}

TEST(EntryMarksPicture, TheBadgeStandsTopRightAndTheBarAlongTheBottomAtEveryScale) {
  const struct {
    double DevicePerLogical;
    int Side;  // of the result, in device pixels
    double Density;
  } cases[] = {{1.0, 50, 1.0}, {0.7, 50, 1.0}, {2.0, 100, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DevicePerLogical);
    imaging::TBitmap32 out;
    DrawEntryMarks(Plain(50, kBlue).b, TEntryMarks{"3", 0.5, false}, c.DevicePerLogical, out);
    ASSERT_EQ(out.Width(), c.Side);
    ASSERT_EQ(out.Height(), c.Side);
    EXPECT_DOUBLE_EQ(out.Density(), c.Density);
    const int k = c.Side / 50;  // device pixels per pixel of the 50-pixel picture
    // The badge's body beside its digit, the picture's middle, the bar's fill in its first
    // half and only its track in the second.
    EXPECT_TRUE(Red(At(out, 47 * k, 8 * k))) << Hex(At(out, 47 * k, 8 * k));
    EXPECT_EQ(At(out, 47 * k, 24 * k), kBlue) << "the badge reaches below a third of the picture";
    EXPECT_EQ(At(out, 25 * k, 25 * k), kBlue) << Hex(At(out, 25 * k, 25 * k));
    EXPECT_EQ(At(out, 1 * k, 1 * k), kBlue) << "top left is the picture's";
    EXPECT_TRUE(LightBlue(At(out, 15 * k, 43 * k))) << Hex(At(out, 15 * k, 43 * k));
    EXPECT_FALSE(LightBlue(At(out, 38 * k, 43 * k))) << Hex(At(out, 38 * k, 43 * k));
    EXPECT_NE(At(out, 38 * k, 43 * k), kBlue) << "no track";
  }
}

TEST(EntryMarksPicture, MarksShowOnATransparentPictureAndTheBarFollowsTheProgress) {
  constexpr Pixel kClear{0, 0, 0, 0};
  imaging::TBitmap32 out;
  DrawEntryMarks(Plain(50, kClear).b, TEntryMarks{"999+", 0.0, false}, 1.0, out);
  EXPECT_TRUE(Red(At(out, 48, 8))) << Hex(At(out, 48, 8));
  // A wider label for more digits: it reaches further left than a one-digit badge.
  EXPECT_EQ(At(out, 25, 25), kClear);
  EXPECT_NE(At(out, 25, 2)[3], 0) << "the label of four characters is as narrow as one";
  // Nothing done: the track only.
  EXPECT_FALSE(LightBlue(At(out, 6, 43))) << Hex(At(out, 6, 43));
  EXPECT_GT(At(out, 25, 43)[3], 150);
  DrawEntryMarks(Plain(50, kClear).b, TEntryMarks{"", 1.0, false}, 1.0, out);
  EXPECT_TRUE(LightBlue(At(out, 43, 43))) << Hex(At(out, 43, 43));
  EXPECT_EQ(At(out, 48, 8), kClear) << "a badge without a count";
}

}  // namespace
}  // namespace app
