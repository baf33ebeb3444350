// The damage of a picture: rectangles cut to it, merged where that costs little, and never
// a long list.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/damage_region.h"

namespace {

using platform::DamageRegion;
using platform::TRect;

// Each row starts from an empty region with the bounds 0, 0, 100, 100. Merging depends on how much
// new area the joint box would bring in: the squares touching at (10, 10) cover 2600 together but
// their box covers 3600, so they stay two.
TEST(DamageRegionTest, RectanglesAreCutAndMergedWhereThatIsCheap) {
  struct Case {
    const char* name;
    std::vector<TRect> added;
    std::vector<TRect> expected;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"empty and outside add nothing", {{5, 5, 5, 9}, {200, 0, 210, 10}, {-10, -10, 0, 0}}, {}},
      {"cut to the picture", {{-5, 90, 10, 120}}, {{0, 90, 10, 100}}},
      {"one inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
      {"the later one holds the first", {{10, 10, 20, 20}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},
      {"cells stacked one on the next", {{0, 0, 40, 30}, {0, 30, 40, 60}, {0, 60, 40, 90}}, {{0, 0, 40, 90}}},
      {"overlapping halves", {{0, 0, 30, 20}, {20, 0, 50, 20}}, {{0, 0, 50, 20}}},
      {"far apart stay apart", {{0, 0, 10, 10}, {80, 80, 90, 90}}, {{0, 0, 10, 10}, {80, 80, 90, 90}}},
      {"touching corners whose union is mostly new stay apart",
       {{0, 0, 10, 10}, {10, 10, 60, 60}},
       {{0, 0, 10, 10}, {10, 10, 60, 60}}},
      {"a merge that makes another merge worth it",
       {{0, 0, 10, 40}, {20, 0, 30, 40}, {10, 0, 20, 40}},
       {{0, 0, 30, 40}}},
  };
  // In the last row the first two strips have a gap of 10 between them; the third fills it, and
  // the result has to collapse to the single box 0 to 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DamageRegion region;
    region.SetBounds({0, 0, 100, 100});
    region.Take();  // a new extent is damaged whole
    for (const TRect& r : c.added) region.Add(r);
    // Rects only looks at the damage, so Take must still return the same list; Take then leaves
    // the region empty.
    EXPECT_EQ(region.Rects(), c.expected);
    EXPECT_EQ(region.Take(), c.expected);
    EXPECT_TRUE(region.Empty());
  }
}

TEST(DamageRegionTest, ManyScatteredRectanglesBecomeTheirBoundingBox) {
  DamageRegion region;
  region.SetBounds({0, 0, 1000, 1000});
  region.Take();
  // Nine 5 x 5 squares along the diagonal. The last starts at 800, so the box around them all ends
  // at 805.
  for (int i = 0; i < 9; ++i) region.Add({i * 100, i * 100, i * 100 + 5, i * 100 + 5});
  EXPECT_EQ(region.Rects(), (std::vector<TRect>{{0, 0, 805, 805}}));
}

TEST(DamageRegionTest, ANewExtentIsDamagedWholeAndTheSameOneIsNot) {
  DamageRegion region;
  region.SetBounds({0, 0, 30, 20});
  EXPECT_EQ(region.Take(), (std::vector<TRect>{{0, 0, 30, 20}}));
  region.SetBounds({0, 0, 30, 20});
  EXPECT_TRUE(region.Empty());
  // This small rectangle is still pending when the extent changes, and must be absorbed by the
  // whole new extent rather than listed beside it.
  region.Add({1, 1, 2, 2});
  region.SetBounds({0, 0, 40, 20});
  EXPECT_EQ(region.Take(), (std::vector<TRect>{{0, 0, 40, 20}}));
}

}  // namespace
