#include "platform/components/anchors.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Span {
  int Pos;
  int Size;
};

Span Follow(int pos, int size, int before, int now, bool nearEdge, bool farEdge) {
  const int grown = now - before;
  if (nearEdge && farEdge) return {pos, std::max(0, size + grown)};
  if (farEdge) return {pos + grown, size};
  if (nearEdge || before <= 0) return {pos, size};
  const double centre = (pos + size / 2.0) * now / before;
  return {static_cast<int>(std::lround(centre - size / 2.0)), size};
}

}  // namespace

TRect AnchoredBounds(const TAnchorOrigin& origin, TAnchors anchors, int width, int height) {
  const TRect& b = origin.Bounds;
  const Span x = Follow(b.Left, b.Width(), origin.ParentWidth, width, anchors & AnchorBit(akLeft),
                        anchors & AnchorBit(akRight));
  const Span y = Follow(b.Top, b.Height(), origin.ParentHeight, height, anchors & AnchorBit(akTop),
                        anchors & AnchorBit(akBottom));
  return {x.Pos, y.Pos, x.Pos + x.Size, y.Pos + y.Size};
}

}  // namespace platform
