/*
 * Draws small pictures made in memory through the stretch functions and compares the resulting
 * pixels, with a small tolerance where a filter or a blend rounds. StretchBitmap32 sizes its
 * destination itself, StretchBitmap32_ draws between images that already have a size, and
 * StretchBitmap blends onto a device canvas, so the tests prepare their targets differently. The
 * last test writes files to a temporary folder and loads them back; there a failed load shows as
 * an image of width 0, not as a false result.
 */
#include "imaging/stretch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "imaging/load_from_file.h"
#include "imaging/raster.h"
#include "test_pictures.h"

using namespace imaging;
using namespace imaging::test;
namespace gfx = platform::graphics;

namespace {

// Black and white squares of 1 pixel, opaque.
void Checkerboard(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelOf(b, x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
}

// The set drops repeated colours, so its size tells whether a filter mixed pixels: a checkerboard
// gives 2, and any blended grey raises that.
std::set<std::uint32_t> Colours(const TBitmap32& b) {
  std::set<std::uint32_t> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.insert(PixelOf(b, x, y));
  return out;
}

}  // namespace

TEST(StretchBitmap32, EveryStyleGivesTheRequestedSize) {
  TBitmap32 tall;
  tall.SetSize(100, 600);
  FillWith(tall, 0xC0408020);
  // The loop counts in int and casts back, because an enum has no ++; the invalid mode is the
  // first value tried.
  for (int style = isInterpolationModeInvalid; style <= isInterpolationModeHighQualityBicubic; ++style) {
    TBitmap32 out;
    ASSERT_TRUE(StretchBitmap32(tall, out, 75, 450, static_cast<TInterpolationStyle>(style))) << style;
    ASSERT_EQ(out.Width(), 75);
    ASSERT_EQ(out.Height(), 450);
    // The source has a single colour, so whatever the filter weighs together must give that colour
    // back, alpha included. The strides sample 13 rows by 11 columns, 143 pixels per style.
    for (int y = 0; y < 450; y += 37)
      for (int x = 0; x < 75; x += 7) ASSERT_LE(Distance(PixelOf(out, x, y), 0xC0408020), 1) << style;
  }
  EXPECT_EQ(ToInterpolationMode(isInterpolationModeHighQualityBicubic), gfx::InterpolationMode::HighQualityBicubic);
  EXPECT_EQ(ToInterpolationMode(isInterpolationModeInvalid), gfx::InterpolationMode::Invalid);
  EXPECT_EQ(ToInterpolationMode(InterpolationModeNearestNeighbor), gfx::InterpolationMode::NearestNeighbor);
}

TEST(StretchBitmap32, FiltersDifferAsTheirNamesSay) {
  TBitmap32 board;
  Checkerboard(board, 8, 8);
  TBitmap32 nearest, invalid, fallback;
  ASSERT_TRUE(StretchBitmap32(board, nearest, 13, 11, InterpolationModeNearestNeighbor));
  EXPECT_EQ(Colours(nearest), (std::set<std::uint32_t>{0xFF000000, 0xFFFFFFFF}));  // only source pixels
  ASSERT_TRUE(StretchBitmap32(board, invalid, 13, 11, isInterpolationModeInvalid));
  ASSERT_TRUE(StretchBitmap32(board, fallback, 13, 11, isInterpolationModeDefault));
  EXPECT_GT(Colours(invalid).size(), 2u);  // a smoothing filter: greys appear
  EXPECT_TRUE(SamePixels(invalid, fallback));  // an invalid mode draws with the default filter
  TBitmap32 averaged;
  // Going from 8 to 4 puts two black and two white squares under each result pixel: (0 + 255 + 255
  // + 0) / 4 = 127.5, hence the expected 0x80.
  ASSERT_TRUE(StretchBitmap32(board, averaged, 4, 4, isInterpolationModeHighQualityBicubic));
  // Shrinking by two averages the squares to grey instead of picking black or white; the
  // cubic's lobes at the clamped edges may swing a few units.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_LE(Distance(PixelOf(averaged, x, y), 0xFF808080), 8) << x << "," << y;
}

TEST(StretchBitmap32, EmptyAndBadInput) {
  TBitmap32 empty, out;
  EXPECT_FALSE(StretchBitmap32(empty, out, 10, 10, isInterpolationModeDefault));
  // The destination has its new size even though the call returned false, so false does not mean
  // that it was left untouched.
  EXPECT_EQ(out.Width(), 10);
  TBitmap32 board;
  Checkerboard(board, 4, 4);
  TBitmap32 none;
  EXPECT_FALSE(StretchBitmap32(board, none, 0, 10, isInterpolationModeDefault));
  EXPECT_FALSE(StretchBitmap32(board, none, -5, -5, isInterpolationModeDefault));
  // Out-of-range ordinals draw with the default filter.
  EXPECT_TRUE(StretchBitmap32(board, out, 10, 10, static_cast<TInterpolationStyle>(200)));
  TBitmap32 dest;
  dest.SetSize(4, 4);
  EXPECT_TRUE(StretchBitmap32_(board.Image(), dest.Image(), {-100, -100, 50, 50}, 0, 0, 4, 4, 255,
                               gfx::InterpolationMode::Bilinear));
  // The target starts at 10, 10 in a 4 by 4 image, so no pixel can be drawn and the call reports
  // it.
  EXPECT_FALSE(StretchBitmap32_(board.Image(), dest.Image(), {0, 0, 4, 4}, 10, 10, 4, 4, 255,
                                gfx::InterpolationMode::Bilinear));
}

TEST(StretchBitmap, BlendsOverADeviceBitmapWithConstantAlpha) {
  gfx::DeviceBitmap32 canvas;
  ASSERT_TRUE(canvas.SetSize(4, 4));
  ASSERT_TRUE(FillColorA(canvas, 0xFFFFFF, 255));  // opaque white
  TBitmap32 picture;
  picture.SetSize(2, 2);
  FillWith(picture, 0x80FF0000);  // red at half
  ASSERT_TRUE(StretchBitmap(picture, canvas, picture.BoundsRect(), {0, 0, 4, 4}, 128));
  // White under red at 0x80 * 128 / 255 coverage.
  const double a = (128 / 255.0) * (128 / 255.0);
  // Red stays 255 because both layers have it full; green and blue come from the white alone. Here
  // a is about 0.252, so g = 255 * 0.748, rounded to 191 (0xBF), and the wanted pixel is
  // 0xFFFFBFBF.
  const std::uint32_t g = static_cast<std::uint32_t>(std::lround(255 * (1 - a)));
  const std::uint32_t want = 0xFFFF0000u | g << 8 | g;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      std::uint32_t v;
      std::memcpy(&v, canvas.Data() + y * canvas.Stride() + 4 * x, 4);
      EXPECT_LE(Distance(v, want), 2) << Hex(v) << " expected " << Hex(want);
    }
  TBitmap32 empty;
  EXPECT_TRUE(StretchBitmap(empty, canvas, {0, 0, 1, 1}, {0, 0, 1, 1}, 255));  // the draw's status is not examined
}

