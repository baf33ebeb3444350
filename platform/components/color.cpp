#include "platform/components/color.h"

#include <array>
#include <utility>

#include "platform/runtime/sysutils.h"

namespace platform {
namespace {

struct NamedColor {
  TColor Color;
  const char* Name;
};

constexpr std::array<NamedColor, 25> kNames{{
    {clBlack, "clBlack"},         {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},         {clOlive, "clOlive"},
    {clNavy, "clNavy"},           {clPurple, "clPurple"},
    {clTeal, "clTeal"},           {clGray, "clGray"},
    {clSilver, "clSilver"},       {clRed, "clRed"},
    {clLime, "clLime"},           {clYellow, "clYellow"},
    {clBlue, "clBlue"},           {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},           {clWhite, "clWhite"},
    {clWindow, "clWindow"},       {clWindowText, "clWindowText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},     {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},   {clBtnText, "clBtnText"},
    {clBtnHighlight, "clBtnHighlight"},
}};

// The system colours of this desktop, by code.
std::uint32_t SystemRgb(int code) {
  switch (code) {
    case 5: return 0xFFFFFF;   // window background
    case 8: return 0x000000;   // window text
    case 13: return 0x3584E4;  // selection
    case 14: return 0xFFFFFF;  // selected text
    case 15: return 0xEFEFEF;  // face of buttons, panels and dialogs
    case 16: return 0xA0A0A0;  // shadow edge
    case 17: return 0x6D6D6D;  // disabled text
    case 18: return 0x000000;  // button text
    case 20: return 0xFFFFFF;  // highlight edge
    default: return 0x000000;
  }
}

}  // namespace

std::uint32_t ColorToRgb(TColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  if (bits & 0xFF000000u) return SystemRgb(static_cast<int>(bits & 0xFF));
  // Stored as blue, green, red from the high byte down.
  return ((bits & 0xFF) << 16) | (bits & 0xFF00) | ((bits >> 16) & 0xFF);
}

std::optional<std::string> ColorToIdent(TColor color) {
  for (const NamedColor& n : kNames)
    if (n.Color == color) return std::string(n.Name);
  return std::nullopt;
}

std::optional<TColor> IdentToColor(const std::string& ident) {
  for (const NamedColor& n : kNames)
    if (SameText(ident, n.Name)) return n.Color;
  return std::nullopt;
}

}  // namespace platform
