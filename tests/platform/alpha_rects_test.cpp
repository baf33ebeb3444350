// The shape of a layered window: the rectangles that cover exactly its pixels of alpha > 0.
#include <gtest/gtest.h>

#include <random>

#include "platform/desktop/x11_shape.h"

namespace {

using platform::LayeredFrame;
using platform::x11::AlphaRects;
using platform::x11::ShapeRect;

// A frame from rows of alpha letters: '.' is 0, '1' is 1, '7' is 0x7F, '8' is 0x80, '#' is
// 255. Colour bytes are the opposite of what alpha suggests (255 under alpha 0, 0 under
// alpha > 0), so that a look at the wrong byte shows.
LayeredFrame FromRows(const std::vector<std::string>& rows) {
  LayeredFrame f;
  f.Height = static_cast<int>(rows.size());
  f.Width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row) {
      const std::uint8_t a = c == '.' ? 0 : c == '1' ? 1 : c == '7' ? 0x7F : c == '8' ? 0x80 : 255;
      const std::uint8_t colour = a == 0 ? 255 : 0;
      f.Pixels.insert(f.Pixels.end(), {colour, colour, colour, a});
    }
  return f;
}

TEST(AlphaRectsTest, RowsWithTheSameRunsShareOneRectangle) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<ShapeRect> expected;
  };
  const Case cases[] = {
      {"all transparent", {"..........", ".........."}, {}},
      {"one opaque block, three rows tall", {"..###.", "..###.", "..###."}, {{2, 0, 3, 3}}},
      {"two runs side by side", {"#1..8#", "#1..8#"}, {{0, 0, 2, 2}, {4, 0, 2, 2}}},
      {"a changed row starts new rectangles", {"##..", "##..", ".##.", "##.."},
       {{0, 0, 2, 2}, {1, 2, 2, 1}, {0, 3, 2, 1}}},
      {"an empty row ends the rectangles above it", {"###", "...", "###"}, {{0, 0, 3, 1}, {0, 2, 3, 1}}},
      // Runs that start and end inside, at and across blocks of eight pixels.
      {"runs around block edges", {"........########........7.......", "........########........7......."},
       {{8, 0, 8, 2}, {24, 0, 1, 2}}},
      {"a run of seventeen from the first pixel", {"#################......"}, {{0, 0, 17, 1}}},
      {"the last pixel alone", {"..............8"}, {{14, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlphaRects(FromRows(c.rows)), c.expected);
  }
}

// Whatever the picture, the rectangles cover every pixel of alpha > 0 once and no other.
TEST(AlphaRectsTest, RectanglesCoverExactlyTheShownPixelsOfRandomPictures) {
  std::mt19937 random(7);
  const std::uint8_t alphas[] = {0, 0, 0, 1, 0x7F, 0x80, 0xFE, 255, 255};
  for (int width = 1; width <= 41; ++width) {
    SCOPED_TRACE(width);
    LayeredFrame f;
    f.Width = width;
    f.Height = 6;
    // Long runs (as pictures have them) and single pixels: each row repeats the row above
    // or is drawn anew.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < f.Height; ++y) {
      if (y == 0 || random() % 3 != 0) {
        std::uint8_t a = alphas[random() % std::size(alphas)];
        for (int x = 0; x < width; ++x) {
          if (random() % 6 == 0) a = alphas[random() % std::size(alphas)];
          row[static_cast<std::size_t>(x)] = a;
        }
      }
      for (std::uint8_t a : row) f.Pixels.insert(f.Pixels.end(), {static_cast<std::uint8_t>(~a), 0x5A, 0xA5, a});
    }
    std::vector<int> covered(static_cast<std::size_t>(width) * f.Height, 0);
    for (const ShapeRect& r : AlphaRects(f)) {
      ASSERT_GT(r.Width, 0);
      ASSERT_GT(r.Height, 0);
      ASSERT_LE(r.X + r.Width, width);
      ASSERT_LE(r.Y + r.Height, f.Height);
      for (int y = r.Y; y < r.Y + r.Height; ++y)
        for (int x = r.X; x < r.X + r.Width; ++x) ++covered[static_cast<std::size_t>(y) * width + x];
    }
    for (int y = 0; y < f.Height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(covered[static_cast<std::size_t>(y) * width + x], f.AlphaAt(x, y) != 0 ? 1 : 0)
            << "pixel (" << x << ", " << y << ") of alpha " << int{f.AlphaAt(x, y)};
  }
}

}  // namespace

