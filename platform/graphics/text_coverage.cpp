/*
 * Rasterises a text through Qt into an 8-bit mask cropped to the pixels the text may touch.
 * RenderTextCoverage works out that box, sizes the mask's bytes for it and lets a QPainter draw
 * straight into them, so no copy follows. MakeQFont and QtAlignment turn the font, the hint and
 * the format into Qt's terms. Layout coordinates stay those of the target, because the painter is
 * shifted by the mask's origin.
 */
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/graphics/gui_support.h"
#include "platform/graphics/text_coverage_p.h"

namespace platform::graphics {
namespace {

int QtAlignment(const StringFormat& format) {
  int flags = 0;
  switch (format.Align) {
    case StringAlignment::Near: flags |= Qt::AlignLeft; break;
    case StringAlignment::Center: flags |= Qt::AlignHCenter; break;
    case StringAlignment::Far: flags |= Qt::AlignRight; break;
  }
  switch (format.LineAlign) {
    case StringAlignment::Near: flags |= Qt::AlignTop; break;
    case StringAlignment::Center: flags |= Qt::AlignVCenter; break;
    case StringAlignment::Far: flags |= Qt::AlignBottom; break;
  }
  if (!(format.Flags & StringFormatFlagsNoWrap)) flags |= Qt::TextWordWrap;
  return flags;
}

QFont MakeQFont(const Font& font, TextRenderingHint hint) {
  QFont q(QString::fromStdU16String(font.FamilyName()));
  // Rounded to whole pixels and kept at 1 or more, as Qt refuses a pixel size of 0: 0.3 would
  // round to it.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(font.EmSizePixels()))));
  q.setBold(font.Style() & FontStyleBold);
  q.setItalic(font.Style() & FontStyleItalic);
  q.setUnderline(font.Style() & FontStyleUnderline);
  q.setStrikeOut(font.Style() & FontStyleStrikeout);
  const bool oneBit = hint == TextRenderingHint::SingleBitPerPixel ||
                      hint == TextRenderingHint::SingleBitPerPixelGridFit;
  const bool gridFit = hint == TextRenderingHint::SingleBitPerPixelGridFit ||
                       hint == TextRenderingHint::AntiAliasGridFit ||
                       hint == TextRenderingHint::ClearTypeGridFit;
  q.setStyleStrategy(oneBit ? QFont::NoAntialias : QFont::NoSubpixelAntialias);
  // SystemDefault and AntiAlias match neither test above and so get grey, unhinted glyphs.
  q.setHintingPreference(gridFit ? QFont::PreferFullHinting : QFont::PreferNoHinting);
  return q;
}

}  // namespace

bool RenderTextCoverage(std::u16string_view text, const Font& font, const RectF& layout,
                        const StringFormat& format, TextRenderingHint hint, int targetWidth,
                        int targetHeight, CoverageMask& mask) {
  // Cleared first, so a failure or nothing to draw leaves an empty mask, not an earlier text's.
  mask = CoverageMask{};
  if (!EnsureGuiApplication()) return false;
  // The pixels the text may touch: the layout rectangle (unless unclipped) within the target.
  double left = 0, top = 0, right = targetWidth, bottom = targetHeight;
  if (!(format.Flags & StringFormatFlagsNoClip)) {
    // Rounds outwards to cover partly touched pixels: X = 10.6 with width 20 gives columns 10 to
    // 30, a mask 21 wide with a stride of 24.
    left = std::max(left, std::floor(double(layout.X)));
    top = std::max(top, std::floor(double(layout.Y)));
    right = std::min(right, std::ceil(double(layout.X) + layout.Width));
    bottom = std::min(bottom, std::ceil(double(layout.Y) + layout.Height));
  }
  if (right <= left || bottom <= top || text.empty()) return true;
  mask.x = static_cast<int>(left);
  mask.y = static_cast<int>(top);
  mask.width = static_cast<int>(right - left);
  mask.height = static_cast<int>(bottom - top);
  mask.stride = (mask.width + 3) & ~3;
  mask.bytes.assign(static_cast<std::size_t>(mask.stride) * mask.height, 0);

  // The image borrows mask.bytes, which must not be resized while it or the painter exists.
  QImage canvas(mask.bytes.data(), mask.width, mask.height, mask.stride, QImage::Format_Alpha8);
  QPainter painter(&canvas);
  const bool oneBit = hint == TextRenderingHint::SingleBitPerPixel ||
                      hint == TextRenderingHint::SingleBitPerPixelGridFit;
  painter.setRenderHint(QPainter::TextAntialiasing, !oneBit);
  painter.setRenderHint(QPainter::Antialiasing, !oneBit);
  painter.setFont(MakeQFont(font, hint));
  // Opaque, so the alpha stored for a pixel is the glyph's coverage alone.
  painter.setPen(QColor(0, 0, 0, 255));
  painter.translate(-mask.x, -mask.y);
  const QRectF box(layout.X, layout.Y, layout.Width, layout.Height);
  if (!(format.Flags & StringFormatFlagsNoClip)) painter.setClipRect(box);
  painter.drawText(box, QtAlignment(format),
                   QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

}  // namespace platform::graphics
