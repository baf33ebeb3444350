// The launcher window's built-in pictures as the embedded form stores them.
#include "resources/builtin_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/bitmaps32_list.h"
#include "platform/components/form_resource.h"
#include "platform/components/form_text.h"

namespace {

using imaging::TBitmap32;
using imaging::TBitmaps32List;

std::uint32_t PixelAt(const TBitmap32& b, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x, 4);
  return v;
}
int Alpha(std::uint32_t v) { return static_cast<int>(v >> 24); }
std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}
std::string At(int x, int y, std::uint32_t v) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(v);
}

// The pixels failing a check: how many, and the first one, so that a broken picture gives
// one readable failure rather than thousands.
struct Faults {
  int count = 0;
  std::string first;
  void Add(const std::string& what) {
    if (count++ == 0) first = what;
  }
};

// Only the image list is read from the launcher's form: the window and its controls are
// not needed to see what it stores.
class StoredPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    imaging::RegisterImagingClasses();
    const auto text = platform::FindResource("forms/TForm1.form");
    ASSERT_TRUE(text);
    const platform::FormObject form = platform::ParseFormText(std::string(*text));
    platform::FormObject justTheList{form.Name, form.ClassName, {}, {}};
    for (const platform::FormObject& child : form.Children)
      if (child.Name == "Bitmaps32List1") justTheList.Children.push_back(child);
    ASSERT_EQ(justTheList.Children.size(), 1u);
    root_ = platform::MakeComponent<platform::TComponent>(nullptr);
    platform::ReadComponent(*root_, justTheList);
    list_ = dynamic_cast<TBitmaps32List*>(root_->FindComponent("Bitmaps32List1"));
    ASSERT_TRUE(list_);
    ASSERT_EQ(list_->Images()->Count(), 3);
  }
  const TBitmap32& Stored(int i) const { return *list_->GetBitmap(i); }

  platform::ComponentPtr<platform::TComponent> root_;
  TBitmaps32List* list_ = nullptr;
};

TEST_F(StoredPictures, EqualFreshlyDrawnOnes) {
  auto root = platform::MakeComponent<platform::TComponent>(nullptr);
  auto* fresh = platform::NewComponent<TBitmaps32List>(*root);
  builtin_pictures::DrawBuiltinPictures(*fresh);
  ASSERT_EQ(fresh->Images()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TBitmap32& stored = Stored(i);
    const TBitmap32& drawn = *fresh->GetBitmap(i);
    ASSERT_EQ(stored.Width(), drawn.Width()) << "picture " << i;
    ASSERT_EQ(stored.Height(), drawn.Height()) << "picture " << i;
    Faults differing;
    for (int y = 0; y < drawn.Height(); ++y)
      for (int x = 0; x < drawn.Width(); ++x)
        if (PixelAt(stored, x, y) != PixelAt(drawn, x, y))
          differing.Add(At(x, y, PixelAt(stored, x, y)) + ", drawn " + Hex(PixelAt(drawn, x, y)));
    EXPECT_EQ(differing.count, 0) << "picture " << i << " first at " << differing.first
                                  << " (scripts/draw-pictures redraws the form)";
  }
}

// Where each picture is visible: the window places and sizes its controls by these.
TEST_F(StoredPictures, SizesAndVisibleExtents) {
  struct Case {
    const char* name;
    int width, height;
    int left, top, right, bottom;  // inclusive
  };
  const Case cases[] = {
      {"wide panel", 100, 600, 0, 9, 67, 596},
      {"narrow strip", 100, 600, 0, 12, 18, 595},
      {"hint bubble", 206, 38, 0, 0, 205, 37},
  };
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const TBitmap32& b = Stored(i);
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    int left = b.Width(), top = b.Height(), right = -1, bottom = -1;
    Faults coloured;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const std::uint32_t p = PixelAt(b, x, y);
        if (Alpha(p) == 0) {
          // Transparent pixels carry no colour that a filter could bleed in.
          if (p != 0) coloured.Add(At(x, y, p));
          continue;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom, c.bottom);
    EXPECT_EQ(coloured.count, 0) << "first at " << coloured.first;
  }
}

