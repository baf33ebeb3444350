#pragma once
// The platform's font description: family name, height in pixels, style set and colour.
#include <cstdint>
#include <string>

#include "platform/components/color.h"
#include "platform/components/persistent.h"

namespace platform {

// Elements of a font's style set; the set keeps element i as bit i.
enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;
inline constexpr TFontStyles FontStyleBit(TFontStyle s) { return 1u << s; }

inline constexpr std::uint8_t DEFAULT_CHARSET = 1;

class TFont : public TPersistent {
 public:
  static const ClassInfo& StaticClass();
  const ClassInfo& GetClass() const override { return StaticClass(); }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // Negative: the character height without internal leading.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  std::uint8_t Charset() const { return FCharset; }
  void SetCharset(std::uint8_t Value);

  void Assign(const TPersistent* Source) override;

  // Fires after every change of a value.
  TNotifyEvent OnChange;

 private:
  void Changed() { OnChange(this); }

  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  std::uint8_t FCharset = DEFAULT_CHARSET;
};

}  // namespace platform
