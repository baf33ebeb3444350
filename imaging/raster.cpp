/*
 * Fills 32-bit pictures with one colour, copies them premultiplied and blends them source-over at
 * a constant alpha. TBitmap32 holds straight alpha, while the device bitmap and the raw rows at
 * `Dest` receive premultiplied pixels. The DrawAlphaBlend32 overloads differ in how they prepare
 * attributes and clip, then meet in Blend. The partial copy into a device bitmap hands over to
 * Clone32 when the sizes differ. DrawOverClear32 works directly on the rows of both images. No
 * state is kept between calls.
 */
#include "imaging/raster.h"

#include <cstring>

#include "imaging/custom_log.h"
#include "platform/graphics/blend.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/pixel_kernels.h"
#include "platform/windows/rect_math.h"

namespace imaging {

namespace gfx = platform::graphics;

std::uint32_t ColorToARGB(platform::TColor Color, std::uint8_t Alpha) {
  const auto c = static_cast<std::uint32_t>(Color);
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  // Alpha is widened before the shift: as a promoted int, a value of 128 or more would reach the
  // sign bit. Color 0x00FF8000 has r = 0, g = 0x80, b = 0xFF, so with Alpha 0x80 the pixel is
  // 0x800080FF.
  return std::uint32_t{Alpha} << 24 | r << 16 | g << 8 | b;
}

gfx::ColorMatrix ColorScaleMatrix(std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t A) {
  gfx::ColorMatrix m;
  // A byte of 255 gives exactly 1 and leaves its channel as it is; 51 gives 0.2.
  m.m[0][0] = R / 255.0f;
  m.m[1][1] = G / 255.0f;
  m.m[2][2] = B / 255.0f;
  m.m[3][3] = A / 255.0f;
  m.m[4][4] = 1.0f;
  return m;
}

bool FillColorA(gfx::DeviceBitmap32& Bitmap, platform::TColor Color, std::uint8_t Alpha) {
  return Logged("FillColorA(Bitmap: TBitmap; Color: TColor; Alpha: Byte) ", [&] {
    if (Bitmap.Empty()) return true;
    return gfx::FillPixels(gfx::PixelView{Bitmap.Data(), Bitmap.Width(), Bitmap.Height(), Bitmap.Stride()},
                           ColorToARGB(Color, Alpha));
  });
}

bool FillColorA32(TBitmap32& Bitmap, platform::TColor Color, std::uint8_t Alpha) {
  return Logged("FillColorA32(Bitmap: TBitmap32; Color: TColor; Alpha: Byte) ", [&] {
    gfx::Image& image = Bitmap.Image();
    if (image.Empty()) return true;
    gfx::BitmapData data;
    if (image.LockBits(gfx::ImageLockMode::Write, &data) != gfx::Status::Ok) return false;
    const bool filled = gfx::FillPixels(gfx::PixelView{data.Scan0, data.Width, data.Height, data.Stride},
                                        ColorToARGB(Color, Alpha));
    // The lock is released whether or not the fill worked, so the result waits in `filled`.
    image.UnlockBits(&data);
    return filled;
  });
}

bool FillColorA32(TBitmap32& Bitmap, const platform::TRect& Rect, platform::TColor Color, std::uint8_t Alpha) {
  return Logged("FillColorA32(Bitmap: TBitmap32; Rect: TRect; Color: TColor; Alpha: Byte) ", [&] {
    gfx::Image& image = Bitmap.Image();
    // The cut comes before any address is computed, since a negative or too large coordinate would
    // point outside the pixels. On an 8 x 8 image, (-5, 2, 10, 8) becomes (0, 2, 8, 8).
    const platform::TRect r = platform::IntersectRects(Rect, {0, 0, image.Width(), image.Height()});
    if (image.Empty() || platform::IsEmptyRect(r)) return true;
    gfx::BitmapData data;
    if (image.LockBits(gfx::ImageLockMode::Write, &data) != gfx::Status::Ok) return false;
    // The view starts at the rectangle's first pixel but keeps the full stride, so stepping a row
    // lands in the same column. With a stride of 400, Left 10 and Top 3 start at byte 3 * 400 + 4
    // * 10 = 1240.
    const gfx::PixelView part{data.Scan0 + static_cast<std::ptrdiff_t>(r.Top) * data.Stride + 4 * r.Left, r.Width(),
                              r.Height(), data.Stride};
    const bool filled = gfx::FillPixels(part, ColorToARGB(Color, Alpha));
    image.UnlockBits(&data);
    return filled;
  });
}

bool Premultiply32(const TBitmap32& Source, gfx::DeviceBitmap32& Dest, const std::vector<platform::TRect>& Rects) {
  // A Dest of another size has no earlier picture worth keeping around the rectangles, so the
  // whole is made anew.
  if (Dest.Width() != Source.Width() || Dest.Height() != Source.Height()) return Clone32(Source, Dest);
  return Logged("Premultiply32 ", [&] {
    bool done = true;
    for (const platform::TRect& rect : Rects) {
      if (platform::IsEmptyRect(rect)) continue;
      gfx::Graphics graphics(Dest);
      // Dest still holds the previous picture; source-over would mix the new pixels with it
      // instead of replacing them.
      graphics.SetCompositingMode(gfx::CompositingMode::SourceCopy);
      graphics.SetClip(rect.Left, rect.Top, rect.Width(), rect.Height());
      // The whole picture is drawn 1:1 and the clip picks out the rectangle. The draw stands left
      // of the && so that one failure does not stop the later rectangles, yet still makes the
      // result false.
      done = graphics.DrawImageRectRect(Source.Image(), 0, 0, Source.Width(), Source.Height(), 0, 0, Source.Width(),
                                        Source.Height()) == gfx::Status::Ok &&
             done;
    }
    return done;
  });
}

bool Premultiply32(const TBitmap32& Source, std::uint8_t* Dest, std::size_t Stride,
                   std::span<const platform::TRect> Rects) {
  return Logged("Premultiply32 ", [&] {
    const gfx::Image& image = Source.Image();
    const platform::TRect whole{0, 0, image.Width(), image.Height()};
    bool done = true;
    for (const platform::TRect& rect : Rects) {
      const platform::TRect r = platform::IntersectRects(rect, whole);
      if (platform::IsEmptyRect(r)) continue;
      // Source and Dest have their own strides, so the offset of the same pixel is computed
      // separately for both. The cut above is against Source alone: the caller must supply rows
      // for all of its size.
      const std::size_t at = static_cast<std::size_t>(r.Top) * Stride + static_cast<std::size_t>(r.Left) * 4;
      const gfx::ConstPixelView from(image.Bits() + static_cast<std::ptrdiff_t>(r.Top) * image.Stride() + 4 * r.Left,
                                     r.Width(), r.Height(), image.Stride());
      done = gfx::PremultiplyPixels(from, gfx::PixelView{Dest + at, r.Width(), r.Height(), static_cast<int>(Stride)}) &&
             done;
    }
    return done;
  });
}

bool Clone32(const TBitmap32& Source, gfx::DeviceBitmap32& Dest) {
  return Logged("Clone32(Source: TBitmap32; Dest: TBitmap) ", [&] {
    if (!Dest.SetSize(Source.Width(), Source.Height())) return false;
    // Over transparent black, source-over equals a premultiplying copy: one pass, no clear.
    gfx::Graphics graphics(Dest);
    graphics.SetCompositingMode(gfx::CompositingMode::SourceCopy);
    return graphics.DrawImageRectRect(Source.Image(), 0, 0, Source.Width(), Source.Height(), 0, 0, Source.Width(),
                                      Source.Height()) == gfx::Status::Ok;
  });
}

// Splits a row of the cut clip into up to three runs: cleared, picture, cleared. With a clip from
// 0 to 10 and a picture 4 wide at X = 3, columns 0 to 2 are cleared, 3 to 6 copied and 7 to 9
// cleared.
bool DrawOverClear32(const TBitmap32& Source, TBitmap32& Dest, int X, int Y, std::uint8_t Alpha,
                     const platform::TRect& Clip) {
  const gfx::Image& from = Source.Image();
  gfx::Image& to = Dest.Image();
  const platform::TRect r = platform::IntersectRects(Clip, {0, 0, to.Width(), to.Height()});
  if (platform::IsEmptyRect(r)) return true;
  if (to.Empty()) return false;
  using platform::Saturated;
  // Summed in 64 bits, because X near the int limit plus the width would overflow; the edge then
  // stops at the limit.
  const platform::TRect placed{X, Y, Saturated(std::int64_t{X} + from.Width()), Saturated(std::int64_t{Y} + from.Height())};
  const platform::TRect part = from.Empty() ? platform::TRect{} : platform::IntersectRects(r, placed);
  for (int y = r.Top; y < r.Bottom; ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(to.Bits() + static_cast<std::ptrdiff_t>(y) * to.Stride());
    if (platform::IsEmptyRect(part) || y < part.Top || y >= part.Bottom) {
      std::memset(dst + r.Left, 0, static_cast<std::size_t>(r.Width()) * 4);
      continue;
    }
    if (part.Left > r.Left) std::memset(dst + r.Left, 0, static_cast<std::size_t>(part.Left - r.Left) * 4);
    // `part` lies within `placed`, so row and column are never negative here. With X = -2 and a
    // clip starting at 0, reading starts at source column 2.
    const auto* src = reinterpret_cast<const std::uint32_t*>(from.Bits() + static_cast<std::ptrdiff_t>(y - Y) * from.Stride()) +
                      (part.Left - X);
    gfx::CopyRowOverClear(src, dst + part.Left, part.Width(), Alpha);
    if (r.Right > part.Right) std::memset(dst + part.Right, 0, static_cast<std::size_t>(r.Right - part.Right) * 4);
  }
  return true;
}

namespace {

bool Blend(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect, const platform::TRect& DestRect,
           const gfx::ImageAttributes* attributes, const platform::TRect* clip = nullptr) {
  gfx::Graphics graphics(Dest.Image());
  // The clip limits what is written and leaves both rectangles alone, so a scaled draw keeps its
  // mapping from source to destination.
  if (clip) graphics.SetClip(clip->Left, clip->Top, clip->Width(), clip->Height());
  return graphics.DrawImageRectRect(Source.Image(), DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(),
                                    SrcRect.Left, SrcRect.Top, SrcRect.Width(), SrcRect.Height(), gfx::Unit::Pixel,
                                    attributes) == gfx::Status::Ok;
}

}  // namespace

bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect) {
  return Logged("DrawAlphaBlend32(Source: TBitmap32; Dest: TBitmap): Boolean ",
                [&] { return Blend(Source, Dest, SrcRect, DestRect, nullptr); });
}

bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect, std::uint8_t Alpha) {
  return Logged("DrawAlphaBlend32(Source: TBitmap32; Dest: TBitmap; Alpha: Byte): Boolean ", [&] {
    // At 255 the matrix would multiply by 1 throughout, so the draw goes without attributes.
    if (Alpha == 255) return Blend(Source, Dest, SrcRect, DestRect, nullptr);
    gfx::ImageAttributes attributes;
    // Colours keep the factor 1 because the pixels are straight; scaling them too would darken the
    // picture. Alpha 128 turns a source alpha of 200 into about 100.
    const gfx::ColorMatrix matrix = ColorScaleMatrix(255, 255, 255, Alpha);
    attributes.SetColorMatrix(gfx::ColorAdjustType::Default, true, &matrix);
    return Blend(Source, Dest, SrcRect, DestRect, &attributes);
  });
}

bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect, std::uint8_t Alpha, const platform::TRect& Clip) {
  return Logged("DrawAlphaBlend32(Source: TBitmap32; Dest: TBitmap; Alpha: Byte; Clip: TRect): Boolean ", [&] {
    // A clip that misses the destination counts as success, and no drawing is set up.
    if (platform::IsEmptyRect(platform::IntersectRects(Clip, DestRect))) return true;
    if (Alpha == 255) return Blend(Source, Dest, SrcRect, DestRect, nullptr, &Clip);
    gfx::ImageAttributes attributes;
    const gfx::ColorMatrix matrix = ColorScaleMatrix(255, 255, 255, Alpha);
    attributes.SetColorMatrix(gfx::ColorAdjustType::Default, true, &matrix);
    return Blend(Source, Dest, SrcRect, DestRect, &attributes, &Clip);
  });
}

}  // namespace imaging
