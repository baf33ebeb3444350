/*
 * Picks the vector or the scalar pass anew for each call. The scalar loop computes a pixel,
 * compares it with the shown row and widens the changed range on a difference.
 */
#include "platform/graphics/premultiply_compare.h"

#include "platform/graphics/blend.h"

namespace platform::graphics {

RowChange PremultiplyCompareRowScalar(const std::uint32_t* src, std::uint32_t* shown, int n,
                                      std::uint8_t constantAlpha) {
  const std::uint32_t ca = constantAlpha;
  int first = n, last = n;
  bool shownChanged = false;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t a = s >> 24;
    std::uint32_t b = Div255((s & 0xFF) * a);
    std::uint32_t g = Div255(((s >> 8) & 0xFF) * a);
    std::uint32_t r = Div255(((s >> 16) & 0xFF) * a);
    std::uint32_t pa = a;
    // Rounded a second time on purpose: colour 1 at alpha 128 gives 1, and constant alpha 128
    // leaves 1, where one combined division would give 0.
    if (ca != 255) {
      b = Div255(b * ca);
      g = Div255(g * ca);
      r = Div255(r * ca);
      pa = Div255(pa * ca);
    }
    const std::uint32_t p = (pa << 24) | (r << 16) | (g << 8) | b;
    const std::uint32_t old = shown[i];
    if (p == old) continue;
    shown[i] = p;
    if (first == n) first = i;
    // Changes at pixels 2 and 5 give 2 and 6; equal pixels between them fall inside the range.
    last = i + 1;
    shownChanged = shownChanged || ((p >> 24) == 0) != ((old >> 24) == 0);
  }
  if (first == n) last = n;
  return {first, last, shownChanged};
}

RowChange PremultiplyCompareRow(const std::uint32_t* src, std::uint32_t* shown, int n, std::uint8_t constantAlpha) {
  return VectorKernelsInUse() ? PremultiplyCompareRowAvx2(src, shown, n, constantAlpha)
                              : PremultiplyCompareRowScalar(src, shown, n, constantAlpha);
}

}  // namespace platform::graphics
