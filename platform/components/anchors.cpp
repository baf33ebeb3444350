/*
 * Places a control after its parent is resized, one axis at a time: AnchoredBounds applies Follow
 * to left and width, then to top and height, and joins the two spans. No state is kept between
 * calls.
 */
#include "platform/components/anchors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

struct Span {
  int Pos;
  int Size;
};

// In 64 bits: a stored form may put a control or its parent anywhere in the range.
Span Follow(int pos, int size, int before, int now, bool nearEdge, bool farEdge) {
  const std::int64_t grown = std::int64_t{now} - before;
  if (nearEdge && farEdge) return {pos, Saturated(std::max<std::int64_t>(0, size + grown))};
  if (farEdge) return {Saturated(pos + grown), size};
  if (nearEdge || before <= 0) return {pos, size};
  // A control 20 wide at 10, in a parent growing from 100 to 200, has its centre moved from 20 to
  // 40 and lands at 30. The return above for `before <= 0` keeps this division away from zero.
  const double centre = (pos + size / 2.0) * now / before;
  const double at = std::clamp(centre - size / 2.0, double{INT32_MIN}, double{INT32_MAX});
  return {static_cast<int>(std::lround(at)), size};
}

}  // namespace

TPlace AnchoredBounds(const TAnchorOrigin& origin, TAnchors anchors, int width, int height) {
  const TPlace& b = origin.Bounds;
  const Span x = Follow(b.Left, b.Width, origin.ParentWidth, width, anchors & AnchorBit(akLeft),
                        anchors & AnchorBit(akRight));
  const Span y = Follow(b.Top, b.Height, origin.ParentHeight, height, anchors & AnchorBit(akTop),
                        anchors & AnchorBit(akBottom));
  return {x.Pos, y.Pos, x.Size, y.Size};
}

}  // namespace platform
