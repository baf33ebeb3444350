#pragma once
// The one pass a frame's present makes over each damaged row: straight pixels premultiplied
// (and the window's constant alpha applied) and compared with the row the window shows, in
// place, so that only what differs is written and sent, and the shape is recomputed only
// when a pixel's visibility changed.
#include <cstdint>

namespace platform::graphics {

// What one row's pass found: the first and one past the last pixel that changed (both the
// row's length when none did), and whether any changed pixel went from alpha 0 to more or
// back.
struct RowChange {
  int First = 0;
  int Last = 0;
  bool ShownChanged = false;
  bool Empty() const { return First >= Last; }
  bool operator==(const RowChange&) const = default;
};

// shown[i] becomes src[i] premultiplied (B*A/255, G*A/255, R*A/255, A, rounded) with each
// byte then times constantAlpha / 255, rounded: what premultiplying and then applying the
// constant alpha to the whole byte run give. Pixels that already hold that are not
// written. n may be 0.
RowChange PremultiplyCompareRow(const std::uint32_t* src, std::uint32_t* shown, int n, std::uint8_t constantAlpha);

// The reference the vector version is tested against; the dispatcher above picks the
// vector one while VectorKernelsInUse() (platform/graphics/blend.h).
RowChange PremultiplyCompareRowScalar(const std::uint32_t* src, std::uint32_t* shown, int n,
                                      std::uint8_t constantAlpha);
RowChange PremultiplyCompareRowAvx2(const std::uint32_t* src, std::uint32_t* shown, int n,
                                    std::uint8_t constantAlpha);

}  // namespace platform::graphics
