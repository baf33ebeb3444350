#pragma once
// Raster routines: fills, the premultiplied copy for the layered update, and alpha blends.
// Every routine catches its errors, logs them with its prefix and answers false.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/bitmap32.h"
#include "platform/components/color.h"
#include "platform/graphics/device_bitmap32.h"
#include "platform/graphics/image_attributes.h"
#include "platform/windows/messages.h"

namespace imaging {

// A platform colour (red in the lowest byte; the top byte ignored) and an alpha as the
// pixel A<<24 | R<<16 | G<<8 | B.
std::uint32_t ColorToARGB(platform::TColor Color, std::uint8_t Alpha);
// The diagonal matrix (R/255, G/255, B/255, A/255, 1).
platform::graphics::ColorMatrix ColorScaleMatrix(std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t A);

// Every pixel of the device bitmap becomes ColorToARGB(Color, Alpha).
bool FillColorA(platform::graphics::DeviceBitmap32& Bitmap, platform::TColor Color, std::uint8_t Alpha);
// Every pixel of the image becomes ColorToARGB(Color, Alpha) (straight); true and nothing
// written for an image without pixels.
bool FillColorA32(TBitmap32& Bitmap, platform::TColor Color, std::uint8_t Alpha);
// The pixels of Rect (cut to the image) become ColorToARGB(Color, Alpha).
bool FillColorA32(TBitmap32& Bitmap, const platform::TRect& Rect, platform::TColor Color, std::uint8_t Alpha);
// Dest takes Source's size and holds Source composed over transparent black, premultiplied.
// False for an empty Source.
bool Clone32(const TBitmap32& Source, platform::graphics::DeviceBitmap32& Dest);
// Clone32 of only the pixels inside Rects, where Dest already has Source's size (the rest
// of Dest is left as it is); otherwise Clone32 of the whole.
bool Premultiply32(const TBitmap32& Source, platform::graphics::DeviceBitmap32& Dest,
                   const std::vector<platform::TRect>& Rects);
// The pixels of Source inside Rects (cut to Source), premultiplied, into rows of another
// picture of Source's size at `Dest`, `Stride` bytes apart; the rest is left as it is.
bool Premultiply32(const TBitmap32& Source, std::uint8_t* Dest, std::size_t Stride,
                   std::span<const platform::TRect> Rects);
// Source's SrcRect over Dest's DestRect, source-over on straight alpha (resampled with the
// default filter when the sizes differ); pixels outside Dest are clipped.
bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect);
// The same with Source's alpha scaled by Alpha / 255.
bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect, std::uint8_t Alpha);
// The same, changing only Dest's pixels inside Clip, each exactly as the unclipped draw
// makes it.
bool DrawAlphaBlend32(const TBitmap32& Source, TBitmap32& Dest, const platform::TRect& SrcRect,
                      const platform::TRect& DestRect, std::uint8_t Alpha, const platform::TRect& Clip);
// Dest inside Clip := Source placed 1:1 with its top left at (X, Y), at Alpha, over
// transparent black (transparent black where Source does not reach): what clearing Clip and
// DrawAlphaBlend32 give, each pixel written once.
bool DrawOverClear32(const TBitmap32& Source, TBitmap32& Dest, int X, int Y, std::uint8_t Alpha,
                     const platform::TRect& Clip);

}  // namespace imaging
