// What a present sends to the X server: the rectangle where a frame differs from the one
// shown, and the copy of it that makes the shown picture equal the frame.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/desktop/x11_frame_presenter.h"

namespace {

using platform::LayeredFrame;
using platform::x11::ChangedRect;
using platform::x11::CopyChanged;

// Four bytes a pixel and no padding between rows: 9 x 4 gives 144 bytes. The cast comes first so
// that the whole product is computed in size_t.
LayeredFrame Frame(int width, int height, std::uint8_t fill) {
  LayeredFrame f;
  f.Width = width;
  f.Height = height;
  f.Pixels.assign(static_cast<std::size_t>(width) * height * 4, fill);
  return f;
}

// Channels 0 to 3 are blue, green, red and alpha. In a frame 9 wide, pixel (3, 1) channel 1 is
// byte (1 * 9 + 3) * 4 + 1 = 49. The reference points into Pixels and lasts only until that vector
// is resized.
std::uint8_t& Byte(LayeredFrame& f, int x, int y, int channel) {
  return f.Pixels[(static_cast<std::size_t>(y) * f.Width + x) * 4 + channel];
}

::testing::AssertionResult SameBytes(const LayeredFrame& f, const std::vector<std::uint8_t>& shown) {
  // Turns the index back into a position for the message: byte 49 of a frame 9 wide is pixel 12,
  // which is (3, 1). The shown picture must hold at least as many bytes as the frame.
  for (std::size_t i = 0; i < f.Pixels.size(); ++i)
    if (f.Pixels[i] != shown[i])
      return ::testing::AssertionFailure() << "byte " << i << " (pixel " << i / 4 % f.Width << ", " << i / 4 / f.Width
                                           << "): shown " << int(shown[i]) << ", frame " << int(f.Pixels[i]);
  return ::testing::AssertionSuccess();
}

// Changes planted at the edges of the picture and of the two-pixel words the comparison
// reads, in each byte of a pixel; the rectangle is written out by hand.
TEST(ChangedRectTest, TheRectangleHoldsExactlyThePlantedChanges) {
  struct Pixel {
    int x, y, channel;
  };
  // The expected rectangle is x, y, width, height. Changes at x 1 and x 6 of row 2 give {1, 2, 6,
  // 1}, since both end pixels count.
  struct Case {
    const char* name;
    int width, height;
    std::vector<Pixel> changes;
    ChangedRect expected;
  };
  // The rectangle is one box around all changes, even where that takes in unchanged pixels: (5, 0)
  // and (2, 4) span x 2 to 5 and y 0 to 4, hence {2, 0, 4, 5}. Odd widths leave a last pixel
  // without a partner, which is why most rows use 9 and one uses 1.
  const Case cases[] = {
      {"nothing changed", 9, 4, {}, {}},
      {"the first pixel's blue", 9, 4, {{0, 0, 0}}, {0, 0, 1, 1}},
      {"the last pixel's alpha", 9, 4, {{8, 3, 3}}, {8, 3, 1, 1}},
      {"an odd pixel of a word, green", 9, 4, {{3, 1, 1}}, {3, 1, 1, 1}},
      {"an even pixel of a word, red", 9, 4, {{4, 2, 2}}, {4, 2, 1, 1}},
      {"two pixels on one row", 9, 4, {{1, 2, 3}, {6, 2, 0}}, {1, 2, 6, 1}},
      {"spans of different rows join", 9, 5, {{5, 0, 1}, {2, 4, 2}}, {2, 0, 4, 5}},
      {"a one-pixel-wide picture", 1, 6, {{0, 2, 3}, {0, 3, 0}}, {0, 2, 1, 2}},
      {"both ends of an even row", 8, 2, {{0, 1, 0}, {7, 1, 3}}, {0, 1, 8, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredFrame frame = Frame(c.width, c.height, 0x40);
    // Copied before the changes are planted, so the two pictures differ in just those bytes.
    std::vector<std::uint8_t> shown = frame.Pixels;
    // 0x41 differs from the fill 0x40 in the lowest bit alone, the smallest change a byte can
    // have.
    for (const Pixel& p : c.changes) Byte(frame, p.x, p.y, p.channel) = 0x41;
    EXPECT_EQ(CopyChanged(frame, shown.data()), c.expected);
    EXPECT_TRUE(SameBytes(frame, shown));
    EXPECT_EQ(CopyChanged(frame, shown.data()), ChangedRect{}) << "a second look finds nothing";
  }
}

// Against a plain model: the bounding box of the pixels whose four bytes differ.
TEST(ChangedRectTest, RandomChangesGiveTheirBoundingBox) {
  // A fixed seed keeps the rounds repeatable, so the round number in a failure message can be
  // looked at again.
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 12);
    LayeredFrame frame = Frame(width, height, 0);
    for (auto& b : frame.Pixels) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> shown = frame.Pixels;
    // From 0 to 4 changes, so rounds without a difference occur too and must give the empty
    // rectangle.
    const int changes = static_cast<int>(random() % 5);
    // XOR with 1 to 255 alters the byte it hits, but a second hit on the same byte can restore it.
    // The model below therefore compares the bytes instead of remembering where changes were
    // planted.
    for (int i = 0; i < changes; ++i)
      Byte(frame, static_cast<int>(random() % width), static_cast<int>(random() % height),
           static_cast<int>(random() % 4)) ^= static_cast<std::uint8_t>(1 + random() % 255);
    // Starting values outside the picture let the first difference set all four edges. If right is
    // still -1 afterwards, nothing differed.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int ch = 0; ch < 4; ++ch)
          if (Byte(frame, x, y, ch) != shown[(static_cast<std::size_t>(y) * width + x) * 4 + ch]) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
    // The edges are inclusive, so the size is their distance plus one: left 2 and right 5 make a
    // width of 4.
    const ChangedRect expected = right < 0 ? ChangedRect{} : ChangedRect{left, top, right - left + 1, bottom - top + 1};
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << width << " x " << height);
    EXPECT_EQ(CopyChanged(frame, shown.data()), expected);
    EXPECT_TRUE(SameBytes(frame, shown));
  }
}

