// Scaled drawing against a double-precision model of each filter, written from the filter
// definitions: straight pixels are premultiplied, weighted by the separable kernel sampled
// at source pixel centres (edge pixels standing in for the ones outside the source
// rectangle), normalised, made straight again and composed in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/blend.h"
#include "platform/graphics/pixel_kernels.h"
#include "tests/platform/pixel_test_support.h"

namespace pg = platform::graphics;

namespace {

using pixel_test::Channel;
using pixel_test::ForEachKernelSet;

using Pixels = std::vector<std::uint32_t>;

struct Picture {
  int width = 0;
  int height = 0;
  Pixels px;
  Picture(int w, int h, std::uint32_t fill = 0) : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}
  std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
  pg::PixelView view() { return {reinterpret_cast<std::uint8_t*>(px.data()), width, height, width * 4}; }
  pg::ConstPixelView cview() const {
    return {reinterpret_cast<const std::uint8_t*>(px.data()), width, height, width * 4};
  }
};

// Random straight pixels: a third transparent with loud hidden colours, a third opaque,
// the rest partly transparent.
Picture RandomPicture(int w, int h, unsigned seed) {
  Picture p(w, h);
  std::mt19937 rng(seed);
  for (auto& v : p.px) {
    const std::uint32_t rgb = rng() & 0xFFFFFF;
    const unsigned kind = rng() % 3;
    const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
    v = (a << 24) | rgb;
  }
  return p;
}

enum class Kernel { Box, Tent, CatmullRom };

struct FilterModel {
  Kernel kernel;
  bool widenWhenShrinking;
};

// What each mode is expected to draw with.
FilterModel ModelFor(pg::InterpolationMode mode) {
  switch (static_cast<int>(mode)) {
    case 5: return {Kernel::Box, false};
    case 4: return {Kernel::CatmullRom, false};
    case 6: return {Kernel::Tent, true};
    case 2:
    case 7: return {Kernel::CatmullRom, true};
    default: return {Kernel::Tent, false};  // Invalid, Default, LowQuality, Bilinear, unknown
  }
}

double KernelAt(Kernel k, double x) {
  const double ax = std::abs(x);
  switch (k) {
    case Kernel::Tent: return std::max(0.0, 1.0 - ax);
    case Kernel::CatmullRom: {
      // Keys' cubic convolution kernel with a = -1/2.
      const double a = -0.5;
      if (ax < 1) return (a + 2) * ax * ax * ax - (a + 3) * ax * ax + 1;
      if (ax < 2) return a * ax * ax * ax - 5 * a * ax * ax + 8 * a * ax - 4 * a;
      return 0;
    }
    case Kernel::Box: return 0;  // handled by index
  }
  return 0;
}

// (source index, weight) pairs of destination pixel i; indices already clamped.
std::vector<std::pair<int, double>> AxisTaps(FilterModel m, int srcLen, int dstLen, int i) {
  const double s = double(srcLen) / dstLen;
  const double centre = (i + 0.5) * s;
  if (m.kernel == Kernel::Box) {
    const int j = std::min(srcLen - 1, int(std::floor(centre)));
    return {{j, 1.0}};
  }
  const double f = (m.widenWhenShrinking && s > 1) ? s : 1.0;
  const double support = (m.kernel == Kernel::Tent ? 1.0 : 2.0) * f;
  std::vector<std::pair<int, double>> taps;
  double sum = 0;
  for (int j = int(std::floor(centre - support)) - 2; j <= int(std::ceil(centre + support)) + 2; ++j) {
    const double w = KernelAt(m.kernel, (j + 0.5 - centre) / f);
    if (w == 0) continue;
    taps.push_back({std::clamp(j, 0, srcLen - 1), w});
    sum += w;
  }
  for (auto& t : taps) t.second /= sum;
  return taps;
}

struct RefPixel {
  double c[3];  // straight, 0..255
  double a;     // 0..255
};

