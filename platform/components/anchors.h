#pragma once
// How a control follows its parent's client area: anchored edges keep their distance to
// the parent's edges when it is resized; aligned controls fill a side of it.
#include <cstdint>

#include "platform/windows/messages.h"

namespace platform {

// Elements of an anchor set; the set keeps element i as bit i.
enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned;
inline constexpr TAnchors AnchorBit(TAnchorKind k) { return 1u << k; }
inline constexpr TAnchors kDefaultAnchors = AnchorBit(akLeft) | AnchorBit(akTop);

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A control's position and size as they were given. Unlike a TRect it holds every place a
// stored form may name: the far edges of a control near the end of the range lie beyond it.
struct TPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  // Its edges; those beyond the range saturate.
  TRect Edges() const {
    return {Left, Top, Saturated(std::int64_t{Left} + Width), Saturated(std::int64_t{Top} + Height)};
  }
  friend bool operator==(const TPlace&, const TPlace&) = default;
};

// Where a control stood when the program last placed it, and the size of its parent's
// client area then. Anchoring always starts from here, so shrinking a parent below a
// control's size and growing it back gives the control its place back.
struct TAnchorOrigin {
  TPlace Bounds;
  int ParentWidth = 0;
  int ParentHeight = 0;
};

// The bounds of a control placed at `origin` once its parent's client area is
// `width` x `height`. Per axis: both edges anchored, the control stretches (not below 0);
// only the far edge (right, bottom), it moves with that edge; only the near edge, it stays;
// neither, its centre keeps its proportional place. Positions beyond the range saturate.
TPlace AnchoredBounds(const TAnchorOrigin& origin, TAnchors anchors, int width, int height);

}  // namespace platform
