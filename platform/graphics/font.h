#pragma once
// Font families by name, with the generic sans-serif family as the fallback, and fonts made
// from a family, an em size and style bits.
#include <memory>
#include <string>

#include "platform/graphics/status.h"

namespace platform::graphics {

enum FontStyle : int {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum class Unit : int { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

class FontFamily {
 public:
  // FontFamilyNotFound (and nullptr) for a family the system does not have.
  static std::unique_ptr<FontFamily> FromName(const std::u16string& name, Status* status = nullptr);
  static std::unique_ptr<FontFamily> GenericSansSerif();

  // The family's name as the font system knows it.
  const std::u16string& Name() const { return m_name; }

 private:
  explicit FontFamily(std::u16string name) : m_name(std::move(name)) {}
  std::u16string m_name;
};

class Font {
 public:
  // `emSize` in `unit` (only pixels are drawn as given; points take 96 per inch); `style`
  // is a set of FontStyle bits.
  Font(const FontFamily& family, float emSize, int style, Unit unit);

  const std::u16string& FamilyName() const { return m_family; }
  float EmSizePixels() const { return m_emPixels; }
  int Style() const { return m_style; }
  // InvalidParameter for an em size that is not positive or a style beyond the four bits.
  Status GetLastStatus() const { return m_status; }

 private:
  std::u16string m_family;
  float m_emPixels = 0;
  int m_style = 0;
  Status m_status = Status::Ok;
};

}  // namespace platform::graphics