TEST(LoadFromFile, MissingOrBadFilesGiveAnEmptyImage) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("dock_load_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TBitmap32 b;
  b.SetSize(3, 2);
  Paint(b);
  std::vector<std::uint8_t> png;
  b.WriteData(png);
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"ok.png", png}, {"bad.png", {'x', 'y', 'z'}}, {"empty.jpg", {}}};
  for (const auto& [name, bytes] : files) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    ASSERT_TRUE(f);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  struct Case { const char* name; int width; };
  // A folder with a picture's name exists but cannot be read as a file, which is a different
  // failure from a missing path.
  std::filesystem::create_directories(dir / "folder.png");
  for (const Case c : {Case{"ok.png", 3}, Case{"bad.png", 0}, Case{"empty.jpg", 0}, Case{"missing.png", 0},
                       Case{"folder.png", 0}}) {
    std::unique_ptr<gfx::Image> image;
    // LoadFromFile returns true and sets an image for the unreadable files too, so a caller has to
    // look at the width to learn whether a picture was loaded.
    EXPECT_TRUE(LoadFromFile(image, (dir / c.name).string())) << c.name;
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->Width(), c.width) << c.name;
  }
  std::unique_ptr<gfx::Image> image;
  ASSERT_TRUE(LoadFromFile(image, (dir / "ok.png").string()));
  TBitmap32 back;
  back.AssignImage(image.get());
  // All four channels are compared exactly, so saving as PNG and loading again must lose nothing.
  EXPECT_TRUE(SamePixels(back, b));
  std::filesystem::remove_all(dir);
}