// The premultiplied-space filter result, clamped to the valid range, as straight values.
RefPixel Filtered(const Picture& src, FilterModel m, int dw, int dh, int x, int y, double constAlpha) {
  const auto tx = AxisTaps(m, src.width, dw, x);
  const auto ty = AxisTaps(m, src.height, dh, y);
  double p[4] = {0, 0, 0, 0};
  for (const auto& [sy, wy] : ty) {
    for (const auto& [sx, wx] : tx) {
      const std::uint32_t v = src.at(sx, sy);
      const double a = Channel(v, 3) / 255.0;
      for (int c = 0; c < 3; ++c) p[c] += wx * wy * Channel(v, c) * a;
      p[3] += wx * wy * Channel(v, 3);
    }
  }
  RefPixel r;
  r.a = std::clamp(p[3] * constAlpha, 0.0, 255.0);
  for (int c = 0; c < 3; ++c) {
    const double pc = std::clamp(p[c] * constAlpha, 0.0, r.a);
    r.c[c] = r.a > 0 ? pc * 255.0 / r.a : 0.0;
  }
  return r;
}

// Porter-Duff source-over on straight values.
RefPixel Over(RefPixel s, std::uint32_t d) {
  const double as = s.a / 255.0;
  const double ad = Channel(d, 3) / 255.0;
  RefPixel o;
  const double ao = as + ad * (1 - as);
  o.a = ao * 255.0;
  for (int c = 0; c < 3; ++c)
    o.c[c] = ao > 0 ? (s.c[c] * as + Channel(d, c) * ad * (1 - as)) / ao : 0.0;
  return o;
}

struct ModeCase {
  const char* name;
  int mode;
  int sw, sh, dw, dh;
  pg::CompositingMode compositing;
  int alpha;
  int maxError;  // per channel, in units of 1/255
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
  return os << c.name << " " << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh;
}

class ResampleAgainstModel : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ResampleAgainstModel, MatchesDoublePrecisionModel) {
  ForEachKernelSet([&] {
    const ModeCase& tc = GetParam();
    const Picture src = RandomPicture(tc.sw, tc.sh, 1000u + tc.sw * 31u + tc.dh);
    Picture dst = tc.compositing == pg::CompositingMode::SourceOver ? RandomPicture(tc.dw, tc.dh, 77u)
                                                                    : Picture(tc.dw, tc.dh, 0x5A3C2D1Eu);
    const Picture before = dst;
    const auto mode = static_cast<pg::InterpolationMode>(tc.mode);
    ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, tc.sw, tc.sh}, dst.view(), {0, 0, tc.dw, tc.dh}, mode,
                             tc.compositing, static_cast<std::uint8_t>(tc.alpha)),
              pg::DrawStatus::Ok);

    const FilterModel model = ModelFor(mode);
    int worst = 0;
    int failures = 0;
    for (int y = 0; y < tc.dh; ++y) {
      for (int x = 0; x < tc.dw; ++x) {
        RefPixel r = Filtered(src, model, tc.dw, tc.dh, x, y, tc.alpha / 255.0);
        if (model.kernel == Kernel::Box) {
          // Nearest keeps the source's own straight colour; a copy keeps even a hidden one.
          const auto tx = AxisTaps(model, tc.sw, tc.dw, x);
          const auto ty = AxisTaps(model, tc.sh, tc.dh, y);
          const std::uint32_t v = src.at(tx[0].first, ty[0].first);
          if (tc.compositing == pg::CompositingMode::SourceCopy && tc.alpha == 255) {
            if (dst.at(x, y) != v) {
              ADD_FAILURE() << tc << " at (" << x << "," << y << ")";
              worst = 255;
            }
            continue;
          }
          for (int c = 0; c < 3; ++c) r.c[c] = Channel(v, c);
          r.a = Channel(v, 3) * tc.alpha / 255.0;
        }
        if (tc.compositing == pg::CompositingMode::SourceOver) r = Over(r, before.at(x, y));
        const std::uint32_t got = dst.at(x, y);
        const long expectA = std::lround(r.a);
        int err = std::abs(Channel(got, 3) - int(expectA));
        // Colour behind a rounded-away alpha is transparent black; near the rounding edge
        // (alpha within 0.02 of 0.5) either answer is right.
        const bool edge = std::abs(r.a - 0.5) < 0.02;
        if (expectA == 0 && !edge) {
          err = std::max(err, int(got & 0xFFFFFF) != 0 ? 255 : 0);
        } else if (!edge) {
          for (int c = 0; c < 3; ++c) err = std::max(err, int(std::abs(Channel(got, c) - r.c[c]) + 0.5 - 1e-9));
        }
        worst = std::max(worst, err);
        if (err > tc.maxError && ++failures <= 5) {
          ADD_FAILURE() << tc << " at (" << x << "," << y << "): got "
                        << [&] {
                             char b[96];
                             std::snprintf(b, sizeof b, "%08X, expected A %.3f B %.3f G %.3f R %.3f", got, r.a,
                                           r.c[0], r.c[1], r.c[2]);
                             return std::string(b);
                           }();
        }
      }
    }
    EXPECT_LE(worst, tc.maxError) << tc;
  });
}

