#pragma once
// The few operations on window-system rectangles that damage tracking needs. A rectangle
// with no width or no height is empty; every empty rectangle counts as the same nothing.
#include <algorithm>
#include <cstdint>

#include "platform/windows/messages.h"

namespace platform {

inline bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The common part; {} when they do not overlap.
inline TRect IntersectRects(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  return IsEmptyRect(r) ? TRect{} : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline TRect UnionRects(const TRect& a, const TRect& b) {
  if (IsEmptyRect(a)) return IsEmptyRect(b) ? TRect{} : b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

inline std::int64_t RectArea(const TRect& r) {
  return IsEmptyRect(r) ? 0 : std::int64_t{r.Width()} * r.Height();
}

}  // namespace platform
