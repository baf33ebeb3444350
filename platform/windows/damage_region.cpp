#include "platform/windows/damage_region.h"

#include <utility>

#include "platform/windows/rect_math.h"

namespace platform {

namespace {
// Merging two rectangles is worth it when the merged one is at most this much larger than
// the two together: one clear, compose and put instead of two, for a few more pixels.
constexpr std::int64_t kSlackNumerator = 5;
constexpr std::int64_t kSlackDenominator = 4;

bool Touch(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}
}  // namespace

void DamageRegion::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  rects_.clear();
  AddAll();
}

void DamageRegion::Add(const TRect& added) {
  TRect r = IntersectRects(added, bounds_);
  if (IsEmptyRect(r)) return;
  // Merged until no kept rectangle is worth merging with the growing one.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
      const TRect& e = rects_[i];
      const TRect u = UnionRects(e, r);
      if (u == e) return;  // already held
      if (!Touch(e, r) ||
          RectArea(u) * kSlackDenominator > (RectArea(e) + RectArea(r)) * kSlackNumerator)
        continue;
      r = u;
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
  rects_.push_back(r);
  if (rects_.size() > kMaxRects) {
    TRect all;
    for (const TRect& e : rects_) all = UnionRects(all, e);
    rects_.assign(1, all);
  }
}

std::vector<TRect> DamageRegion::Take() {
  std::vector<TRect> out;
  out.swap(rects_);
  return out;
}

}  // namespace platform