// Drawn for a screen of another scale: sizes and visible extents times the scale (edges
// rounded to the nearest device pixel), brown as at scale 1, and the density recorded.
TEST(ScaledPictures, ExtentsFollowTheScale) {
  const struct {
    int width, height;
    int left, top, right, bottom;  // exclusive right and bottom, at scale 1
  } extents[] = {{100, 600, 0, 9, 68, 597}, {100, 600, 0, 12, 19, 596}, {206, 38, 0, 0, 206, 38}};
  for (const double s : {1.25, 1.5, 2.0, 3.0}) {
    auto root = platform::MakeComponent<platform::TComponent>(nullptr);
    auto* list = platform::NewComponent<TBitmaps32List>(*root);
    builtin_pictures::DrawBuiltinPictures(*list, s);
    ASSERT_EQ(list->Images()->Count(), 3);
    const auto scaled = [s](int v) { return static_cast<int>(v * s + 0.5); };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("picture " + std::to_string(i) + " at scale " + std::to_string(s));
      const TBitmap32& b = *list->GetBitmap(i);
      const auto& e = extents[i];
      EXPECT_EQ(b.Density(), s);
      ASSERT_EQ(b.Width(), scaled(e.width));
      ASSERT_EQ(b.Height(), scaled(e.height));
      int left = b.Width(), top = b.Height(), right = 0, bottom = 0;
      Faults notBrown;
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          const std::uint32_t p = PixelAt(b, x, y);
          if (Alpha(p) == 0) continue;
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
          const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
          if (!(r > g && g > bl)) notBrown.Add(At(x, y, p));
        }
      // A shape's edge may fall inside a device pixel: within one of the scaled edge.
      EXPECT_NEAR(left, scaled(e.left), 1);
      EXPECT_NEAR(top, scaled(e.top), 1);
      EXPECT_NEAR(right, scaled(e.right), 1);
      EXPECT_NEAR(bottom, scaled(e.bottom), 1);
      EXPECT_EQ(notBrown.count, 0) << "first at " << notBrown.first;
    }
  }
}

TEST_F(StoredPictures, BubbleIsSolidAwayFromItsCorners) {
  const TBitmap32& b = Stored(2);
  constexpr int kCorner = 8;
  Faults clear;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const bool cornerX = x < kCorner || x >= b.Width() - kCorner;
      const bool cornerY = y < kCorner || y >= b.Height() - kCorner;
      if (cornerX && cornerY) continue;
      if (Alpha(PixelAt(b, x, y)) == 0) clear.Add(At(x, y, PixelAt(b, x, y)));
    }
  EXPECT_EQ(clear.count, 0) << "first at " << clear.first;
}

// Brown in every visible pixel, edges included: red above green above blue (a picture
// stored with its channels swapped fails here).
TEST_F(StoredPictures, AreBrown) {
  for (int i = 0; i < 3; ++i) {
    const TBitmap32& b = Stored(i);
    int visible = 0;
    Faults notBrown;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const std::uint32_t p = PixelAt(b, x, y);
        if (Alpha(p) == 0) continue;
        ++visible;
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
        if (!(r > g && g > bl)) notBrown.Add(At(x, y, p));
      }
    EXPECT_EQ(notBrown.count, 0) << "picture " << i << " first at " << notBrown.first;
    EXPECT_GT(visible, 0) << "picture " << i;
  }
}

}  // namespace

// The running mark is drawn at run time only: at every scale its size, its visible extents,
// and a light body inside a dark rim (so it shows on the brown bar and beside a light picture).
TEST(RunningIndicatorPicture, ExtentsAndContrastAtEveryScale) {
  for (const double s : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    TBitmap32 b;
    builtin_pictures::DrawRunningIndicator(b, s);
    const auto scaled = [s](int v) { return static_cast<int>(v * s + 0.5); };
    EXPECT_EQ(b.Density(), s);
    ASSERT_EQ(b.Width(), scaled(6));
    ASSERT_EQ(b.Height(), scaled(18));
    int left = b.Width(), top = b.Height(), right = 0, bottom = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (Alpha(PixelAt(b, x, y)) != 0)
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    EXPECT_NEAR(left, scaled(1), 1);
    EXPECT_NEAR(top, scaled(1), 1);
    EXPECT_NEAR(right, scaled(5), 1);
    EXPECT_NEAR(bottom, scaled(17), 1);
    const auto luma = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    const std::uint32_t centre = PixelAt(b, b.Width() / 2, b.Height() / 2);
    const std::uint32_t rim = PixelAt(b, b.Width() / 2, top);
    EXPECT_EQ(Alpha(centre), 255) << Hex(centre);
    EXPECT_GT(luma(centre), 3 * 200) << Hex(centre);
    EXPECT_LT(luma(rim), 3 * 100) << Hex(rim);
  }
}
