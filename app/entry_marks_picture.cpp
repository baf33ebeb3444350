#include "app/entry_marks_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/draw_string.h"
#include "imaging/stretch.h"
#include "platform/components/font.h"

namespace app {
namespace {

struct Rgba {
  int R, G, B, A;
};

// Sizes as parts of the picture's side: a badge stays readable at the normal zoom (0.7 of a
// 100-pixel picture gives a 24-pixel label) and leaves most of the picture in view.
constexpr double kBadgeHeight = 0.34;
constexpr double kTextHeight = 0.70;   // of the badge's height
constexpr double kDigitWidth = 0.68;   // of the text's height, for the bold face's digits
constexpr double kBarHeight = 0.11;
constexpr double kBarInset = 0.08;     // from the left, right and bottom edges
constexpr Rgba kBadgeRim{255, 255, 255, 235};
constexpr Rgba kBadgeBody{214, 40, 40, 255};
constexpr Rgba kBarTrack{30, 30, 30, 200};
constexpr Rgba kBarFill{110, 200, 255, 255};

// Source-over of a straight-alpha colour at `cover` (0..1) onto a straight-alpha pixel.
void Blend(std::uint8_t* p, Rgba c, double cover) {
  const double sa = c.A / 255.0 * cover;
  if (sa <= 0) return;
  const double da = p[3] / 255.0;
  const double oa = sa + da * (1 - sa);
  const auto mix = [&](int s, int d) { return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa)); };
  p[0] = mix(c.B, p[0]);
  p[1] = mix(c.G, p[1]);
  p[2] = mix(c.R, p[2]);
  p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

// A rectangle with round ends (radius half its height) in device pixels, edges smoothed
// over one pixel.
void FillPill(imaging::TBitmap32& b, double x0, double y0, double x1, double y1, Rgba c) {
  if (x1 <= x0 || y1 <= y0) return;
  const double r = std::min((y1 - y0), (x1 - x0)) / 2;
  const int top = std::max(0, static_cast<int>(std::floor(y0))), bottom = std::min(b.Height(), static_cast<int>(std::ceil(y1)));
  const int left = std::max(0, static_cast<int>(std::floor(x0))), right = std::min(b.Width(), static_cast<int>(std::ceil(x1)));
  platform::graphics::Image& image = b.Image();
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = image.Bits() + static_cast<std::ptrdiff_t>(y) * image.Stride();
    const double py = y + 0.5;
    for (int x = left; x < right; ++x) {
      const double px = x + 0.5;
      const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
      const double outside = std::hypot(px - cx, py - cy) - r;  // < 0 inside
      const double cover = std::clamp(0.5 - outside, 0.0, 1.0);
      if (cover > 0) Blend(row + 4 * x, c, cover);
    }
  }
}

}  // namespace

void DrawEntryMarks(const imaging::TBitmap32& Plain, const TEntryMarks& Marks, double DevicePerLogical,
                    imaging::TBitmap32& Out) {
  const bool badge = !Marks.Count.empty(), bar = Marks.Progress.has_value();
  const double density = Plain.Density();
  const int side = std::max(Plain.Width(), Plain.Height());
  if ((!badge && !bar) || side == 0) {
    imaging::CloneBitmap32(Plain, Out);
    Out.SetDensity(density);
    Out.Changed();  // the buttons that show it draw it again
    return;
  }
  // A picture of fewer pixels than the screen shows is scaled up once, here.
  const double target = std::max(density, std::min(DevicePerLogical, 16.0));
  if (target > density * 1.01) {
    imaging::TBitmap32 fresh;
    const double k = target / density;
    imaging::StretchBitmap32(Plain, fresh, std::max(1, static_cast<int>(std::lround(Plain.Width() * k))),
                             std::max(1, static_cast<int>(std::lround(Plain.Height() * k))),
                             imaging::isInterpolationModeHighQualityBicubic);
    imaging::CloneBitmap32(fresh, Out);
    Out.SetDensity(density * Out.Width() / std::max(1, Plain.Width()));
  } else {
    imaging::CloneBitmap32(Plain, Out);
    Out.SetDensity(density);
  }
  const double w = Out.Width(), h = Out.Height(), s = std::max(w, h);
  if (bar) {
    const double inset = s * kBarInset, height = s * kBarHeight;
    const double x0 = inset, x1 = w - inset, y1 = h - inset, y0 = y1 - height;
    FillPill(Out, x0, y0, x1, y1, kBarTrack);
    const double pad = std::max(1.0, height * 0.18);
    const double inner = (x1 - x0 - 2 * pad) * *Marks.Progress;
    // Even a little progress shows as a dot of the bar's height.
    if (*Marks.Progress > 0) FillPill(Out, x0 + pad, y0 + pad, x0 + pad + std::max(inner, height - 2 * pad), y1 - pad, kBarFill);
  }
  if (badge) {
    const double height = s * kBadgeHeight, text = height * kTextHeight;
    const double width = std::max(height, Marks.Count.size() * text * kDigitWidth + height * 0.5);
    const double x1 = w, x0 = std::max(0.0, x1 - width), y0 = 0, y1 = height;
    const double rim = std::max(1.0, height * 0.06);
    FillPill(Out, x0, y0, x1, y1, kBadgeRim);
    FillPill(Out, x0 + rim, y0 + rim, x1 - rim, y1 - rim, kBadgeBody);
    platform::TFont font;
    font.SetName("DejaVu Sans");
    font.SetHeight(-std::max(1, static_cast<int>(std::lround(text))));
    font.SetStyle(platform::FontStyleBit(platform::fsBold));
    font.SetColor(0xFFFFFF);
    const platform::TRect box{static_cast<int>(std::floor(x0)), 0, static_cast<int>(std::ceil(x1)),
                              static_cast<int>(std::lround(y1))};
    imaging::DrawString(Out, Marks.Count, font, imaging::taCenter, imaging::tlCenter, imaging::trHintAntiAliasGridFit, box, 255);
  }
  Out.Changed();
}

}  // namespace app