// Inside an area: only its changes are found and copied; changes outside it stay unseen.
TEST(ChangedRectTest, AnAreaLimitsWhatIsComparedAndCopied) {
  std::mt19937 random(12);
  for (int round = 0; round < 400; ++round) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 12);
    LayeredFrame frame = Frame(width, height, 0);
    for (auto& b : frame.Pixels) b = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> before = frame.Pixels;
    std::vector<std::uint8_t> shown = frame.Pixels;
    for (int i = 0; i < 6; ++i)
      Byte(frame, static_cast<int>(random() % width), static_cast<int>(random() % height),
           static_cast<int>(random() % 4)) ^= static_cast<std::uint8_t>(1 + random() % 255);
    // Partly outside the frame at times: cut to it.
    const int ax = static_cast<int>(random() % (width + 4)) - 2, ay = static_cast<int>(random() % (height + 4)) - 2;
    // The left edge runs from -2 to width + 1. At width 10 a left edge of 10 or 11 puts the whole
    // area outside the frame, and then nothing may be found or copied.
    const platform::TRect area{ax, ay, ax + 1 + static_cast<int>(random() % width), ay + 1 + static_cast<int>(random() % height)};
    int left = width, right = -1, top = height, bottom = -1;
    // Begins as the old picture and takes over only the changed bytes inside the area, so it is
    // what the shown picture must become.
    std::vector<std::uint8_t> expectedShown = before;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool inside = area.Contains({x, y});
        for (int ch = 0; ch < 4; ++ch) {
          const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + ch;
          if (!inside || frame.Pixels[i] == before[i]) continue;
          expectedShown[i] = frame.Pixels[i];
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    const ChangedRect expected = right < 0 ? ChangedRect{} : ChangedRect{left, top, right - left + 1, bottom - top + 1};
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << width << " x " << height);
    const ChangedRect found = CopyChanged(frame, shown.data(), area);
    // A changed span is copied whole: bytes between two changes of one row count as copied.
    EXPECT_EQ(found, expected);
    // Looks at the outside separately and stops at the first wrong pixel, so the failure names its
    // position.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (!area.Contains({x, y}))
          for (int ch = 0; ch < 4; ++ch) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + ch;
            ASSERT_EQ(shown[i], before[i]) << "outside the area at " << x << "," << y;
          }
    // Copying a span whole does not show up here, because the unchanged bytes within it are equal
    // in both pictures.
    EXPECT_EQ(shown, expectedShown);
  }
}

}  // namespace

// A change tells whether a pixel went from alpha 0 to more or back: only then can the
// window's shape have changed.
TEST(ChangedRectTest, ShownPixelsChangeOnlyWhenAnAlphaLeavesOrReachesZero) {
  struct Case {
    const char* name;
    std::uint8_t alphaBefore, alphaAfter;
    int channel;  // the byte changed: 3 is alpha
    int x;        // where, in a 37 x 3 frame; the area is columns 4..29
    bool expected;
  };
  const Case cases[] = {
      {"a colour under a shown pixel", 200, 200, 1, 10, false},
      {"an alpha of a shown pixel", 5, 255, 3, 10, false},
      {"a hidden colour under alpha 0", 0, 0, 2, 10, false},
      {"a pixel appears", 0, 1, 3, 10, true},
      {"a pixel goes", 255, 0, 3, 28, true},
      {"the first pixel of the area goes", 255, 0, 3, 4, true},
      {"a pixel goes outside the area", 255, 0, 3, 31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredFrame frame = Frame(37, 3, 40);
    for (int x = 0; x < 37; ++x) Byte(frame, x, 1, 3) = c.alphaBefore;
    std::vector<std::uint8_t> shown = frame.Pixels;
    if (c.channel == 3)
      Byte(frame, c.x, 1, 3) = c.alphaAfter;
    else
      Byte(frame, c.x, 1, c.channel) ^= 0x5A;
    // Another pixel of the row changes its colour only, so the span covers more than one.
    Byte(frame, 20, 1, 0) ^= 0x0F;
    bool shownChanged = false;
    CopyChanged(frame, shown.data(), {4, 0, 30, 3}, &shownChanged);
    EXPECT_EQ(shownChanged, c.expected);
  }
}
