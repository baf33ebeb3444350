/*
 * Scales part of an image into a rectangle of another surface, with a constant alpha applied
 * through a colour matrix. StretchBitmap draws onto a device bitmap and does not choose a filter.
 * StretchBitmap32_ draws onto an image with a given filter, and StretchBitmap32 sizes its
 * destination and then uses it for the whole source. The last two report the draw's status, while
 * the first does not.
 */
#include "imaging/stretch.h"

#include "imaging/custom_log.h"
#include "imaging/raster.h"
#include "platform/graphics/graphics.h"

namespace imaging {

namespace gfx = platform::graphics;

// The order must match TInterpolationStyle, and the spelling must stay as it is because stored
// forms contain these names. The list is built on the first call, and the reference stays valid
// afterwards.
const std::vector<std::string>& InterpolationStyleNames() {
  static const std::vector<std::string> names = {
      "isInterpolationModeInvalid",   "isInterpolationModeDefault",  "isInterpolationModeLowQuality",
      "isInterpolationModeHighQuality", "InterpolationModeBilinear", "InterpolationModeBicubic",
      "InterpolationModeNearestNeighbor", "isInterpolationModeHighQualityBilinear",
      "isInterpolationModeHighQualityBicubic"};
  return names;
}

bool StretchBitmap(const TBitmap32& Source, gfx::DeviceBitmap32& DC, const platform::TRect& SrcRect,
                   const platform::TRect& DestRect, std::uint8_t Alpha) {
  return Logged(
      "StretchBitmap(ASource, ADest: TBitmap; AWidth, AHeight: Integer; AInterpolationStyle: TInterpolationStyle; "
      "ASmoothingStyle: TSmoothingStyle) ",
      [&] {
        gfx::Graphics graphics(DC);
        gfx::ImageAttributes attributes;
        const gfx::ColorMatrix matrix = ColorScaleMatrix(255, 255, 255, Alpha);
        // Set for every Alpha, 255 included, where all factors are 1 and the picture is unchanged.
        attributes.SetColorMatrix(gfx::ColorAdjustType::Default, true, &matrix);
        // The draw's status is not the routine's result.
        graphics.DrawImageRectRect(Source.Image(), DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(),
                                   SrcRect.Left, SrcRect.Top, SrcRect.Width(), SrcRect.Height(), gfx::Unit::Pixel,
                                   &attributes);
        return true;
      });
}

bool StretchBitmap32_(const gfx::Image& Source, gfx::Image& Dest, const TImageRect& DestRect, int SrcX, int SrcY,
                      int SrcWidth, int SrcHeight, std::uint8_t Alpha, gfx::InterpolationMode Mode) {
  return Logged("StretchBitmap32_ ", [&] {
    gfx::Graphics graphics(Dest);
    // An invalid mode leaves the surface on its default filter; the draw still happens.
    graphics.SetInterpolationMode(Mode);
    // Full alpha needs no matrix; both branches draw with the filter set above.
    if (Alpha == 255)
      return graphics.DrawImageRectRect(Source, DestRect.X, DestRect.Y, DestRect.Width, DestRect.Height, SrcX, SrcY,
                                        SrcWidth, SrcHeight) == gfx::Status::Ok;
    gfx::ImageAttributes attributes;
    const gfx::ColorMatrix matrix = ColorScaleMatrix(255, 255, 255, Alpha);
    attributes.SetColorMatrix(gfx::ColorAdjustType::Default, true, &matrix);
    return graphics.DrawImageRectRect(Source, DestRect.X, DestRect.Y, DestRect.Width, DestRect.Height, SrcX, SrcY,
                                      SrcWidth, SrcHeight, gfx::Unit::Pixel, &attributes) == gfx::Status::Ok;
  });
}

bool StretchBitmap32(const TBitmap32& Source, TBitmap32& Dest, int Width, int Height, TInterpolationStyle Style) {
  // This has to come first, because ImageRect is read afterwards and must give the new size. It
  // runs outside Logged, so an error raised here is not caught by this routine.
  Dest.SetSize(Width, Height);
  // Alpha 255 takes the draw without a matrix. The style becomes a mode by subtracting 1, so
  // InterpolationModeNearestNeighbor, ordinal 6, is passed as 5.
  return StretchBitmap32_(Source.Image(), Dest.Image(), Dest.ImageRect(), 0, 0, Source.Width(), Source.Height(), 255,
                          ToInterpolationMode(Style));
}

}  // namespace imaging