// A window's shape kept up to date from the damaged rows only equals the shape of the
// whole frame, frame after frame; a damage list that misses a changed row shows.
TEST(AlphaRectsTest, RowsRescannedByDamageGiveTheShapeOfTheWholeFrame) {
  std::mt19937 random(7);
  LayeredFrame frame;
  frame.Width = 61;
  frame.Height = 47;
  frame.Pixels.assign(static_cast<std::size_t>(frame.Width) * frame.Height * 4, 0);
  platform::x11::AlphaRows kept;
  platform::x11::UpdateAlphaRows(frame, kept);
  bool missedOnce = false;
  for (int n = 0; n < 300; ++n) {
    frame.Damage.clear();
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < changes; ++k) {
      const int x = static_cast<int>(random() % 61), y = static_cast<int>(random() % 47);
      const int w = 1 + static_cast<int>(random() % 20), h = 1 + static_cast<int>(random() % 12);
      const platform::TRect r{x, y, std::min(x + w, 61), std::min(y + h, 47)};
      const std::uint8_t a = random() % 2 ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
      for (int yy = r.Top; yy < r.Bottom; ++yy)
        for (int xx = r.Left; xx < r.Right; ++xx) frame.Pixels[(static_cast<std::size_t>(yy) * 61 + xx) * 4 + 3] = a;
      frame.Damage.push_back(r);
    }
    platform::x11::UpdateAlphaRows(frame, kept);
    ASSERT_EQ(platform::x11::RectsOfRows(kept), AlphaRects(frame)) << "frame " << n;
    // The same change with its damage dropped: the kept shape goes wrong at once.
    if (!missedOnce) {
      LayeredFrame changed = frame;
      platform::x11::AlphaRows stale = kept;
      for (int x = 0; x < 61; ++x) changed.Pixels[(static_cast<std::size_t>(20) * 61 + x) * 4 + 3] ^= 0xFF;
      changed.Damage = {{0, 0, 61, 1}};
      platform::x11::UpdateAlphaRows(changed, stale);
      EXPECT_NE(platform::x11::RectsOfRows(stale), AlphaRects(changed));
      missedOnce = true;
    }
  }
}

// Only the damaged columns are read again: runs outside them stay, runs across their edges
// are cut or joined. Each case changes one row inside the damage and compares the kept
// shape with the shape of the whole changed frame.
TEST(AlphaRectsTest, DamagedColumnsJoinAndCutTheRunsBesideThem) {
  struct Case {
    const char* name;
    std::string before, after;
    int left, right;  // the damaged columns
  };
  const Case cases[] = {
      {"a gap filled joins the runs on both sides", "####....####", "############", 4, 8},
      {"a run cut in the middle", "############", "####....####", 4, 8},
      {"a run that reaches into the damage from the left", "######......", "####........", 4, 8},
      {"a run that starts inside the damage and goes on", "......######", "........####", 4, 8},
      {"damage wider than a run around it", "...##.......", "............", 1, 11},
      {"a new run touching the left edge only", "####........", "######......", 4, 8},
      {"a new run touching the right edge only", "........####", "......######", 4, 8},
      {"damage at the row's ends", "#..........#", "..........##", 0, 12},
      {"long rows around blocks of eight", "################################", "########........################", 8,
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredFrame frame = FromRows({c.before, c.before});
    platform::x11::AlphaRows kept;
    platform::x11::UpdateAlphaRows(frame, kept);
    const LayeredFrame changed = FromRows({c.before, c.after});
    frame.Pixels = changed.Pixels;
    frame.Damage = {{c.left, 1, c.right, 2}};
    platform::x11::UpdateAlphaRows(frame, kept);
    // The runs themselves, joined where they touch, as a scan of the whole row gives them.
    platform::x11::AlphaRows whole;
    platform::x11::UpdateAlphaRows(changed, whole);
    EXPECT_EQ(kept.Rows, whole.Rows);
    EXPECT_EQ(platform::x11::RectsOfRows(kept), AlphaRects(changed));
  }
}
