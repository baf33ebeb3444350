// Scaling rows: StretchBitmap32 for every interpolation mode against pixman, stb_image_resize
// and QImage::scaled, each with its nearest matching filter. Baselines that work on
// premultiplied pixels pay for the conversions from and back to straight alpha.
#include <QImage>
#include <pixman.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <cstring>
#include <functional>
#include <memory>

#include "bench_pictures.h"
#include "bench_table.h"
#include "ours.h"
#include "scale_baselines.h"

namespace bench {

namespace {

// Produces the scaled picture; copies it into `out` only when `out` is not null (the timed
// runs keep each library's own result object).
using ScaleFn = std::function<void(const Picture& source, int width, int height, Picture* out)>;

// The defaults describe nearest sampling on straight pixels. Filters that mix neighbours need
// premultiplied input, or the hidden colours of transparent pixels would leak into the result;
// nearest only copies single pixels and can go without.
struct PixmanFilter {
  pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
  bool premultiplied = false;
  // Separable convolution: kernels and whether the sampling widens when shrinking.
  pixman_kernel_t reconstruct = PIXMAN_KERNEL_IMPULSE;
  pixman_kernel_t sample = PIXMAN_KERNEL_IMPULSE;
  bool widen = false;
};

// The closure's cache is shared by all its copies, such as the one Measure stores. It holds a
// single size: a call with another one replaces the parameters, so a timed run computes them at
// most in its first iteration.
ScaleFn Pixman(PixmanFilter f) {
  // The convolution parameters depend only on the sizes: made once per size outside the
  // timed loop, as a user would cache them.
  struct Params {
    int n = 0;
    std::shared_ptr<pixman_fixed_t> values;
    int sw = 0, sh = 0, dw = 0, dh = 0;
  };
  auto cache = std::make_shared<Params>();
  return [f, cache](const Picture& src, int dw, int dh, Picture* out) {
    const std::size_t n = src.px.size();
    std::vector<std::uint32_t> pm;
    // pm stays in scope until the image is released, since pixman reads these bits in place.
    const std::uint32_t* bits = src.px.data();
    if (f.premultiplied) {
      pm.resize(n);
      Premultiply(src.px.data(), pm.data(), n);
      bits = pm.data();
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width, src.height,
                                                 const_cast<std::uint32_t*>(bits), src.stride());
    Picture dest(dw, dh);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, dest.px.data(), dest.stride());
    pixman_transform_t t;
    // pixman's transform maps destination to source, so the factor is source over destination: 256
    // / 125 = 2.048 source pixels are stepped over for each output pixel.
    const double sx = double(src.width) / dw, sy = double(src.height) / dh;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(s, &t);
    // Samples beyond the border repeat the edge pixel; by default they would be transparent and
    // fade the rim.
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    if (f.filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION) {
      if (cache->sw != src.width || cache->sh != src.height || cache->dw != dw || cache->dh != dh) {
        // Only shrinking widens the kernel: 256 to 125 gives a width of 2.048, while 100 to 125
        // gives a factor of 0.8 and the width stays at 1.
        const double wx = f.widen && sx > 1 ? sx : 1.0, wy = f.widen && sy > 1 ? sy : 1.0;
        // The last two arguments are subsample bits: 4 gives 2^4 = 16 kernel phases per axis.
        pixman_fixed_t* v = pixman_filter_create_separable_convolution(
            &cache->n, pixman_double_to_fixed(wx), pixman_double_to_fixed(wy), f.reconstruct, f.reconstruct,
            f.sample, f.sample, 4, 4);
        // pixman allocates the array with malloc, so it is released with free and not delete.
        cache->values.reset(v, [](pixman_fixed_t* p) { free(p); });
        cache->sw = src.width, cache->sh = src.height, cache->dw = dw, cache->dh = dh;
      }
      pixman_image_set_filter(s, f.filter, cache->values.get(), cache->n);
    } else {
      pixman_image_set_filter(s, f.filter, nullptr, 0);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(s);
    pixman_image_unref(d);
    // Runs in place, and only after the composite has finished writing; the result of a filter
    // without the premultiplied flag is straight already.
    if (f.premultiplied) Unpremultiply(dest.px.data(), dest.px.data(), dest.px.size());
    if (out) *out = std::move(dest);
  };
}

ScaleFn Stb(stbir_filter filter) {
  return [filter](const Picture& src, int dw, int dh, Picture* out) {
    Picture dest(dw, dh);
    // Alpha channel 3 (bytes B, G, R, A) without the premultiplied flag: stb weights the
    // colours by alpha itself and returns straight pixels.
    stbir_resize_uint8_generic(src.bytes(), src.width, src.height, src.stride(), dest.bytes(), dw, dh,
                               dest.stride(), 4, 3, 0, STBIR_EDGE_CLAMP, filter, STBIR_COLORSPACE_LINEAR,
                               nullptr);
    if (out) *out = std::move(dest);
  };
}

// The function can share its name with the namespace, because lookup of a name before :: ignores
// functions.
ScaleFn Qt(Qt::TransformationMode mode) {
  return [mode](const Picture& src, int dw, int dh, Picture* out) {
    const QImage in(src.bytes(), src.width, src.height, src.stride(), QImage::Format_ARGB32);
    QImage scaled = in.scaled(dw, dh, Qt::IgnoreAspectRatio, mode);
    // Smooth scaling answers premultiplied pixels; the caller needs straight ones.
    if (scaled.format() != QImage::Format_ARGB32) scaled.convertTo(QImage::Format_ARGB32);
    if (out) {
      *out = Picture(dw, dh);
      for (int y = 0; y < dh; ++y) std::memcpy(out->px.data() + y * dw, scaled.constScanLine(y), dw * 4);
    }
    // In timed runs out is null and nothing else uses the image, so this keeps the scaling from
    // being optimised away.
    benchmark::DoNotOptimize(scaled.constBits());
  };
}

struct Baseline {
  const char* label;
  ScaleFn fn;
};

enum class FilterClass { Nearest, Bilinear, Bicubic, AreaBilinear, AreaBicubic };

// Each call builds new closures, so the pixman ones returned for different modes do not share
// cached parameters. The braces fill PixmanFilter by position: filter, premultiplied, reconstruct,
// sample, widen.
std::vector<Baseline> BaselinesFor(FilterClass c) {
  const ScaleFn qtSmooth = Qt(Qt::SmoothTransformation);
  switch (c) {
    case FilterClass::Nearest:
      return {{"pixman nearest", Pixman({PIXMAN_FILTER_NEAREST, false})},
              {"QImage fast", Qt(Qt::FastTransformation)}};
    case FilterClass::Bilinear:
      return {{"pixman bilinear", Pixman({PIXMAN_FILTER_BILINEAR, true})},
              {"stb triangle", Stb(STBIR_FILTER_TRIANGLE)},
              {"QImage smooth", qtSmooth}};
    case FilterClass::Bicubic:
      return {{"pixman cubic", Pixman({PIXMAN_FILTER_SEPARABLE_CONVOLUTION, true, PIXMAN_KERNEL_CUBIC,
                                       PIXMAN_KERNEL_IMPULSE, false})},
              {"stb catmull-rom", Stb(STBIR_FILTER_CATMULLROM)},
              {"stb mitchell", Stb(STBIR_FILTER_MITCHELL)},
              {"QImage smooth", qtSmooth}};
    case FilterClass::AreaBilinear:
      return {{"pixman linear*box", Pixman({PIXMAN_FILTER_SEPARABLE_CONVOLUTION, true, PIXMAN_KERNEL_LINEAR,
                                            PIXMAN_KERNEL_BOX, true})},
              {"stb triangle", Stb(STBIR_FILTER_TRIANGLE)},
              {"QImage smooth", qtSmooth}};
    case FilterClass::AreaBicubic:
      return {{"pixman cubic*box", Pixman({PIXMAN_FILTER_SEPARABLE_CONVOLUTION, true, PIXMAN_KERNEL_CUBIC,
                                           PIXMAN_KERNEL_BOX, true})},
              {"stb catmull-rom", Stb(STBIR_FILTER_CATMULLROM)},
              {"stb mitchell", Stb(STBIR_FILTER_MITCHELL)},
              {"QImage smooth", qtSmooth}};
  }
  // Reached only by a value outside the enumeration; the caller then gets no baselines.
  return {};
}

const char* ClassName(FilterClass c) {
  switch (c) {
    case FilterClass::Nearest: return "nearest";
    case FilterClass::Bilinear: return "bilinear";
    case FilterClass::Bicubic: return "bicubic";
    case FilterClass::AreaBilinear: return "area-bilinear";
    case FilterClass::AreaBicubic: return "area-bicubic";
  }
  return "";
}

// value goes to OursScaler::Scale; filter picks the baselines and becomes part of their keys.
struct ModeInfo {
  int value;
  const char* name;
  FilterClass filter;
};

// Each mode with the filter it draws with, so the baselines match it.
const ModeInfo kModes[] = {
    {-1, "Invalid", FilterClass::Bilinear},
    {0, "Default", FilterClass::Bilinear},
    {1, "LowQuality", FilterClass::Bilinear},
    {2, "HighQuality", FilterClass::AreaBicubic},
    {3, "Bilinear", FilterClass::Bilinear},
    {4, "Bicubic", FilterClass::Bicubic},
    {5, "NearestNeighbor", FilterClass::Nearest},
    {6, "HighQualityBilinear", FilterClass::AreaBilinear},
    {7, "HighQualityBicubic", FilterClass::AreaBicubic},
};

struct SizeCase {
  int sw, sh, dw, dh;
};
// Shrinking to 0.49 and 0.75 of the size, then enlarging to 1.25, so the area filters run both
// with and without widening.
const SizeCase kSizes[] = {{256, 256, 125, 125}, {128, 128, 96, 96}, {100, 100, 125, 125}};

std::string SizeName(const SizeCase& s) {
  return std::to_string(s.sw) + "x" + std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" + std::to_string(s.dh);
}

// How far a scaler tints the soft edge of opaque white next to hidden magenta.
int Tint(const ScaleFn& fn) {
  const Picture check = MakeBleedCheck(16, 16);
  int worst = 0;
  // The sizes cover shrinking, enlarging, and a mix in which 16 becomes 7 across but 30 down.
  for (auto [w, h] : {std::pair{11, 11}, std::pair{23, 23}, std::pair{7, 30}}) {
    Picture out;
    fn(check, w, h, &out);
    worst = std::max(worst, BleedTint(out));
  }
  return worst;
}

// Largest channel distance of two results compared premultiplied (what shows on screen).
int PremultipliedDiff(const Picture& a, const Picture& b) {
  // 255 is the largest possible distance, so results of unequal size count as entirely different
  // and are not indexed past their end.
  if (a.px.size() != b.px.size()) return 255;
  // Premultiplying turns a fully transparent pixel into 0: 0x00FF00FF and 0x00000000 then compare
  // equal, although their straight colours differ by 255.
  std::vector<std::uint32_t> pa(a.px.size()), pb(b.px.size());
  Premultiply(a.px.data(), pa.data(), pa.size());
  Premultiply(b.px.data(), pb.data(), pb.size());
  int worst = 0;
  for (std::size_t i = 0; i < pa.size(); ++i)
    for (int c = 0; c < 4; ++c)
      worst = std::max(worst, std::abs(int((pa[i] >> (8 * c)) & 0xFF) - int((pb[i] >> (8 * c)) & 0xFF)));
  return worst;
}

// src is captured by reference and must outlive the measurement; size and fn are copied. Passing
// null keeps the copy into a caller's picture out of the timing.
void Measure(const std::string& key, const Picture& src, const SizeCase& size, const ScaleFn& fn) {
  AddMeasurement(key, [&src, size, fn](benchmark::State& state) {
    for (auto _ : state) fn(src, size.dw, size.dh, nullptr);
  });
}

}  // namespace

std::vector<NamedScaler> HighQualityBicubicBaselines() {
  std::vector<NamedScaler> out;
  // fn is moved out of the temporary vector, which lives until the loop ends.
  for (Baseline& b : BaselinesFor(FilterClass::AreaBicubic)) out.push_back({b.label, std::move(b.fn)});
  return out;
}

void RegisterScaleRows() {
  // Pictures live as long as the process; the benchmarks keep references.
  static std::vector<Picture> pictures;
  pictures.reserve(std::size(kSizes));
  // Filled completely before the loop below takes references, which a later push_back could
  // otherwise invalidate.
  for (const SizeCase& s : kSizes) pictures.push_back(MakeIcon(s.sw, s.sh, 3));

  for (int si = 0; si < int(std::size(kSizes)); ++si) {
    const SizeCase& size = kSizes[si];
    const Picture& src = pictures[si];
    for (const ModeInfo& mode : kModes) {
      Row row;
      row.name = std::string("scale ") + mode.name + " " + SizeName(size);
      row.kind = RowKind::Scale;
      row.oursKey = row.name + "|ours";
      const int m = mode.value;
      // Our routine takes its own image type, filled once like the baselines' inputs.
      auto scaler = std::make_shared<OursScaler>(src);
      const Picture* measured = &src;
      const ScaleFn ours = [m, scaler, measured](const Picture& s, int w, int h, Picture* out) {
        // The preloaded scaler holds only the measured picture, so the address decides; another
        // picture, such as the one Tint passes, gets a scaler of its own.
        if (&s == measured) {
          scaler->Scale(w, h, m, out);
        } else {
          OursScaler(s).Scale(w, h, m, out);
        }
      };
      Measure(row.oursKey, src, size, ours);
      Picture oursResult;
      ours(src, size.dw, size.dh, &oursResult);
      if (Tint(ours) > 2) row.notes.push_back("ours bleeds");
      for (const Baseline& b : BaselinesFor(mode.filter)) {
        // The key names the filter class, not the mode: Invalid, Default, LowQuality and Bilinear
        // all produce "scale bilinear 256x256->125x125|pixman bilinear", and their rows refer to
        // that same key.
        const std::string key = std::string("scale ") + ClassName(mode.filter) + " " + SizeName(size) + "|" + b.label;
        Measure(key, src, size, b.fn);
        row.baselines.push_back({b.label, key});
        if (const int tint = Tint(b.fn); tint > 2)
          row.notes.push_back(std::string(b.label) + " bleeds (" + std::to_string(tint) + ")");
        Picture theirs;
        b.fn(src, size.dw, size.dh, &theirs);
        row.baselineNotes[b.label] = "differs by <= " + std::to_string(PremultipliedDiff(oursResult, theirs));
      }
      AddRow(std::move(row));
    }
  }
}

}  // namespace bench
