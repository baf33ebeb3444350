#pragma once
// The pixel kernels the imaging service draws with: scaled and unscaled drawing with a
// choice of filter and compositing, fills, and the conversion to premultiplied alpha for
// the window's layered update.
//
// Pixels are 32 bits, bytes B, G, R, A in memory (the little-endian value
// A<<24 | R<<16 | G<<8 | B), with straight alpha. Rows are `stride` bytes apart.
#include <cstdint>

namespace platform::graphics {

struct PixelView {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next, at least 4 * width
};

struct ConstPixelView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  ConstPixelView() = default;
  ConstPixelView(const std::uint8_t* d, int w, int h, int s) : data(d), width(w), height(h), stride(s) {}
  ConstPixelView(const PixelView& v) : data(v.data), width(v.width), height(v.height), stride(v.stride) {}
};

// (x, y, width, height) in pixels of its image.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The imaging service's values. Any value outside Default..HighQualityBicubic, Invalid
// included, draws with the default filter.
enum class InterpolationMode : int {
  Invalid = -1,
  Default = 0,
  LowQuality = 1,
  HighQuality = 2,
  Bilinear = 3,
  Bicubic = 4,
  NearestNeighbor = 5,
  HighQualityBilinear = 6,
  HighQualityBicubic = 7,
};

enum class CompositingMode { SourceOver, SourceCopy };

// The filter a mode draws with.
//  Nearest:          the source pixel whose area holds the destination pixel's centre.
//  Bilinear:         tent of radius 1 over the source grid (no prefilter).
//  Bicubic:          Catmull-Rom cubic (a = -0.5) of radius 2 over the source grid.
//  AreaBilinear:     the tent widened by the shrink factor when shrinking, so every
//                    source pixel under a destination pixel is averaged; Bilinear when
//                    enlarging.
//  AreaBicubic:      the Catmull-Rom cubic widened the same way.
// Default, LowQuality, Invalid and unknown values map to Bilinear; HighQuality to
// AreaBicubic. Destination pixel centres map to source positions by
// u = (x + 0.5) * srcWidth / destWidth - 0.5, so the picture's centre never moves.
// Taps outside the source rectangle take the nearest edge pixel (clamp to edge).
enum class ResampleFilter { Nearest, Bilinear, Bicubic, AreaBilinear, AreaBicubic };
ResampleFilter FilterForMode(InterpolationMode mode);

enum class DrawStatus {
  Ok,                // drawn; also when every destination pixel was clipped away
  InvalidParameter,  // a view that is not well formed, or a rectangle with a side <= 0
  SourceOutside,     // the source rectangle is not wholly inside the source image
  OutOfMemory,       // the filter tables or row buffers could not be allocated
};

// Draws the sourceRect part of `source` into the destRect part of `dest`.
// Equal sizes copy or blend pixel for pixel; otherwise the source is resampled with the
// mode's filter, in premultiplied space, and the result is straight alpha again.
// `alpha` (0..255) multiplies every source alpha.
// SourceOver is Porter-Duff source-over on straight alpha; a result with alpha 0 is
// transparent black. SourceCopy replaces the covered destination pixels, all four channels:
// unscaled and nearest-neighbour copies keep the source pixels as they are (colours under
// alpha 0 included, alpha times `alpha` / 255); filtered ones store the straight result.
// Destination pixels outside `dest` are clipped. A rectangle with a side of 0 or less, or a
// source rectangle reaching outside `source`, draws nothing and is refused with a status.
// `source` and `dest` must not overlap in memory. Views need 4-byte aligned data and a
// stride that is a multiple of 4.
DrawStatus DrawPixels(ConstPixelView source, PixelRect sourceRect, PixelView dest, PixelRect destRect,
                      InterpolationMode mode, CompositingMode compositing, std::uint8_t alpha = 255);

// Every pixel of `view` becomes `pixel`; 0 clears the rows as blocks.
// Returns false only for a view that is not well formed (nothing is written then).
bool FillPixels(PixelView view, std::uint32_t pixel);

// Writes `source` as premultiplied pixels (B*A/255, G*A/255, R*A/255, A), rounded, into
// `dest`. Both views must have the same size; `dest` may be `source` itself (in place).
// Returns false, writing nothing, when the sizes differ or a view is not well formed.
bool PremultiplyPixels(ConstPixelView source, PixelView dest);

// The kernels' own check of a view: non-negative sizes, a stride of at least 4 * width,
// and data for every non-empty view.
bool IsWellFormed(ConstPixelView view);

}  // namespace platform::graphics
