#pragma once
// Scaled drawing of 32-bit images with a chosen filter and a constant alpha.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "platform/graphics/device_bitmap32.h"
#include "platform/graphics/pixel_kernels.h"
#include "platform/windows/messages.h"

namespace imaging {

// The service's interpolation mode is the ordinal minus 1.
enum TInterpolationStyle : std::uint8_t {
  isInterpolationModeInvalid,
  isInterpolationModeDefault,
  isInterpolationModeLowQuality,
  isInterpolationModeHighQuality,
  InterpolationModeBilinear,
  InterpolationModeBicubic,
  InterpolationModeNearestNeighbor,
  isInterpolationModeHighQualityBilinear,
  isInterpolationModeHighQualityBicubic,
};

// The value names in ordinal order, as the stored forms write them.
const std::vector<std::string>& InterpolationStyleNames();

inline platform::graphics::InterpolationMode ToInterpolationMode(TInterpolationStyle Style) {
  return static_cast<platform::graphics::InterpolationMode>(static_cast<int>(Style) - 1);
}

// Draws the SrcRect part of Source into DestRect of a device bitmap, source-over, with the
// default filter and every source alpha scaled by Alpha / 255. True unless an error was raised.
bool StretchBitmap(const TBitmap32& Source, platform::graphics::DeviceBitmap32& DC, const platform::TRect& SrcRect,
                   const platform::TRect& DestRect, std::uint8_t Alpha);
// The (SrcX, SrcY, SrcWidth, SrcHeight) part of Source scaled into DestRect of Dest,
// source-over, with Mode's filter and Alpha. True when the draw succeeded.
bool StretchBitmap32_(const platform::graphics::Image& Source, platform::graphics::Image& Dest,
                      const TImageRect& DestRect, int SrcX, int SrcY, int SrcWidth, int SrcHeight, std::uint8_t Alpha,
                      platform::graphics::InterpolationMode Mode);
// Dest.SetSize(Width, Height), then all of Source scaled onto it with Style's filter. Dest is
// not cleared: pass a fresh holder.
bool StretchBitmap32(const TBitmap32& Source, TBitmap32& Dest, int Width, int Height, TInterpolationStyle Style);

}  // namespace imaging
