// Drawing surfaces: compositing, colour matrices, clipping, premultiplied targets and text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/graphics/device_bitmap32.h"
#include "platform/graphics/graphics.h"

using namespace platform::graphics;

namespace {

// Copies the four bytes out instead of casting the pointer, so the read needs no alignment and
// breaks no aliasing rule. The stride counts bytes while x counts pixels of four bytes. Nothing
// checks the range, so callers keep x and y inside the bitmap.
std::uint32_t At(const std::uint8_t* bits, int stride, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, bits + y * stride + 4 * x, 4);
  return v;
}
std::uint32_t At(const Image& i, int x, int y) { return At(i.Bits(), i.Stride(), x, y); }
std::uint32_t At(const DeviceBitmap32& d, int x, int y) { return At(d.Data(), d.Stride(), x, y); }
// The value is stored as one 32-bit word, in the same byte order At reads it, with alpha in the
// top byte. As in At, a position outside the image is not caught.
void Set(Image& i, int x, int y, std::uint32_t v) { std::memcpy(i.Bits() + y * i.Stride() + 4 * x, &v, 4); }

std::unique_ptr<Image> Filled(int w, int h, std::uint32_t v) {
  auto image = Image::CreateFromScan0(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(*image, x, y, v);
  return image;
}

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. 0x80 becomes 128 / 255 = 0.502.
double Ch(std::uint32_t p, int shift) { return ((p >> shift) & 0xFF) / 255.0; }

// Straight-alpha source-over in doubles.
std::uint32_t OverReference(std::uint32_t s, std::uint32_t d, double constantAlpha) {
  // The constant alpha weakens the source only. Traced for 0x80FF4020 over 0xFF00FF00 at constant
  // alpha 1: as = 0.502, ad = 1 and ao = 1, red is 128, green 32.1 + 127 = 159, blue 16, which
  // gives 0xFF809F10.
  const double as = Ch(s, 24) * constantAlpha, ad = Ch(d, 24);
  const double ao = as + ad * (1 - as);
  std::uint32_t out = std::uint32_t(std::lround(ao * 255)) << 24;
  for (int shift : {0, 8, 16}) {
    // The sum is weighted by alpha, and dividing by ao makes it straight again. Two fully
    // transparent pixels give ao = 0; the guard avoids 0 / 0 and makes the colour zero, so
    // 0x00FFFFFF over 0x00ABCDEF is expected as 0x00000000.
    const double c = ao == 0 ? 0 : (Ch(s, shift) * as + Ch(d, shift) * ad * (1 - as)) / ao;
    out |= std::uint32_t(std::lround(c * 255)) << shift;
  }
  return out;
}

// Gives the largest difference in any of the four channels, alpha included. Each byte becomes an
// int before the subtraction, since an unsigned difference would wrap instead of going negative.
// 0x80FF4020 against 0x81FF3E20 gives 2.
int Distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 32; s += 8) worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return worst;
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Sets the diagonal only. The channels stay unmixed as long as a new ColorMatrix starts with zeros
// elsewhere, and swapRB below depends on the same thing.
ColorMatrix Scale(float r, float g, float b, float a) {
  ColorMatrix m;
  m.m[0][0] = r;
  m.m[1][1] = g;
  m.m[2][2] = b;
  m.m[3][3] = a;
  m.m[4][4] = 1;
  return m;
}

}  // namespace

