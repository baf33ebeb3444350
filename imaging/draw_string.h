#pragma once
// Text drawn with a chosen font, placement, rendering and alpha, onto a device bitmap or a
// 32-bit image, source-over.
#include <cstdint>
#include <string>

#include "imaging/bitmap32.h"
#include "platform/components/color.h"
#include "platform/components/font.h"
#include "platform/graphics/device_bitmap32.h"
#include "platform/windows/messages.h"

namespace imaging {

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
// The ordinal is the text service's rendering hint of the same name.
enum TTextRendering : std::uint8_t {
  trHintSystemDefault,
  trHintSingleBitPerPixelGridFit,
  trHintSingleBitPerPixel,
  trHintAntiAliasGridFit,
  trHintAntiAlias,
  trHintClearTypeGridFit,
};

// Draws AString in ARect: words wrap at its width, the text is clipped to it, placed by
// AAlignment and ATextLayout; the colour is the font's with alpha AAlphaValue. A family that
// does not exist is replaced by the generic sans-serif one. True when the text was drawn.
bool DrawString(platform::graphics::DeviceBitmap32& ADC, const std::string& AString, const platform::TFont& AFont,
                TAlignment AAlignment, TTextLayout ATextLayout, TTextRendering ATextRendering,
                const platform::TRect& ARect, std::uint8_t AAlphaValue);
bool DrawString(TBitmap32& ABitmap, const std::string& AString, const platform::TFont& AFont, TAlignment AAlignment,
                TTextLayout ATextLayout, TTextRendering ATextRendering, const platform::TRect& ARect,
                std::uint8_t AAlphaValue);
// The same, changing only the pixels inside AClip (each as the unclipped draw makes it).
bool DrawString(TBitmap32& ABitmap, const std::string& AString, const platform::TFont& AFont, TAlignment AAlignment,
                TTextLayout ATextLayout, TTextRendering ATextRendering, const platform::TRect& ARect,
                std::uint8_t AAlphaValue, const platform::TRect& AClip);

// The service's style bits for a font's style set: Bold 1, Italic 2, Underline 4, Strikeout 8.
int FontStyleBits(platform::TFontStyles Style);

}  // namespace imaging
