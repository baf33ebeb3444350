#pragma once
// Where a picture sits inside a layer control, and which way a pressed button's picture moves.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/messages.h"

namespace layers {

enum TImageState : std::uint8_t {
  isLeft,
  isLeftTop,
  isTop,
  isTopRight,
  isRight,
  isRightBottom,
  isBottom,
  isBottomLeft,
  isCenter,
};

// The value names in ordinal order, as the stored forms write them.
const std::vector<std::string>& ImageStateNames();

// The top-left corner of a w x h picture anchored by `State` in a W x H control. Halves
// truncate toward zero, so a picture larger than the control moves up and left by the
// smaller half. A value past isCenter anchors as isCenter.
platform::TPoint ImageStatePosition(TImageState State, int W, int H, int w, int h);

// The unit direction (-1, 0 or 1 on each axis) in which a pressed button's picture moves
// when `State` is its press direction; (0, 0) for isCenter and any value past it.
platform::TPoint ImageStatePressDirection(TImageState State);

}  // namespace layers