constexpr auto kOver = pg::CompositingMode::SourceOver;
constexpr auto kCopy = pg::CompositingMode::SourceCopy;

// Modes: -1 Invalid, 0 Default, 1 LowQuality, 2 HighQuality, 3 Bilinear, 4 Bicubic,
// 5 NearestNeighbor, 6 HighQualityBilinear, 7 HighQualityBicubic, 42 unknown.
const ModeCase kModeCases[] = {
    {"Nearest_shrink", 5, 37, 29, 12, 9, kCopy, 255, 0},
    {"Nearest_enlarge", 5, 5, 7, 16, 19, kOver, 255, 0},
    {"Nearest_alpha", 5, 13, 13, 5, 8, kOver, 220, 1},
    {"Nearest_1px", 5, 1, 1, 3, 4, kCopy, 255, 0},
    // Wide rows: runs of eight destination pixels within 16 source pixels.
    {"Nearest_wide_enlarge", 5, 40, 6, 57, 9, kOver, 255, 0},
    {"Nearest_wide_shrink", 5, 50, 9, 27, 5, kOver, 255, 0},
    {"Bilinear_shrink", 3, 40, 33, 17, 14, kCopy, 255, 1},
    {"Bilinear_enlarge", 3, 6, 5, 19, 17, kCopy, 255, 1},
    {"Bilinear_mixed", 3, 9, 4, 4, 11, kOver, 255, 1},
    {"Bilinear_alpha", 3, 13, 13, 20, 7, kOver, 220, 1},
    {"Bilinear_1px_src", 3, 1, 1, 4, 3, kCopy, 255, 1},
    {"Bilinear_1px_dst", 3, 7, 7, 1, 1, kCopy, 255, 1},
    {"Bicubic_shrink", 4, 40, 33, 17, 14, kCopy, 255, 1},
    {"Bicubic_enlarge", 4, 6, 5, 19, 17, kOver, 255, 1},
    {"Bicubic_row", 4, 13, 1, 4, 3, kCopy, 255, 1},
    {"Bicubic_alpha", 4, 10, 10, 23, 6, kOver, 128, 1},
    {"HQBilinear_shrink", 6, 40, 33, 17, 14, kCopy, 255, 1},
    {"HQBilinear_shrink_big", 6, 96, 61, 7, 5, kOver, 255, 1},
    {"HQBilinear_enlarge", 6, 6, 5, 19, 17, kCopy, 255, 1},
    {"HQBilinear_1px_dst", 6, 9, 6, 1, 1, kCopy, 255, 1},
    {"HQBicubic_shrink", 7, 40, 33, 17, 14, kCopy, 255, 1},
    {"HQBicubic_shrink_big", 7, 96, 61, 7, 5, kOver, 220, 1},
    {"HQBicubic_enlarge", 7, 6, 5, 19, 17, kOver, 255, 1},
    {"HQBicubic_mixed", 7, 31, 3, 8, 10, kCopy, 255, 1},
    {"HighQuality_shrink", 2, 40, 33, 17, 14, kCopy, 255, 1},
    {"Default_shrink", 0, 40, 33, 17, 14, kCopy, 255, 1},
    {"LowQuality_enlarge", 1, 6, 5, 19, 17, kOver, 255, 1},
    {"Invalid_shrink", -1, 40, 33, 17, 14, kCopy, 255, 1},
    {"Unknown_enlarge", 42, 6, 5, 19, 17, kCopy, 255, 1},
};