// Draws every source over every destination in each case, 5 * 4 * 3 = 60 drawings, and compares
// all pixels with the reference.
TEST(GraphicsDraw, CompositingAndColourMatrices) {
  const std::uint32_t sources[] = {0x80FF4020, 0xFF102030, 0x00FFFFFF, 0x40000000};
  const std::uint32_t dests[] = {0xFF00FF00, 0x80808080, 0x00ABCDEF};
  ColorMatrix swapRB;
  // Rows and columns run red, green, blue, alpha as in Scale, so the entries [0][2] and [2][0]
  // exchange red and blue while green and alpha pass through.
  swapRB.m[0][2] = swapRB.m[2][0] = swapRB.m[1][1] = swapRB.m[3][3] = swapRB.m[4][4] = 1;
  // matrix indexes the matrices array in the loop, and 0 means that no attributes are passed at
  // all. alpha has to repeat the alpha factor of that matrix, because the reference is computed
  // from it and never sees the matrix.
  struct Case { const char* name; CompositingMode mode; int matrix; double alpha; };
  const Case cases[] = {
      {"over", CompositingMode::SourceOver, 0, 1.0},
      {"over alpha 128", CompositingMode::SourceOver, 1, 128 / 255.0},
      {"over alpha 0", CompositingMode::SourceOver, 2, 0.0},
      {"over swap red and blue", CompositingMode::SourceOver, 3, 1.0},
      {"copy", CompositingMode::SourceCopy, 0, 1.0},
  };
  for (const Case& c : cases)
    for (std::uint32_t s : sources)
      for (std::uint32_t d : dests) {
        // Both images are made anew for each combination, because the draw changes the
        // destination.
        auto src = Filled(3, 2, s);
        auto dst = Filled(3, 2, d);
        ImageAttributes attributes;
        const ColorMatrix matrices[] = {Scale(1, 1, 1, 1), Scale(1, 1, 1, 128 / 255.0f), Scale(1, 1, 1, 0), swapRB};
        if (c.matrix) attributes.SetColorMatrix(ColorAdjustType::Default, true, &matrices[c.matrix]);
        Graphics g(*dst);
        ASSERT_EQ(g.SetCompositingMode(c.mode), Status::Ok);
        ASSERT_EQ(g.DrawImageRectRect(*src, 0, 0, 3, 2, 0, 0, 3, 2, Unit::Pixel, c.matrix ? &attributes : nullptr),
                  Status::Ok);
        std::uint32_t s2 = s;
        // Swaps the channels of the source before the reference sees it: 0x80FF4020 keeps
        // 0x80004000, red FF moves to the low byte and blue 20 to the red one, giving 0x802040FF.
        if (c.matrix == 3) s2 = (s & 0xFF00FF00) | ((s >> 16) & 0xFF) | ((s & 0xFF) << 16);
        std::uint32_t want = c.mode == CompositingMode::SourceCopy ? s2 : OverReference(s2, d, c.alpha);
        // A source scaled to nothing must leave the destination as it was, even colour under zero
        // alpha. The reference would turn 0x00ABCDEF into 0, so it is overruled here.
        if (c.mode == CompositingMode::SourceOver && c.alpha == 0) want = d;
        // One step per channel is allowed, since the drawing may round differently from the
        // doubles.
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 3; ++x)
            EXPECT_LE(Distance(At(*dst, x, y), want), 1)
                << c.name << ": " << Hex(s) << " over " << Hex(d) << " -> " << Hex(At(*dst, x, y)) << " (expected "
                << Hex(want) << ")";
      }
}

TEST(GraphicsDraw, DeviceBitmapHoldsPremultipliedPixels) {
  // 1: a copy converts; 2: source-over composes in premultiplied terms onto what is there.
  DeviceBitmap32 device;
  ASSERT_TRUE(device.SetSize(2, 1));
  auto src = Filled(2, 1, 0x80326496);  // A 128, R 50, G 100, B 150
  {
    // The compositing mode belongs to this Graphics and ends with the block; the second Graphics
    // below starts with its own default.
    Graphics g(device);
    g.SetCompositingMode(CompositingMode::SourceCopy);
    ASSERT_EQ(g.DrawImageRectRect(*src, 0, 0, 2, 1, 0, 0, 2, 1), Status::Ok);
  }
  // 50 * 128 / 255 = 25.1, 100 -> 50.2, 150 -> 75.3
  EXPECT_LE(Distance(At(device, 0, 0), 0x8019324B), 1) << Hex(At(device, 0, 0));
  {
    Graphics g(device);
    // No mode is set for this draw, so it also checks that a new Graphics composes with
    // source-over.
    auto top = Filled(2, 1, 0x40FF0000);  // red at a quarter
    ASSERT_EQ(g.DrawImageRectRect(*top, 0, 0, 2, 1, 0, 0, 2, 1), Status::Ok);
  }
  // Premultiplied reference: out = S*as + D*(1 - as), alpha likewise.
  const double as = 0x40 / 255.0;
  // The alpha is 64 + 128 * 191 / 255 = 159.9, so 160.
  const double a = as + (128 / 255.0) * (1 - as);
  // There is no division by the resulting alpha, since the target keeps colours multiplied. Red is
  // 64 + 25.1 * 0.749 = 82.8, green 37.6 and blue 56.4, so the whole pixel is 0xA0532638.
  const double r = 1.0 * as + (25.1 / 255.0) * (1 - as), g = (50.2 / 255.0) * (1 - as), b = (75.3 / 255.0) * (1 - as);
  const std::uint32_t want = std::uint32_t(std::lround(a * 255)) << 24 | std::uint32_t(std::lround(r * 255)) << 16 |
                             std::uint32_t(std::lround(g * 255)) << 8 | std::uint32_t(std::lround(b * 255));
  // The tolerance is two here because the first draw has already rounded the pixels that the
  // second one composes onto.
  EXPECT_LE(Distance(At(device, 1, 0), want), 2) << Hex(At(device, 1, 0)) << " expected " << Hex(want);
}

