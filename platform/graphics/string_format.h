#pragma once
// Placement of text in its layout rectangle.

namespace platform::graphics {

enum class StringAlignment : int { Near = 0, Center = 1, Far = 2 };

enum StringFormatFlags : int {
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsNoClip = 0x4000,
};

// With no flags, words wrap at the rectangle's width and the text is clipped to it.
struct StringFormat {
  int Flags = 0;
  int Language = 0;  // neutral
  StringAlignment Align = StringAlignment::Near;
  StringAlignment LineAlign = StringAlignment::Near;
};

}  // namespace platform::graphics
