#pragma once

namespace platform::graphics {

// How glyphs are rasterised:
//  SystemDefault, AntiAlias      grey antialiasing, outlines as designed
//  SingleBitPerPixelGridFit      one bit a pixel (no antialiasing), hinted to the grid
//  SingleBitPerPixel             one bit a pixel, not hinted
//  AntiAliasGridFit              grey antialiasing, hinted
//  ClearTypeGridFit              grey antialiasing, hinted: colour fringes would be wrong on
//                                a surface with its own alpha
enum class TextRenderingHint : int {
  SystemDefault = 0,
  SingleBitPerPixelGridFit = 1,
  SingleBitPerPixel = 2,
  AntiAliasGridFit = 3,
  AntiAlias = 4,
  ClearTypeGridFit = 5,
};

}  // namespace platform::graphics