TEST(GraphicsDraw, RectanglesAreClippedOrRefused) {
  auto src = Image::CreateFromScan0(4, 4);
  // Numbers the pixels 1 to 16 row by row, so a drawn value tells which source pixel it came from:
  // column 2 of row 1 is 4 + 2 + 1 = 7.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Set(*src, x, y, 0xFF000000u | std::uint32_t(y * 4 + x + 1));
  struct Case { const char* name; int dx, dy, dw, dh, sx, sy, sw, sh; Status status; };
  // The two rectangles follow different rules. A destination outside the target is clipped and
  // still Ok, even when nothing remains, while a source wholly outside its image is refused, and
  // so are the zero and negative sizes.
  const Case cases[] = {
      {"inside", 1, 1, 4, 4, 0, 0, 4, 4, Status::Ok},
      {"destination hangs over the corner", 4, 4, 4, 4, 0, 0, 4, 4, Status::Ok},
      {"destination wholly outside", 10, 10, 4, 4, 0, 0, 4, 4, Status::Ok},
      {"destination far negative", -1000000, -5, 4, 4, 0, 0, 4, 4, Status::Ok},
      {"source hangs over the right", 0, 0, 4, 4, 2, 0, 4, 4, Status::Ok},
      {"source before the left", 0, 0, 4, 4, -2, 0, 4, 4, Status::Ok},
      {"source wholly outside", 0, 0, 4, 4, 8, 8, 4, 4, Status::InvalidParameter},
      {"zero width", 0, 0, 0, 4, 0, 0, 4, 4, Status::InvalidParameter},
      {"negative source height", 0, 0, 4, 4, 0, 0, 4, -4, Status::InvalidParameter},
      {"huge sizes", 0, 0, 2147483647, 2147483647, 0, 0, 4, 4, Status::Ok},
  };
  for (const Case& c : cases) {
    auto dst = Image::CreateFromScan0(6, 6);
    Graphics g(*dst);
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    // Only the status is compared in this loop; the pixels of a clipped draw are checked below.
    EXPECT_EQ(g.DrawImageRectRect(*src, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh), c.status) << c.name;
  }
  // An unscaled source reaching past the right edge draws only its columns 2 and 3, at 0 and 1.
  auto dst = Image::CreateFromScan0(6, 6);
  Graphics g(*dst);
  // Clipping the source shortens the destination by the same amount and does not stretch the
  // remaining columns over all four.
  ASSERT_EQ(g.DrawImageRectRect(*src, 0, 0, 4, 4, 2, 0, 4, 4), Status::Ok);
  EXPECT_EQ(At(*dst, 0, 1), 0xFF000000u | 7);
  EXPECT_EQ(At(*dst, 1, 1), 0xFF000000u | 8);
  // Source column 4 does not exist, so this pixel keeps the zero of the new image.
  EXPECT_EQ(At(*dst, 2, 1), 0u);
  // A target without pixels and an empty source are refused.
  Image empty;
  // A Graphics may be made on an image without pixels; the refusal comes from the draw. Which
  // error it reports is left open.
  Graphics onEmpty(empty);
  EXPECT_NE(onEmpty.DrawImageRectRect(*src, 0, 0, 4, 4, 0, 0, 4, 4), Status::Ok);
  EXPECT_NE(g.DrawImageRectRect(empty, 0, 0, 4, 4, 0, 0, 4, 4), Status::Ok);
}

