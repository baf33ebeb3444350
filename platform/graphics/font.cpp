/*
 * Resolves font family names through Qt and turns em sizes into pixels. Both family lookups first
 * make sure a Qt GUI application exists, which the font database needs. A named lookup can fail,
 * while the generic one always yields a family; a font copies the family's name and records a bad
 * size or style in its status instead of throwing.
 */
#include "platform/graphics/font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "platform/graphics/gui_support.h"

namespace platform::graphics {

std::unique_ptr<FontFamily> FontFamily::FromName(const std::u16string& name, Status* status) {
  const QString wanted = QString::fromStdU16String(name).trimmed();
  if (!wanted.isEmpty() && EnsureGuiApplication()) {
    for (const QString& family : QFontDatabase::families()) {
      // The database lists "Family [Foundry]" where two foundries share a name.
      const QString plain = family.section(QLatin1String(" ["), 0, 0);
      if (plain.compare(wanted, Qt::CaseInsensitive) == 0) {
        if (status) *status = Status::Ok;
        return std::unique_ptr<FontFamily>(new FontFamily(plain.toStdU16String()));
      }
    }
  }
  if (status) *status = Status::FontFamilyNotFound;
  return nullptr;
}

std::unique_ptr<FontFamily> FontFamily::GenericSansSerif() {
  QString resolved = QStringLiteral("sans-serif");
  if (EnsureGuiApplication()) {
    QFont font(resolved);
    font.setStyleHint(QFont::SansSerif);
    // QFontInfo reports the family Qt really matched, not the one asked for.
    resolved = QFontInfo(font).family();
  }
  return std::unique_ptr<FontFamily>(new FontFamily(resolved.toStdU16String()));
}

Font::Font(const FontFamily& family, float emSize, int style, Unit unit)
    : m_family(family.Name()), m_style(style) {
  float pixels = emSize;
  switch (unit) {
    case Unit::Pixel: case Unit::World: case Unit::Display: break;
    // At 96 pixels per inch, 12 points become 16 pixels.
    case Unit::Point: pixels = emSize * 96.0f / 72.0f; break;
    case Unit::Inch: pixels = emSize * 96.0f; break;
    case Unit::Document: pixels = emSize * 96.0f / 300.0f; break;
    case Unit::Millimeter: pixels = emSize * 96.0f / 25.4f; break;
  }
  m_emPixels = pixels;
  // Written as a negated comparison so that a NaN size is refused too.
  if (!(pixels > 0) || (style & ~0xF) != 0) m_status = Status::InvalidParameter;
}

}  // namespace platform::graphics
