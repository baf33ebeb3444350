/*
 * Blends two pictures of one size into a third, row by row, and on request gathers the bounding
 * rectangle of the pixels that changed. The size and emptiness checks come first, so the loop
 * walks only images that have pixels.
 */
#include "imaging/fade_blend.h"

#include <algorithm>

#include "platform/graphics/blend.h"

namespace imaging {

bool DrawFade32(const TBitmap32& Old, std::uint8_t OldAlpha, const TBitmap32& New, std::uint8_t NewAlpha,
                TBitmap32& Dest, platform::TRect* Changed) {
  if (Changed) *Changed = {};
  const int w = Dest.Width(), h = Dest.Height();
  if (Old.Width() != w || Old.Height() != h || New.Width() != w || New.Height() != h) return false;
  if (w == 0 || h == 0) return true;
  const platform::graphics::Image& oldImage = Old.Image();
  const platform::graphics::Image& newImage = New.Image();
  platform::graphics::Image& destImage = Dest.Image();
  // Equal negative sides get past the checks above, but such images have no rows to read.
  if (oldImage.Empty() || newImage.Empty() || destImage.Empty()) return false;
  for (int y = 0; y < h; ++y) {
    const auto* oldRow = reinterpret_cast<const std::uint32_t*>(oldImage.Bits() + static_cast<std::ptrdiff_t>(y) * oldImage.Stride());
    const auto* newRow = reinterpret_cast<const std::uint32_t*>(newImage.Bits() + static_cast<std::ptrdiff_t>(y) * newImage.Stride());
    auto* destRow = reinterpret_cast<std::uint32_t*>(destImage.Bits() + static_cast<std::ptrdiff_t>(y) * destImage.Stride());
    if (!Changed) {
      platform::graphics::FadeRow(oldRow, newRow, destRow, w, OldAlpha, NewAlpha);
      continue;
    }
    int first = 0, last = 0;
    platform::graphics::FadeRowChanged(oldRow, newRow, destRow, w, OldAlpha, NewAlpha, first, last);
    if (first == last) continue;
    // Rows run downwards, so Top stays at the first changed row. If row 2 changes from 3 up to 7
    // and row 5 from 1 up to 4, the bounds go from {3, 2, 7, 3} to {1, 2, 7, 6}; right and bottom
    // are exclusive.
    if (platform::IsEmptyRect(*Changed))
      *Changed = {first, y, last, y + 1};
    else
      *Changed = {std::min(Changed->Left, first), Changed->Top, std::max(Changed->Right, last), y + 1};
  }
  return true;
}

}  // namespace imaging