TEST(GraphicsDraw, SourceThatIsItsOwnTargetDrawsFromTheOldPixels) {
  auto image = Image::CreateFromScan0(5, 1);
  for (int x = 0; x < 5; ++x) Set(*image, x, 0, 0xFF000000u | std::uint32_t(x + 1));
  Graphics g(*image);
  g.SetCompositingMode(CompositingMode::SourceCopy);
  // Moves pixels 0 to 3 one place right within the same row. Copying left to right straight from
  // the changing row would spread the first pixel and give 1 1 1 1 1 instead of 1 1 2 3 4.
  ASSERT_EQ(g.DrawImageRectRect(*image, 1, 0, 4, 1, 0, 0, 4, 1), Status::Ok);
  const std::uint32_t want[] = {1, 1, 2, 3, 4};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*image, x, 0), 0xFF000000u | want[x]) << x;
}

TEST(GraphicsDraw, EveryInterpolationModeScalesAConstantPictureToItself) {
  // Going from 7 by 5 to 11 by 3 enlarges across and shrinks down in one draw. A filter whose
  // weights do not add up to one, or that mixes in transparent pixels from beyond the edge, would
  // shift the constant value.
  auto src = Filled(7, 5, 0xC0336699);
  // The modes 0 to 7 are accepted. -1 and 8 lie just outside and must be refused, yet the Graphics
  // has to go on drawing correctly afterwards.
  for (int mode = -1; mode <= 8; ++mode) {
    auto dst = Image::CreateFromScan0(11, 3);
    Graphics g(*dst);
    g.SetCompositingMode(CompositingMode::SourceCopy);
    const Status set = g.SetInterpolationMode(static_cast<InterpolationMode>(mode));
    EXPECT_EQ(set == Status::Ok, mode >= 0 && mode <= 7) << mode;
    ASSERT_EQ(g.DrawImageRectRect(*src, 0, 0, 11, 3, 0, 0, 7, 5), Status::Ok) << mode;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_LE(Distance(At(*dst, x, y), 0xC0336699), 1) << mode << " " << x << "," << y;
  }
}

namespace {

// The bounds start reversed, so the first inked pixel sets all four. Without ink they stay
// reversed and onlyBrushColour stays true, so a test has to look at count before trusting them.
struct Ink {
  int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  bool onlyBrushColour = true, partial = false;
};

Ink Measure(const Image& image, std::uint32_t rgb) {
  Ink ink;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = At(image, x, y);
      // A fully transparent pixel is no ink, whatever colour it holds.
      if ((p >> 24) == 0) continue;
      ++ink.count;
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
      if ((p & 0xFFFFFF) != rgb) ink.onlyBrushColour = false;
      // For an opaque brush, an alpha between 0 and 255 means partial coverage, the sign of
      // smoothed edges.
      if ((p >> 24) != 255) ink.partial = true;
    }
  return ink;
}

// Draws onto a new image that Measure takes to be transparent where no glyph falls. The default
// colour is opaque, and its lower 24 bits are the 0x2050E0 the tests hand to Measure.
std::unique_ptr<Image> Text(const std::u16string& text, RectF box, StringFormat format, TextRenderingHint hint,
                            std::uint32_t colour = 0xFF2050E0, int w = 200, int h = 80) {
  auto image = Image::CreateFromScan0(w, h);
  auto family = FontFamily::GenericSansSerif();
  Font font(*family, 16, FontStyleRegular, Unit::Pixel);
  Graphics g(*image);
  g.SetTextRenderingHint(hint);
  EXPECT_EQ(g.DrawString(text, font, box, &format, SolidBrush{colour}), Status::Ok);
  return image;
}

}  // namespace

