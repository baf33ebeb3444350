/*
 * Renders a string in a font's colour, at a given alpha, into a rectangle of a device bitmap or a
 * 32-bit image. The public overloads differ only in the surface they open and in whether they set
 * a clip. Each opens its graphics context inside Logged and hands it to one shared routine, which
 * turns the font, colour and alignments into service objects and issues a single draw. Nothing is
 * kept between calls.
 */
#include "imaging/draw_string.h"

#include "imaging/custom_log.h"
#include "imaging/raster.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text_encoding.h"

namespace imaging {

namespace gfx = platform::graphics;

namespace {

// The overloads all log under this one prefix, so a log entry does not tell which of them failed.
constexpr const char* kPrefix =
    "DrawString(ADC: HDC; AString: String; AFont: TFont; AAlignment: TAlignment; ATextLayout: TTextLayout; "
    "ATextRendering: TTextRendering; ARect: TRect; AAlphaValue: Byte) ";

// TAlignment runs left, right, centre, so its ordinal cannot be cast the way Draw casts the
// layout, which runs top, centre, bottom. A value outside the enum ends up as Near, like left.
gfx::StringAlignment HorizontalAlignment(TAlignment a) {
  switch (a) {
    case taRightJustify: return gfx::StringAlignment::Far;
    case taCenter: return gfx::StringAlignment::Center;
    case taLeftJustify: break;
  }
  return gfx::StringAlignment::Near;
}

bool Draw(gfx::Graphics& graphics, const std::string& text, const platform::TFont& font, TAlignment alignment,
          TTextLayout layout, TTextRendering rendering, const platform::TRect& rect, std::uint8_t alpha) {
  const gfx::SolidBrush brush{ColorToARGB(font.Color(), alpha)};
  // The subtraction is done in double because the width may not fit an int: Left -2000000000 and
  // Right 2000000000 are 4000000000 apart.
  const gfx::RectF box{static_cast<float>(rect.Left), static_cast<float>(rect.Top),
                       static_cast<float>(static_cast<double>(rect.Right) - rect.Left),
                       static_cast<float>(static_cast<double>(rect.Bottom) - rect.Top)};
  // The Font below dereferences this pointer, so the fallback for a null family has to come before
  // it.
  std::unique_ptr<gfx::FontFamily> family = gfx::FontFamily::FromName(gfx::SystemToUtf16(font.Name()));
  if (!family) family = gfx::FontFamily::GenericSansSerif();
  // Only the magnitude of Height counts: -16 and 16 both give an em of 16 pixels. Widening before
  // the negation keeps the lowest int from overflowing.
  const float em = static_cast<float>(font.Height() < 0 ? -static_cast<long long>(font.Height()) : font.Height());
  const int style = FontStyleBits(font.Style());
  gfx::Font made(*family, em, style, gfx::Unit::Pixel);
  gfx::StringFormat format;
  format.Align = HorizontalAlignment(alignment);
  // An ordinal past tlBottom is drawn at the top instead of being cast to an alignment that does
  // not exist.
  format.LineAlign = static_cast<gfx::StringAlignment>(layout <= tlBottom ? layout : tlTop);
  graphics.SetTextRenderingHint(static_cast<gfx::TextRenderingHint>(rendering));
  return graphics.DrawString(gfx::SystemToUtf16(text), made, box, &format, brush) == gfx::Status::Ok;
}

}  // namespace

// Each style in the set adds its own bit, so bold with underline gives 1 + 4 = 5 and an empty set
// gives the regular style.
int FontStyleBits(platform::TFontStyles Style) {
  int bits = gfx::FontStyleRegular;
  if (Style & platform::FontStyleBit(platform::fsBold)) bits |= gfx::FontStyleBold;
  if (Style & platform::FontStyleBit(platform::fsItalic)) bits |= gfx::FontStyleItalic;
  if (Style & platform::FontStyleBit(platform::fsUnderline)) bits |= gfx::FontStyleUnderline;
  if (Style & platform::FontStyleBit(platform::fsStrikeOut)) bits |= gfx::FontStyleStrikeout;
  return bits;
}

bool DrawString(gfx::DeviceBitmap32& ADC, const std::string& AString, const platform::TFont& AFont, TAlignment AAlignment,
                TTextLayout ATextLayout, TTextRendering ATextRendering, const platform::TRect& ARect,
                std::uint8_t AAlphaValue) {
  return Logged(kPrefix, [&] {
    // Opened inside the lambda so that an error raised while opening the surface is logged and
    // answered with false too.
    gfx::Graphics graphics(ADC);
    return Draw(graphics, AString, AFont, AAlignment, ATextLayout, ATextRendering, ARect, AAlphaValue);
  });
}

bool DrawString(TBitmap32& ABitmap, const std::string& AString, const platform::TFont& AFont, TAlignment AAlignment,
                TTextLayout ATextLayout, TTextRendering ATextRendering, const platform::TRect& ARect,
                std::uint8_t AAlphaValue) {
  return Logged(kPrefix, [&] {
    gfx::Graphics graphics(ABitmap.Image());
    return Draw(graphics, AString, AFont, AAlignment, ATextLayout, ATextRendering, ARect, AAlphaValue);
  });
}

bool DrawString(TBitmap32& ABitmap, const std::string& AString, const platform::TFont& AFont, TAlignment AAlignment,
                TTextLayout ATextLayout, TTextRendering ATextRendering, const platform::TRect& ARect,
                std::uint8_t AAlphaValue, const platform::TRect& AClip) {
  return Logged(kPrefix, [&] {
    gfx::Graphics graphics(ABitmap.Image());
    // The clip must be set before the draw. It takes a size, not a right and bottom edge, and
    // leaves ARect alone, so line breaks and placement stay those of the unclipped text.
    graphics.SetClip(AClip.Left, AClip.Top, AClip.Width(), AClip.Height());
    return Draw(graphics, AString, AFont, AAlignment, ATextLayout, ATextRendering, ARect, AAlphaValue);
  });
}

}  // namespace imaging
