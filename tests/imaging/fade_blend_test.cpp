// A fade step drawn in one pass gives the pixels of the step drawn as clear, old, new.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "imaging/fade_blend.h"
#include "imaging/raster.h"
#include "tests/imaging/test_pictures.h"
#include "tests/platform/pixel_test_support.h"

namespace imaging {
namespace {

using test::PixelOf;

// Random pixels with runs of opaque and of clear ones, as pictures have them (the vector
// kernels take those runs their own way).
void PaintWithRuns(TBitmap32& b, std::uint32_t seed) {
  test::Paint(b, seed);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const int block = (x / 9 + y / 2 + static_cast<int>(seed)) % 4;
      const std::uint32_t p = PixelOf(b, x, y);
      if (block == 0) test::SetPixelOf(b, x, y, p | 0xFF000000u);
      if (block == 1) test::SetPixelOf(b, x, y, p & 0x00FFFFFFu);
    }
}

TEST(FadeBlendTest, OnePassEqualsClearThenBothLooks) {
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {13, 7}, {37, 3}, {73, 5}};
  const std::uint8_t alphas[][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}, {37, 200}, {128, 128}, {1, 254}, {200, 90}};
  pixel_test::ForEachKernelSet([&] {
    for (const auto& size : sizes)
      for (const auto& a : alphas) {
        TBitmap32 oldLook, newLook, fused, reference;
        for (TBitmap32* b : {&oldLook, &newLook, &fused, &reference}) b->SetSize(size.width, size.height);
        PaintWithRuns(oldLook, 3);
        PaintWithRuns(newLook, 8);
        test::Paint(fused, 5);  // whatever the picture held before
        const platform::TRect all{0, 0, size.width, size.height};
        FillColorA32(reference, 0, 0);
        DrawAlphaBlend32(oldLook, reference, all, all, a[0]);
        DrawAlphaBlend32(newLook, reference, all, all, a[1]);
        ASSERT_TRUE(DrawFade32(oldLook, a[0], newLook, a[1], fused));
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x)
            ASSERT_EQ(PixelOf(fused, x, y), PixelOf(reference, x, y))
                << size.width << "x" << size.height << ", alphas " << int{a[0]} << "/" << int{a[1]} << ", pixel ("
                << x << ", " << y << ")";
      }
  });
}

// The bounds a step answers are those of the pixels it changed, exactly: a frame composed
// from less leaves an old pixel on the screen, one from more costs for nothing.
TEST(FadeBlendTest, AStepAnswersTheBoundsOfWhatItChanged) {
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {9, 4}, {19, 6}, {73, 5}};
  const std::uint8_t alphas[][2] = {{0, 255}, {255, 0}, {255, 255}, {37, 200}, {1, 254}};
  // Before the step the picture holds: 0 something else, 1 the step's own result with a
  // few pixels changed, 2 the step's own result.
  pixel_test::ForEachKernelSet([&] {
    for (const auto& size : sizes)
      for (const auto& a : alphas)
        for (int before = 0; before < 3; ++before) {
          TBitmap32 oldLook, newLook, dest, was;
          for (TBitmap32* b : {&oldLook, &newLook, &dest}) b->SetSize(size.width, size.height);
          PaintWithRuns(oldLook, 3);
          PaintWithRuns(newLook, 8);
          if (before == 0) {
            test::Paint(dest, 5);
          } else {
            ASSERT_TRUE(DrawFade32(oldLook, a[0], newLook, a[1], dest));
            if (before == 1) {
              test::SetPixelOf(dest, size.width / 2, size.height - 1, PixelOf(dest, size.width / 2, size.height - 1) ^ 0x01000001u);
              test::SetPixelOf(dest, size.width - 1, size.height / 2, PixelOf(dest, size.width - 1, size.height / 2) ^ 0x00010000u);
            }
          }
          was.Assign(&dest);
          platform::TRect changed{-1, -1, -1, -1};
          ASSERT_TRUE(DrawFade32(oldLook, a[0], newLook, a[1], dest, &changed));
          platform::TRect expected{};
          for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
              if (PixelOf(dest, x, y) != PixelOf(was, x, y))
                expected = platform::UnionRects(expected, {x, y, x + 1, y + 1});
          const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) + ", alphas " +
                                   std::to_string(a[0]) + "/" + std::to_string(a[1]) + ", before " +
                                   std::to_string(before);
          if (platform::IsEmptyRect(expected)) {
            EXPECT_TRUE(platform::IsEmptyRect(changed)) << what;
          } else {
            EXPECT_EQ(changed.Left, expected.Left) << what;
            EXPECT_EQ(changed.Top, expected.Top) << what;
            EXPECT_EQ(changed.Right, expected.Right) << what;
            EXPECT_EQ(changed.Bottom, expected.Bottom) << what;
          }
          if (before == 2) {
            EXPECT_TRUE(platform::IsEmptyRect(changed)) << what;
          }
          // The pixels are those of the step drawn as clear, old, new.
          TBitmap32 plain;
          plain.SetSize(size.width, size.height);
          const platform::TRect all{0, 0, size.width, size.height};
          FillColorA32(plain, 0, 0);
          DrawAlphaBlend32(oldLook, plain, all, all, a[0]);
          DrawAlphaBlend32(newLook, plain, all, all, a[1]);
          for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
              ASSERT_EQ(PixelOf(dest, x, y), PixelOf(plain, x, y)) << what << ", pixel (" << x << ", " << y << ")";
        }
  });
}

TEST(FadeBlendTest, PicturesOfAnotherSizeAreLeftAlone) {
  TBitmap32 oldLook, newLook, dest;
  oldLook.SetSize(5, 4);
  newLook.SetSize(5, 3);
  dest.SetSize(5, 4);
  test::Paint(oldLook, 1);
  test::Paint(newLook, 2);
  test::FillWith(dest, 0x12345678u);
  EXPECT_FALSE(DrawFade32(oldLook, 100, newLook, 100, dest));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(dest, x, y), 0x12345678u);
}

}  // namespace
}  // namespace imaging
