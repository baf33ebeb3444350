/*
 * Draws test pictures pixel by pixel from formulas, so the same arguments give the same pixels,
 * and converts pixels between straight and premultiplied alpha. Shapes are evaluated at pixel
 * centres (the + 0.5) and stored as 32-bit words with alpha in the top byte. MakeIcon and
 * MakeBleedCheck put magenta under zero alpha; BleedTint then tells how much of it a scaler let
 * into the visible pixels.
 */
#include "bench_pictures.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

// Callers may pass values out of range: MakePanel's 160 + x goes past 255 from x = 96 on and is
// held there.
std::uint32_t Pack(int b, int g, int r, int a) {
  auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(b) | (c(g) << 8) | (c(r) << 16) | (c(a) << 24);
}

// Rises from 0 at edge0 to 1 at edge1, flat at both ends. The edges must differ, as their distance
// is the divisor.
double Smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

Picture MakeIcon(int w, int h, unsigned seed) {
  Picture p(w, h);
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.40;
  // Seeds that differ by a multiple of 7 give the same picture.
  const double hue = (seed % 7) / 7.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double px = x + 0.5 - cx, py = y + 0.5 - cy;
      // Rounded square: superellipse distance.
      const double d = std::pow(std::pow(std::abs(px) / r, 4) + std::pow(std::abs(py) / r, 4), 0.25);
      // Solid up to d = 0.97, gone at 1 + 1.5 / r, which along an axis is 1.5 pixels outside the
      // radius.
      const double body = 1.0 - Smooth(0.97, 1.0 + 1.5 / r, d);
      const double shadowD = std::pow(std::pow(std::abs(px - r * 0.06) / r, 4) + std::pow(std::abs(py - r * 0.1) / r, 4), 0.25);
      const double shadow = 0.45 * (1.0 - Smooth(0.9, 1.15, shadowD));
      // The body lies over the shadow, which adds only where the body lets it through: body 0.5
      // and shadow 0.4 give 0.7.
      const double a = body + shadow * (1 - body);
      const double shade = 0.55 + 0.45 * (1 - (py + r) / (2 * r));
      const int b = int(255 * shade * (0.3 + 0.7 * std::fabs(std::sin(6.28 * hue + px / r))));
      const int g = int(255 * shade * (0.3 + 0.7 * std::fabs(std::cos(6.28 * hue + py / r))));
      const int rr = int(255 * shade * (0.5 + 0.5 * hue));
      const int ai = int(a * 255 + 0.5);
      // Colour under the shadow is black; under nothing, a loud hidden magenta.
      if (ai == 0)
        p.px[static_cast<std::size_t>(y) * w + x] = 0x00FF00FFu;
      else if (body < 0.01)
        p.px[static_cast<std::size_t>(y) * w + x] = Pack(0, 0, 0, ai);
      else
        p.px[static_cast<std::size_t>(y) * w + x] = Pack(b, g, rr, ai);
    }
  }
  return p;
}

Picture MakePanel(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double edge = std::min({x + 0.5, w - x - 0.5, y + 0.5, h - y - 0.5});
      // From the edge inwards alpha runs 63, 191, 230, 230, then 170 for the rest.
      const int a = edge < 2 ? int(255 * edge / 2) : (edge < 4 ? 230 : 170);
      p.px[static_cast<std::size_t>(y) * w + x] = Pack(200 - y / 8, 180, 160 + x, a);
    }
  }
  return p;
}

Picture MakeBubble(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double edge = std::min({x + 0.5, w - x - 0.5, y + 0.5, h - y - 0.5});
      // The outer three pixels get alpha 18, 127 and 236; further in it is 255.
      const int a = int(255 * Smooth(0.0, 3.0, edge));
      p.px[static_cast<std::size_t>(y) * w + x] = a ? Pack(250, 250, 235, a) : 0x00FF00FFu;
    }
  }
  return p;
}

Picture MakeBleedCheck(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.px[static_cast<std::size_t>(y) * w + x] = x < w / 2 ? 0x00FF00FFu : 0xFFFFFFFFu;
  return p;
}

void Premultiply(const std::uint32_t* src, std::uint32_t* dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t s = src[i], a = s >> 24;
    // Division by 255 with rounding, in integers: c = 200 at a = 128 gives 100, and a = 255 leaves
    // c unchanged.
    auto m = [a](std::uint32_t c) { return ((c * a + 0x80) * 0x101) >> 16; };
    dst[i] = (a << 24) | (m((s >> 16) & 0xFF) << 16) | (m((s >> 8) & 0xFF) << 8) | m(s & 0xFF);
  }
}

void Unpremultiply(const std::uint32_t* src, std::uint32_t* dst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t s = src[i], a = s >> 24;
    // Zero alpha gives factor 0, so such a pixel comes out black instead of dividing by zero.
    const float f = a ? 255.0f / static_cast<float>(a) : 0.0f;
    // A colour larger than its alpha would overflow its byte: 200 at alpha 100 comes to 510 and is
    // capped at 255.
    auto u = [f](std::uint32_t c) { return std::min<std::uint32_t>(255, static_cast<std::uint32_t>(c * f + 0.5f)); };
    dst[i] = (a << 24) | (u((s >> 16) & 0xFF) << 16) | (u((s >> 8) & 0xFF) << 8) | u(s & 0xFF);
  }
}

// Expects straight alpha: premultiplied white at alpha 128 would count as a tint of 127. A picture
// without visible pixels gives 0.
int BleedTint(const Picture& scaled) {
  int worst = 0;
  for (std::uint32_t p : scaled.px) {
    if ((p >> 24) == 0) continue;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, 255 - int((p >> (8 * c)) & 0xFF));
  }
  return worst;
}

}  // namespace bench
