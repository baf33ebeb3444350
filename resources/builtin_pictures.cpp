#include "resources/builtin_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace builtin_pictures {
namespace {

// Shapes are measured in sixteenths of a pixel and every pixel is sampled at an 8 x 8 grid
// of odd sixteenths, so coverage is an exact count (0..64) and no floating point rounding
// can make two machines disagree.
constexpr int kUnit = 16;
constexpr int kGrid = 8;
constexpr int kSamples = kGrid * kGrid;

struct Rgb {
  int R, G, B;
};

// A screen's scale as a fraction, so that every machine computes the same shapes: sizes and
// shapes are scaled, colours are sampled at the logical pixel under each device pixel.
struct Ratio {
  int Num = 1, Den = 1;
  explicit Ratio(double scale) {
    Num = static_cast<int>(std::lround(std::clamp(scale, 0.25, 16.0) * 20));
    Den = 20;
    const int g = std::gcd(Num, Den);
    Num /= g, Den /= g;
  }
  // Sixteenths (or any measure) scaled.
  int Of(int v) const { return static_cast<int>(static_cast<std::int64_t>(v) * Num / Den); }
  // A size in pixels scaled, rounded to nearest.
  int Size(int pixels) const { return static_cast<int>((static_cast<std::int64_t>(pixels) * Num * 2 + Den) / (2 * Den)); }
  // The logical pixel a device pixel lies in.
  int Logical(int device) const { return static_cast<int>(static_cast<std::int64_t>(device) * Den / Num); }
};

// Straight interpolation from `a` to `b` at t / den, rounded to nearest.
int Mix(int a, int b, int t, int den) { return a + ((b - a) * 2 * t + (b >= a ? den : -den)) / (2 * den); }
Rgb Mix(Rgb a, Rgb b, int t, int den) { return {Mix(a.R, b.R, t, den), Mix(a.G, b.G, t, den), Mix(a.B, b.B, t, den)}; }

// A rectangle [X0, X1) x [Y0, Y1) with circular corners of radius Radius, all in sixteenths.
struct RoundRect {
  int X0, Y0, X1, Y1, Radius;

  RoundRect Inset(int d) const { return {X0 + d, Y0 + d, X1 - d, Y1 - d, std::max(Radius - d, 0)}; }

  bool Contains(int sx, int sy) const {
    const int cx = std::clamp(sx, X0 + Radius, X1 - Radius);
    const int cy = std::clamp(sy, Y0 + Radius, Y1 - Radius);
    const std::int64_t dx = sx - cx, dy = sy - cy;
    if (Radius == 0) return sx >= X0 && sx < X1 && sy >= Y0 && sy < Y1;
    return dx * dx + dy * dy < static_cast<std::int64_t>(Radius) * Radius;
  }

  // How many of the pixel's samples lie inside.
  int Coverage(int x, int y) const {
    const int left = x * kUnit, top = y * kUnit, right = left + kUnit, bottom = top + kUnit;
    if (right <= X0 || left >= X1 || bottom <= Y0 || top >= Y1) return 0;
    // Away from the corners a pixel wholly inside needs no sampling.
    const bool insideX = left >= X0 && right <= X1, insideY = top >= Y0 && bottom <= Y1;
    if (insideX && insideY && ((left >= X0 + Radius && right <= X1 - Radius) ||
                               (top >= Y0 + Radius && bottom <= Y1 - Radius)))
      return kSamples;
    int n = 0;
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) n += Contains(left + 2 * i + 1, top + 2 * j + 1);
    return n;
  }
};

// One band of a shape: what lies inside `Shape` but not inside the next band's shape, in
// the colour Paint gives for a pixel and with opacity Alpha.
struct Band {
  RoundRect Shape;
  int Alpha;
  Rgb (*Paint)(int x, int y);
};

void Store(imaging::TBitmap32& bitmap, int x, int y, Rgb c, int a) {
  std::uint8_t* p = bitmap.Image().Bits() + static_cast<std::ptrdiff_t>(y) * bitmap.Image().Stride() + 4 * x;
  p[0] = static_cast<std::uint8_t>(c.B);
  p[1] = static_cast<std::uint8_t>(c.G);
  p[2] = static_cast<std::uint8_t>(c.R);
  p[3] = static_cast<std::uint8_t>(a);
}

// Draws nested bands, outermost first, into a fresh picture of the given size; every pixel
// is written, so those outside the first band are exactly transparent black.
void DrawBands(imaging::TBitmap32& bitmap, int width, int height, const std::vector<Band>& bands, const Ratio& scale) {
  bitmap.SetSize(width, height);
  std::vector<int> cover(bands.size() + 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      for (std::size_t k = 0; k < bands.size(); ++k) cover[k] = bands[k].Shape.Coverage(x, y);
      cover[bands.size()] = 0;
      // Sums of alpha and of alpha-weighted colour over the samples: the pixel is their
      // straight-alpha average.
      int a = 0, r = 0, g = 0, b = 0;
      for (std::size_t k = 0; k < bands.size(); ++k) {
        const int w = (cover[k] - cover[k + 1]) * bands[k].Alpha;
        if (w <= 0) continue;
        const Rgb c = bands[k].Paint(scale.Logical(x), scale.Logical(y));
        a += w;
        r += w * c.R;
        g += w * c.G;
        b += w * c.B;
      }
      if (a == 0) {
        Store(bitmap, x, y, {0, 0, 0}, 0);
        continue;
      }
      // With every band's alpha above 200 even one sample of 64 keeps the pixel visible,
      // so the visible extents are exactly those of the outer shape.
      Store(bitmap, x, y, {(r + a / 2) / a, (g + a / 2) / a, (b + a / 2) / a}, (a + kSamples / 2) / kSamples);
    }
  bitmap.Changed();
}