INSTANTIATE_TEST_SUITE_P(Modes, ResampleAgainstModel, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

const int kAllModes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7};

// A transparent pixel with a loud hidden colour beside opaque white: no filter may tint the
// edge, and every result is straight (partly covered pixels stay white).
TEST(ResampleStraightAlpha, HiddenColourNeverBleeds) {
  ForEachKernelSet([&] {
    Picture src(4, 4, 0xFFFFFFFFu);
    for (int y = 0; y < 4; ++y) {
      src.at(0, y) = 0x00FF00FFu;  // transparent magenta-green
      src.at(1, y) = 0x0000FF00u;
    }
    for (int mode : kAllModes) {
      for (auto size : {std::pair{3, 3}, std::pair{7, 5}, std::pair{13, 2}}) {
        Picture dst(size.first, size.second);
        ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, 4, 4}, dst.view(), {0, 0, size.first, size.second},
                                 static_cast<pg::InterpolationMode>(mode), kOver),
                  pg::DrawStatus::Ok);
        bool sawPartial = false;
        for (std::uint32_t p : dst.px) {
          const int a = Channel(p, 3);
          if (a == 0) {
            EXPECT_EQ(p, 0u) << "mode " << mode;
            continue;
          }
          sawPartial |= a < 255;
          char buf[64];
          std::snprintf(buf, sizeof buf, "mode %d size %dx%d pixel %08X", mode, size.first, size.second, p);
          EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << buf;
        }
        if (mode != 5) {
          EXPECT_TRUE(sawPartial) << "mode " << mode << " left no soft edge";
        }
      }
    }
  });
}

// A picture symmetric about both axes stays symmetric, whatever the mode and size.
TEST(ResampleGeometry, SymmetricPictureStaysSymmetric) {
  ForEachKernelSet([&] {
    // A thin bright cross and a soft ring on transparent: any shift of the centre shows.
    const int n = 21;
    Picture src(n, n, 0);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const int dx = std::abs(x - n / 2), dy = std::abs(y - n / 2);
        if (dx == 0 || dy == 0) src.at(x, y) = 0xFFFFE080u;
        else if (dx + dy == 7) src.at(x, y) = 0x8020A0FFu;
      }
    }
    for (int mode : kAllModes) {
      for (auto size : {std::pair{8, 8}, std::pair{9, 13}, std::pair{30, 31}, std::pair{5, 44}}) {
        const int w = size.first, h = size.second;
        Picture dst(w, h);
        ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, n, n}, dst.view(), {0, 0, w, h},
                                 static_cast<pg::InterpolationMode>(mode), kCopy),
                  pg::DrawStatus::Ok);
        int worst = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
              worst = std::max(worst, std::abs(Channel(dst.at(x, y), c) - Channel(dst.at(w - 1 - x, y), c)));
              worst = std::max(worst, std::abs(Channel(dst.at(x, y), c) - Channel(dst.at(x, h - 1 - y), c)));
            }
        EXPECT_LE(worst, 1) << "mode " << mode << " " << w << "x" << h;
      }
    }
  });
}

// A constant picture stays exactly constant in every mode, also at its borders.
TEST(ResampleGeometry, ConstantPictureStaysConstant) {
  ForEachKernelSet([&] {
    for (std::uint32_t value : {0xFFFFFFFFu, 0x80C04020u, 0x01FF0000u, 0xFE123456u}) {
      Picture src(11, 7, value);
      for (int mode : kAllModes) {
        for (auto size : {std::pair{4, 3}, std::pair{25, 19}, std::pair{1, 1}}) {
          Picture dst(size.first, size.second);
          ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, 11, 7}, dst.view(), {0, 0, size.first, size.second},
                                   static_cast<pg::InterpolationMode>(mode), kCopy),
                    pg::DrawStatus::Ok);
          // A partly transparent constant survives premultiplication only to within rounding
          // of its colour; alpha is exact.
          for (std::uint32_t p : dst.px) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "mode %d: %08X -> %08X", mode, value, p);
            EXPECT_EQ(Channel(p, 3), Channel(value, 3)) << buf;
            for (int c = 0; c < 3; ++c) {
              // Straight -> premultiplied -> straight in floats loses nothing for these.
              EXPECT_EQ(Channel(p, c), Channel(value, c)) << buf;
            }
          }
        }
      }
    }
  });
}

