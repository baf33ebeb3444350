/*
 * Publishes a font's five values for stored forms and reports edits through OnChange. A setter
 * fires when SetField reports a new value, while Assign copies all five and fires at most once, so
 * a listening form refreshes its controls once per assignment.
 */
#include "platform/components/font.h"

#include "platform/components/class_info.h"

namespace platform {

const ClassInfo& TFont::StaticClass() {
  static const ClassInfo info =
      ClassBuilder<TFont>("TFont", &TPersistent::StaticClass())
          .Integer("Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET)
          // Fonts keep the numbers their stored forms were written with.
          .Color("Color", &TFont::Color, &TFont::SetColor, clWindowText, false)
          .Integer("Height", &TFont::Height, &TFont::SetHeight)
          .String("Name", &TFont::Name, &TFont::SetName)
          .Set("Style", &TFont::Style, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0u)
          .Build();
  return info;
}

void TFont::SetName(const std::string& Value) {
  if (SetField(FName, Value)) Changed();
}
void TFont::SetHeight(int Value) {
  if (SetField(FHeight, Value)) Changed();
}
// Element i is bit i, so bold with underline is 1 + 4 = 5.
void TFont::SetStyle(TFontStyles Value) {
  if (SetField(FStyle, Value)) Changed();
}
void TFont::SetColor(TColor Value) {
  if (SetField(FColor, Value)) Changed();
}
void TFont::SetCharset(std::uint8_t Value) {
  if (SetField(FCharset, Value)) Changed();
}

void TFont::Assign(const TPersistent* Source) {
  const auto* font = dynamic_cast<const TFont*>(Source);
  if (!font) return TPersistent::Assign(Source);
  // Compared before the copy, since afterwards nothing would differ; assigning a font to itself
  // therefore stays silent.
  const bool changed = FName != font->FName || FHeight != font->FHeight || FStyle != font->FStyle ||
                       FColor != font->FColor || FCharset != font->FCharset;
  FName = font->FName;
  FHeight = font->FHeight;
  FStyle = font->FStyle;
  FColor = font->FColor;
  FCharset = font->FCharset;
  // Fired last, so that a handler never sees a half-copied font.
  if (changed) Changed();
}

}  // namespace platform