TEST(GraphicsText, ColourIsTheBrushsAndInkStaysInTheRectangle) {
  const RectF box{20, 10, 120, 40};
  // The long run of W has no blank to break at, so it pushes against the right edge of the
  // rectangle.
  auto image = Text(u"Hello, dock WWWWWWWWWWWWWWWWWWWWWWWWWWWW", box, StringFormat{}, TextRenderingHint::AntiAlias);
  const Ink ink = Measure(*image, 0x2050E0);
  ASSERT_GT(ink.count, 50);
  EXPECT_TRUE(ink.onlyBrushColour);  // straight alpha: coverage goes to alpha, never to colour
  EXPECT_TRUE(ink.partial);
  EXPECT_GE(ink.minX, 20);
  // The rectangle ends at 20 + 120 = 140 and 10 + 40 = 50, and both ends are exclusive.
  EXPECT_LT(ink.maxX, 140);
  EXPECT_GE(ink.minY, 10);
  EXPECT_LT(ink.maxY, 50);
  // Half-transparent brush: no pixel beyond its alpha.
  auto faint = Text(u"Hello", box, StringFormat{}, TextRenderingHint::AntiAlias, 0x80FFFFFF);
  for (int y = 0; y < faint->Height(); ++y)
    for (int x = 0; x < faint->Width(); ++x) ASSERT_LE(At(*faint, x, y) >> 24, 0x80u);
  // A brush with zero alpha is no error: Text still expects Ok, but nothing may be marked.
  EXPECT_EQ(Measure(*Text(u"Hello", box, StringFormat{}, TextRenderingHint::AntiAlias, 0x00FFFFFF), 0xFFFFFF).count, 0);
}

TEST(GraphicsText, AlignmentWrappingAndHints) {
  const RectF box{0, 0, 200, 80};
  // Starts far enough left for the first alignment to pass; each later one must lie more than 40
  // pixels further right.
  int lastCentre = -100;
  for (StringAlignment a : {StringAlignment::Near, StringAlignment::Center, StringAlignment::Far}) {
    StringFormat f;
    f.Align = a;
    const Ink ink = Measure(*Text(u"Hi", box, f, TextRenderingHint::AntiAlias), 0x2050E0);
    const int centre = (ink.minX + ink.maxX) / 2;
    EXPECT_GT(centre, lastCentre + 40) << int(a);
    lastCentre = centre;
  }
  int lastMiddle = -100;
  for (StringAlignment a : {StringAlignment::Near, StringAlignment::Center, StringAlignment::Far}) {
    StringFormat f;
    f.LineAlign = a;
    const Ink ink = Measure(*Text(u"Hi", box, f, TextRenderingHint::AntiAlias), 0x2050E0);
    EXPECT_GT((ink.minY + ink.maxY) / 2, lastMiddle + 15) << int(a);
    lastMiddle = (ink.minY + ink.maxY) / 2;
  }
  const Ink oneLine = Measure(*Text(u"one two three four", RectF{0, 0, 200, 80}, {}, TextRenderingHint::AntiAlias), 0x2050E0);
  const Ink wrapped = Measure(*Text(u"one two three four", RectF{0, 0, 60, 80}, {}, TextRenderingHint::AntiAlias), 0x2050E0);
  // More than twice the height of the single line shows that the words moved to further lines
  // instead of being cut off at 60.
  EXPECT_GT(wrapped.maxY - wrapped.minY, 2 * (oneLine.maxY - oneLine.minY));
  EXPECT_LT(wrapped.maxX, 60);

  for (TextRenderingHint hint : {TextRenderingHint::SingleBitPerPixel, TextRenderingHint::SingleBitPerPixelGridFit}) {
    // With an opaque brush and one bit per pixel, a pixel is either fully covered or untouched.
    const Ink ink = Measure(*Text(u"Hello", box, {}, hint), 0x2050E0);
    EXPECT_GT(ink.count, 20);
    EXPECT_FALSE(ink.partial) << int(hint);
  }
  for (TextRenderingHint hint : {TextRenderingHint::SystemDefault, TextRenderingHint::AntiAliasGridFit,
                                 TextRenderingHint::AntiAlias, TextRenderingHint::ClearTypeGridFit})
    EXPECT_TRUE(Measure(*Text(u"Hello", box, {}, hint), 0x2050E0).partial) << int(hint);
}

TEST(GraphicsText, UnknownFamilyIsReportedAndSansSerifExists) {
  // Starts as Ok, so the failed lookup has to write the error itself. The later lookup must in
  // turn replace that error with Ok.
  Status status = Status::Ok;
  EXPECT_EQ(FontFamily::FromName(u"No Such Family 1234", &status), nullptr);
  EXPECT_EQ(status, Status::FontFamilyNotFound);
  auto sans = FontFamily::GenericSansSerif();
  ASSERT_TRUE(sans);
  EXPECT_FALSE(sans->Name().empty());
  EXPECT_NE(FontFamily::FromName(sans->Name(), &status), nullptr);
  EXPECT_EQ(status, Status::Ok);
}