// A destination rectangle reaching past every edge draws exactly the visible part of the
// unclipped picture, and nothing outside the destination view.
TEST(ResampleClipping, ClippedDrawMatchesModelAndStaysInside) {
  ForEachKernelSet([&] {
    const Picture src = RandomPicture(15, 12, 5);
    for (int mode : {3, 5, 7}) {
      // The destination view sits inside a guarded buffer: its stride covers a border of
      // guard pixels on the right, and guard rows follow.
      const int w = 10, h = 9, stride = w + 3;
      std::vector<std::uint32_t> buf(static_cast<std::size_t>(stride) * (h + 2), 0xDEADBEEFu);
      for (int y = 0; y < h; ++y) std::fill_n(buf.begin() + y * stride, w, 0u);
      pg::PixelView dest{reinterpret_cast<std::uint8_t*>(buf.data()), w, h, stride * 4};
      const pg::PixelRect dr{-4, -3, 19, 16};
      ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, 15, 12}, dest, dr, static_cast<pg::InterpolationMode>(mode), kCopy),
                pg::DrawStatus::Ok);
      const FilterModel model = ModelFor(static_cast<pg::InterpolationMode>(mode));
      for (int y = 0; y < h + 2; ++y) {
        for (int x = 0; x < stride; ++x) {
          const std::uint32_t got = buf[static_cast<std::size_t>(y) * stride + x];
          if (x >= w || y >= h) {
            ASSERT_EQ(got, 0xDEADBEEFu) << "guard at " << x << "," << y << " mode " << mode;
            continue;
          }
          RefPixel r = Filtered(src, model, dr.width, dr.height, x - dr.x, y - dr.y, 1.0);
          if (model.kernel == Kernel::Box) {
            const auto tx = AxisTaps(model, 15, dr.width, x - dr.x);
            const auto ty = AxisTaps(model, 12, dr.height, y - dr.y);
            EXPECT_EQ(got, src.at(tx[0].first, ty[0].first));
            continue;
          }
          EXPECT_NEAR(Channel(got, 3), r.a, 1.0) << x << "," << y << " mode " << mode;
          if (std::lround(r.a) > 0) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(Channel(got, c), r.c[c], 1.0) << x << "," << y << " mode " << mode;
          }
        }
      }
    }
  });
}

// A part of the source: the filter clamps at the part's border, so pixels beyond it never
// leak in.
TEST(ResampleClipping, SourcePartIgnoresPixelsAroundIt) {
  ForEachKernelSet([&] {
    Picture src(12, 12, 0xFF0000FFu);  // opaque blue around
    for (int y = 3; y < 8; ++y)
      for (int x = 4; x < 9; ++x) src.at(x, y) = 0xFF00FF00u;  // opaque green part
    for (int mode : kAllModes) {
      Picture dst(13, 11);
      ASSERT_EQ(pg::DrawPixels(src.cview(), {4, 3, 5, 5}, dst.view(), {0, 0, 13, 11},
                               static_cast<pg::InterpolationMode>(mode), kCopy),
                pg::DrawStatus::Ok);
      for (std::uint32_t p : dst.px) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "mode %d: %08X", mode, p);
        ASSERT_EQ(p, 0xFF00FF00u) << buf;
      }
    }
  });
}

}  // namespace

namespace {

// A destination rectangle far larger than any picture: only its visible part is computed,
// and a constant source still gives a constant result there.
TEST(ResampleClipping, HugeDestinationRectangleDrawsItsVisiblePart) {
  ForEachKernelSet([&] {
    Picture src(4, 3, 0xFF00FF00u);
    for (int mode : kAllModes) {
      Picture dst(9, 7, 0x12345678u);
      ASSERT_EQ(pg::DrawPixels(src.cview(), {0, 0, 4, 3}, dst.view(), {-1000000000, -5, 2000000000, 2000000000},
                               static_cast<pg::InterpolationMode>(mode), kCopy),
                pg::DrawStatus::Ok);
      for (std::uint32_t p : dst.px) ASSERT_EQ(p, 0xFF00FF00u) << "mode " << mode;
    }
  });
}

}  // namespace
