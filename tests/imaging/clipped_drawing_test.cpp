// Drawing limited to a clip rectangle: inside it every pixel is the one the whole draw
// makes (scaled draws sample the same places), outside it nothing changes. The damage of a
// frame relies on it: a frame composed rectangle by rectangle equals the whole one.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/draw_string.h"
#include "imaging/raster.h"
#include "platform/components/font.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Every pixel of `clipped` equals `whole` inside `clip` and `before` outside it.
void ExpectClippedDraw(const TBitmap32& before, const TBitmap32& whole, const TBitmap32& clipped,
                       const platform::TRect& clip) {
  // An ASSERT in a void helper leaves only the helper, so after a mismatch the caller goes on with
  // its next clip. The loops follow the size of the whole picture, so the other two must be at
  // least as large.
  for (int y = 0; y < whole.Height(); ++y)
    for (int x = 0; x < whole.Width(); ++x) {
      const bool inside = clip.Contains({x, y});
      const std::uint32_t expected = inside ? PixelOf(whole, x, y) : PixelOf(before, x, y);
      ASSERT_EQ(Hex(PixelOf(clipped, x, y)), Hex(expected)) << (inside ? "inside" : "outside") << " at " << x << "," << y;
    }
}

TEST(ClippedDrawing, BlendsInsideTheClipAreTheWholeBlendsPixels) {
  // The two rectangles set the scale. The shrunk case maps 40 by 30 onto 23 by 17. The last case
  // maps it onto 50 by 40, with 13 columns left of the target and 22 rows below it.
  struct Case {
    const char* name;
    platform::TRect source;
    platform::TRect dest;
    std::uint8_t alpha;
  };
  // Target 64 x 48; the source is 40 x 30.
  const Case cases[] = {
      {"one to one", {0, 0, 40, 30}, {10, 5, 50, 35}, 255},
      {"one to one, half alpha", {0, 0, 40, 30}, {10, 5, 50, 35}, 128},
      {"enlarged", {0, 0, 40, 30}, {3, 2, 61, 47}, 255},
      {"shrunk, odd sizes", {0, 0, 40, 30}, {7, 9, 30, 26}, 200},
      {"part of the source, enlarged", {5, 3, 25, 20}, {0, 0, 64, 48}, 255},
      {"partly off the target", {0, 0, 40, 30}, {-13, 30, 37, 70}, 255},
  };
  // The whole target, a 13 by 19 piece of the middle, one corner pixel, a clip reaching past the
  // right and bottom edges, and a column one pixel wide. A scaled draw that started sampling at
  // the clip's edge instead of the destination's would differ in the small ones.
  const platform::TRect clips[] = {{0, 0, 64, 48}, {20, 10, 33, 29}, {0, 0, 1, 1}, {50, 40, 90, 90}, {17, 0, 18, 48}};
  TBitmap32 source;
  source.SetSize(40, 30);
  Paint(source, 3);
  for (const Case& c : cases)
    for (const platform::TRect& clip : clips) {
      SCOPED_TRACE(::testing::Message() << c.name << ", clip " << clip.Left << "," << clip.Top << " " << clip.Width()
                                        << "x" << clip.Height());
      TBitmap32 before;
      before.SetSize(64, 48);
      Paint(before, 9);
      TBitmap32 whole, clipped;
      // Both copies start from the same painted pixels, because a blend depends on what lies
      // beneath it.
      whole.Assign(&before);
      clipped.Assign(&before);
      ASSERT_TRUE(DrawAlphaBlend32(source, whole, c.source, c.dest, c.alpha));
      ASSERT_TRUE(DrawAlphaBlend32(source, clipped, c.source, c.dest, c.alpha, clip));
      ExpectClippedDraw(before, whole, clipped, clip);
    }
}

TEST(ClippedDrawing, TextAndFillsInsideTheClipAreTheWholeDrawsPixels) {
  platform::TFont font;
  font.SetHeight(-15);
  // The text is centred on x 45, so the last clip is a single column right beside the middle of
  // the drawing.
  const platform::TRect clips[] = {{0, 0, 90, 40}, {10, 8, 47, 30}, {44, 0, 45, 40}};
  for (const platform::TRect& clip : clips) {
    TBitmap32 before;
    before.SetSize(90, 40);
    Paint(before, 4);
    TBitmap32 whole, clipped;
    whole.Assign(&before);
    clipped.Assign(&before);
    ASSERT_TRUE(DrawString(whole, "Clipped text", font, taCenter, tlCenter, trHintAntiAlias, {2, 2, 88, 38}, 255));
    // The text rectangle stays the same and the clip is passed separately. Narrowing the rectangle
    // instead would centre the text anew and move every letter.
    ASSERT_TRUE(DrawString(clipped, "Clipped text", font, taCenter, tlCenter, trHintAntiAlias, {2, 2, 88, 38}, 255, clip));
    ExpectClippedDraw(before, whole, clipped, clip);

    TBitmap32 filled;
    filled.Assign(&before);
    ASSERT_TRUE(FillColorA32(filled, clip, platform::TColor(0x123456), 77));
    TBitmap32 all;
    all.Assign(&before);
    // The fill without a rectangle is the reference here; the one above may change only the pixels
    // of the clip.
    ASSERT_TRUE(FillColorA32(all, platform::TColor(0x123456), 77));
    ExpectClippedDraw(before, all, filled, clip);
  }
}

TEST(ClippedDrawing, PremultiplyingRectanglesLeavesTheRestOfThePresentPicture) {
  TBitmap32 source;
  source.SetSize(50, 20);
  Paint(source, 5);
  platform::graphics::DeviceBitmap32 whole, part;
  ASSERT_TRUE(Clone32(source, whole));
  // Another size: all of it.
  ASSERT_TRUE(Premultiply32(source, part, {{3, 3, 4, 4}}));
  // Whole buffers are compared, so the rectangle given above must have had no limiting effect on a
  // target that had no size yet.
  ASSERT_EQ(std::vector<std::uint8_t>(part.Data(), part.Data() + part.Stride() * 20),
            std::vector<std::uint8_t>(whole.Data(), whole.Data() + whole.Stride() * 20));
  TBitmap32 changed;
  changed.Assign(&source);
  Paint(changed, 6);
  // The target now has the right size, so only these rectangles take the new pixels. The second
  // one reaches to 60 in a picture 50 wide and covers columns 40 to 49.
  ASSERT_TRUE(Premultiply32(changed, part, {{5, 2, 20, 9}, {40, 0, 60, 20}}));
  platform::graphics::DeviceBitmap32 next;
  ASSERT_TRUE(Clone32(changed, next));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inside = platform::TRect{5, 2, 20, 9}.Contains({x, y}) || platform::TRect{40, 0, 60, 20}.Contains({x, y});
      // The row step of the first clone is used for the second one too, which holds as long as
      // pictures of equal width get equal strides.
      const std::uint8_t* expected = (inside ? next.Data() : whole.Data()) + y * whole.Stride() + 4 * x;
      ASSERT_EQ(0, std::memcmp(part.Data() + y * part.Stride() + 4 * x, expected, 4)) << x << "," << y;
    }
}

}  // namespace
