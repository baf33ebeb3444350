#include "imaging/scaled_pictures.h"

#include <gtest/gtest.h>

#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;

namespace {

struct Scaling {
  int Width, Height;
  TInterpolationStyle Style;
};

// The scaling onto a fresh picture, as the zoom made it before anything was kept.
bool SameAsFresh(const TBitmap32& kept, const TBitmap32& source, const Scaling& s) {
  TBitmap32 fresh;
  StretchBitmap32(source, fresh, s.Width, s.Height, s.Style);
  return SamePixels(kept, fresh);
}

}  // namespace

TEST(ScaledPictureStore, AKeptPictureIsAFreshScalingAndIsMadeOnce) {
  TBitmap32 source;
  source.SetSize(13, 11);
  Paint(source, 7);
  TScaledPictures store;
  const Scaling rows[] = {{20, 17, isInterpolationModeHighQualityBicubic},
                          {20, 17, InterpolationModeNearestNeighbor},  // same size, other filter
                          {9, 8, isInterpolationModeHighQualityBicubic},
                          {13, 11, InterpolationModeBilinear},
                          {1, 40, isInterpolationModeDefault}};
  std::size_t bytes = 0;
  for (const Scaling& r : rows) {
    const TBitmap32& first = store.Get(source, r.Width, r.Height, r.Style);
    ASSERT_TRUE(SameAsFresh(first, source, r)) << r.Width << "x" << r.Height << " style " << int(r.Style);
    bytes += static_cast<std::size_t>(r.Width) * r.Height * 4;
    EXPECT_EQ(store.Bytes(), bytes);
  }
  for (const Scaling& r : rows) {
    EXPECT_TRUE(store.Holds(source, r.Width, r.Height, r.Style));
    const TBitmap32* once = &store.Get(source, r.Width, r.Height, r.Style);
    EXPECT_EQ(&store.Get(source, r.Width, r.Height, r.Style), once) << "scaled again";
    EXPECT_TRUE(SameAsFresh(*once, source, r));
  }
  EXPECT_EQ(store.Bytes(), bytes);
}

TEST(ScaledPictureStore, APictureChangedOrReplacedIsScaledAnew) {
  const Scaling s{21, 21, isInterpolationModeHighQualityBicubic};
  TBitmap32 source;
  source.SetSize(10, 10);
  Paint(source, 1);
  TScaledPictures store;
  store.Get(source, s.Width, s.Height, s.Style);

  // Written through its pixels, at the same size.
  SetPixelOf(source, 4, 4, 0xFF00FF00);
  EXPECT_FALSE(store.Holds(source, s.Width, s.Height, s.Style));
  EXPECT_TRUE(SameAsFresh(store.Get(source, s.Width, s.Height, s.Style), source, s));

  // Given another picture of the same size.
  TBitmap32 other;
  other.SetSize(10, 10);
  Paint(other, 2);
  source.Assign(&other);
  EXPECT_FALSE(store.Holds(source, s.Width, s.Height, s.Style));
  const TBitmap32& after = store.Get(source, s.Width, s.Height, s.Style);
  EXPECT_TRUE(SameAsFresh(after, other, s));

  // A picture of equal size and other pixels shares nothing with it.
  TBitmap32 twin;
  twin.SetSize(10, 10);
  Paint(twin, 3);
  EXPECT_FALSE(store.Holds(twin, s.Width, s.Height, s.Style));
  EXPECT_TRUE(SameAsFresh(store.Get(twin, s.Width, s.Height, s.Style), twin, s));
}

TEST(ScaledPictureStore, TheBudgetHoldsAndTheLeastRecentlyUsedGoFirst) {
  TBitmap32 source;
  source.SetSize(8, 8);
  Paint(source, 5);
  const auto style = isInterpolationModeHighQualityBicubic;
  TScaledPictures store(3 * 10 * 10 * 4);  // three pictures of 10 x 10
  store.Get(source, 10, 10, style);        // A
  store.Get(source, 10, 11, style);        // B (440 bytes: A, B and C do not fit together)
  store.Get(source, 11, 10, style);        // C: A goes
  EXPECT_FALSE(store.Holds(source, 10, 10, style));
  EXPECT_TRUE(store.Holds(source, 10, 11, style));
  store.Get(source, 10, 11, style);  // B used: C is now the oldest
  store.Get(source, 10, 9, style);   // D: C goes
  EXPECT_TRUE(store.Holds(source, 10, 11, style));
  EXPECT_FALSE(store.Holds(source, 11, 10, style));
  EXPECT_TRUE(store.Holds(source, 10, 9, style));
  EXPECT_LE(store.Bytes(), store.Budget());

  // Larger than the budget: the right pixels, nothing kept, nothing dropped for it.
  const std::size_t before = store.Bytes();
  EXPECT_TRUE(SameAsFresh(store.Get(source, 40, 40, style), source, {40, 40, style}));
  EXPECT_FALSE(store.Holds(source, 40, 40, style));
  EXPECT_EQ(store.Bytes(), before);

  // No pixels: an empty picture, nothing kept.
  const TBitmap32& none = store.Get(source, 0, 0, style);
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(store.Bytes(), before);

  // A smaller budget drops the oldest at once.
  store.SetBudget(10 * 9 * 4);
  EXPECT_TRUE(store.Holds(source, 10, 9, style));
  EXPECT_FALSE(store.Holds(source, 10, 11, style));
  EXPECT_EQ(store.Bytes(), 10u * 9 * 4);
}
