/*
 * Checks views and rectangles, clips the destination, and hands the visible part either to a
 * row-by-row copy or blend or to the resampler. The code after the checks in DrawPixels relies on
 * them, because the row helpers and DrawUnscaled index memory with no bounds tests of their own.
 * Fills and premultiplication go through the same view check and write nothing when it fails.
 */
#include "platform/graphics/pixel_kernels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/graphics/blend.h"
#include "platform/graphics/resample.h"

namespace platform::graphics {

namespace {

inline const std::uint32_t* Row(const ConstPixelView& v, int y) {
  return reinterpret_cast<const std::uint32_t*>(v.data + static_cast<std::ptrdiff_t>(y) * v.stride);
}

inline std::uint32_t* Row(const PixelView& v, int y) {
  return reinterpret_cast<std::uint32_t*>(v.data + static_cast<std::ptrdiff_t>(y) * v.stride);
}

// Takes x0..x1 and y0..y1 already clipped to dest while sr and dr stay unclipped, so the distance
// of the clipped corner from dr's corner is added to sr. With dr.x = -3, x0 = 0 and sr.x = 10, the
// first source column is 13.
void DrawUnscaled(ConstPixelView source, PixelRect sr, PixelView dest, PixelRect dr, int x0, int x1, int y0,
                  int y1, CompositingMode compositing, std::uint8_t alpha) {
  const int n = x1 - x0;
  const int sx = sr.x + (x0 - dr.x);
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* src = Row(source, sr.y + (y - dr.y)) + sx;
    std::uint32_t* dst = Row(dest, y) + x0;
    if (compositing == CompositingMode::SourceOver)
      BlendRowOver(src, dst, n, alpha);
    else if (alpha == 255)
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    else
      CopyRowAlpha(src, dst, n, alpha);
  }
}

}  // namespace

bool IsWellFormed(ConstPixelView view) {
  if (view.width < 0 || view.height < 0) return false;
  if (view.width == 0 || view.height == 0) return true;
  if (view.data == nullptr) return false;
  // Compared in 64 bits because 4 * width overflows an int from a width of 536870912 on.
  if (view.stride < 0 || static_cast<long long>(view.stride) < 4LL * view.width) return false;
  // Pixels are read and written as whole 32-bit words.
  return view.stride % 4 == 0 && reinterpret_cast<std::uintptr_t>(view.data) % 4 == 0;
}

ResampleFilter FilterForMode(InterpolationMode mode) {
  switch (mode) {
    case InterpolationMode::NearestNeighbor: return ResampleFilter::Nearest;
    case InterpolationMode::Bicubic: return ResampleFilter::Bicubic;
    case InterpolationMode::HighQualityBilinear: return ResampleFilter::AreaBilinear;
    case InterpolationMode::HighQuality:
    case InterpolationMode::HighQualityBicubic: return ResampleFilter::AreaBicubic;
    default: return ResampleFilter::Bilinear;
  }
}

DrawStatus DrawPixels(ConstPixelView source, PixelRect sr, PixelView dest, PixelRect dr, InterpolationMode mode,
                      CompositingMode compositing, std::uint8_t alpha) {
  if (!IsWellFormed(source) || !IsWellFormed(dest)) return DrawStatus::InvalidParameter;
  if (sr.width <= 0 || sr.height <= 0 || dr.width <= 0 || dr.height <= 0) return DrawStatus::InvalidParameter;
  // Summed in 64 bits so that an x near INT_MAX cannot wrap round and pass the test.
  if (sr.x < 0 || sr.y < 0 || static_cast<long long>(sr.x) + sr.width > source.width ||
      static_cast<long long>(sr.y) + sr.height > source.height)
    return DrawStatus::SourceOutside;

  // Again 64-bit sums. Once the clip is known not to be empty, all four bounds lie between 0 and
  // the destination's size, so the int casts further down lose nothing.
  const long long x0 = std::max<long long>(dr.x, 0);
  const long long y0 = std::max<long long>(dr.y, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(dr.x) + dr.width, dest.width);
  const long long y1 = std::min<long long>(static_cast<long long>(dr.y) + dr.height, dest.height);
  if (x0 >= x1 || y0 >= y1) return DrawStatus::Ok;
  // SourceCopy with alpha 0 still has to overwrite the destination, so this shortcut is for
  // SourceOver alone.
  if (compositing == CompositingMode::SourceOver && alpha == 0) return DrawStatus::Ok;

  try {
    if (sr.width == dr.width && sr.height == dr.height)
      DrawUnscaled(source, sr, dest, dr, int(x0), int(x1), int(y0), int(y1), compositing, alpha);
    else
      ResamplePixels(source, sr, dest, dr, int(x0), int(x1), int(y0), int(y1), FilterForMode(mode), compositing,
                     alpha);
  } catch (const std::bad_alloc&) {
    return DrawStatus::OutOfMemory;
  } catch (const std::length_error&) {
    // A vector asked for more than its max_size throws length_error instead of bad_alloc; callers
    // get the same status for both.
    return DrawStatus::OutOfMemory;
  }
  return DrawStatus::Ok;
}

bool FillPixels(PixelView view, std::uint32_t pixel) {
  if (!IsWellFormed(view)) return false;
  if (view.width == 0 || view.height == 0) return true;
  const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 4;
  if (pixel == 0) {
    // Rows without padding form one block and are cleared in one call; otherwise the bytes between
    // rows are left as they were.
    if (static_cast<std::size_t>(view.stride) == rowBytes) {
      std::memset(view.data, 0, rowBytes * view.height);
    } else {
      for (int y = 0; y < view.height; ++y) std::memset(Row(view, y), 0, rowBytes);
    }
    return true;
  }
  for (int y = 0; y < view.height; ++y) std::fill_n(Row(view, y), view.width, pixel);
  return true;
}

bool PremultiplyPixels(ConstPixelView source, PixelView dest) {
  if (!IsWellFormed(source) || !IsWellFormed(dest)) return false;
  if (source.width != dest.width || source.height != dest.height) return false;
  for (int y = 0; y < source.height; ++y) PremultiplyRow(Row(source, y), Row(dest, y), source.width);
  return true;
}

}  // namespace platform::graphics