constexpr int Px(int pixels) { return pixels * kUnit; }

// The bar: a warm brown, darker by the screen edge and towards the bottom, under a lighter
// inner edge and a dark rim. The strip shares these colours, so it reads as the bar's edge.
constexpr int kPanelHeight = 600;
constexpr int kBarWidth = 68;  // the wide bar's; the strip's body shades as its left part

Rgb BarBody(int x, int y) {
  // Across: dark by the screen edge, rising (eased) to a crest at three quarters of the
  // bar, a little darker again towards the rim, as a rounded slab lit from the front.
  const Rgb edge{108, 70, 41}, crest{156, 108, 66}, side{138, 93, 56};
  constexpr int kCrest = 50;
  const int u = std::max(kCrest - x, 0);
  const Rgb across = x < kCrest ? Mix(edge, crest, kCrest * kCrest - u * u, kCrest * kCrest)
                                : Mix(crest, side, std::min(x, kBarWidth) - kCrest, kBarWidth - kCrest);
  // Down: a touch lighter at the top, darker towards the bottom.
  const int percent = Mix(106, 82, y, kPanelHeight - 1);
  const auto shade = [percent](int c) { return std::min(255, (c * percent + 50) / 100); };
  return {shade(across.R), shade(across.G), shade(across.B)};
}
Rgb BarHighlight(int, int y) { return Mix(Rgb{222, 176, 124}, Rgb{170, 124, 82}, y, kPanelHeight - 1); }
Rgb BarRim(int, int) { return {58, 34, 18}; }

// The bar covers columns [0, right) and rows [top, bottom). Its left side lies beyond the
// picture, so the screen edge shows no rim and no rounded corners.
void DrawBar(imaging::TBitmap32& bitmap, int right, int top, int bottom, int radius, const Ratio& r) {
  const RoundRect outer{-r.Of(Px(radius + 2)), r.Of(Px(top)), r.Of(Px(right)), r.Of(Px(bottom)), r.Of(Px(radius))};
  DrawBands(bitmap, r.Size(100), r.Size(kPanelHeight),
            {{outer, 248, BarRim}, {outer.Inset(r.Of(Px(1))), 238, BarHighlight},
             {outer.Inset(r.Of(Px(2) + 8)), 226, BarBody}},
            r);
}

constexpr int kBubbleWidth = 206, kBubbleHeight = 38;

Rgb BubbleBody(int, int y) { return Mix(Rgb{246, 236, 216}, Rgb{230, 212, 180}, y, kBubbleHeight - 1); }
Rgb BubbleHighlight(int, int) { return {252, 246, 234}; }
Rgb BubbleRim(int, int) { return {186, 152, 112}; }

// The running mark: bright against the brown bar, with a rim that keeps it apart from a
// light picture beside it.
constexpr int kIndicatorWidth = 6, kIndicatorHeight = 18;

Rgb IndicatorBody(int, int y) { return Mix(Rgb{255, 246, 222}, Rgb{240, 208, 150}, y, kIndicatorHeight - 1); }
Rgb IndicatorRim(int, int) { return {52, 30, 14}; }

}  // namespace

void DrawWidePanel(imaging::TBitmap32& Bitmap, double Scale) { DrawBar(Bitmap, kBarWidth, 9, 597, 14, Ratio(Scale)); }

void DrawNarrowStrip(imaging::TBitmap32& Bitmap, double Scale) { DrawBar(Bitmap, 19, 12, 596, 8, Ratio(Scale)); }

void DrawHintBubble(imaging::TBitmap32& Bitmap, double Scale) {
  const Ratio r(Scale);
  const RoundRect outer{0, 0, r.Of(Px(kBubbleWidth)), r.Of(Px(kBubbleHeight)), r.Of(Px(8))};
  DrawBands(Bitmap, r.Size(kBubbleWidth), r.Size(kBubbleHeight),
            {{outer, 255, BubbleRim}, {outer.Inset(r.Of(Px(1))), 255, BubbleHighlight},
             {outer.Inset(r.Of(Px(2))), 255, BubbleBody}},
            r);
}

void DrawRunningIndicator(imaging::TBitmap32& Bitmap, double Scale) {
  const Ratio r(Scale);
  const RoundRect outer{r.Of(Px(1)), r.Of(Px(1)), r.Of(Px(kIndicatorWidth - 1)), r.Of(Px(kIndicatorHeight - 1)),
                        r.Of(Px(2))};
  DrawBands(Bitmap, r.Size(kIndicatorWidth), r.Size(kIndicatorHeight),
            {{outer, 230, IndicatorRim}, {outer.Inset(r.Of(Px(1))), 255, IndicatorBody}}, r);
  Bitmap.SetDensity(static_cast<double>(r.Num) / r.Den);
}

void DrawBuiltinPictures(imaging::TBitmaps32List& List, double Scale) {
  imaging::TBitmap32Collection& images = *List.Images();
  images.BeginUpdate();
  images.Clear();
  void (*const draw[])(imaging::TBitmap32&, double) = {DrawWidePanel, DrawNarrowStrip, DrawHintBubble};
  for (auto* d : draw) {
    imaging::TBitmap32& picture = *images.Add()->Bitmap32();
    d(picture, Scale);
    picture.SetDensity(static_cast<double>(Ratio(Scale).Num) / Ratio(Scale).Den);
  }
  images.EndUpdate();
}

}  // namespace builtin_pictures
