#include "layers/image_state.h"

#include <iterator>

namespace layers {

namespace {

// Per value: where the picture's left and top come from on each axis (0: the start, 1: the
// middle, 2: the far end), and the press direction.
struct Anchor {
  int x, y;
  int dx, dy;
};
constexpr Anchor kAnchors[] = {
    {0, 1, -1, 0},   // isLeft
    {0, 0, -1, -1},  // isLeftTop
    {1, 0, 0, -1},   // isTop
    {2, 0, 1, -1},   // isTopRight
    {2, 1, 1, 0},    // isRight
    {2, 2, 1, 1},    // isRightBottom
    {1, 2, 0, 1},    // isBottom
    {0, 2, -1, 1},   // isBottomLeft
    {1, 1, 0, 0},    // isCenter
};

const Anchor& AnchorOf(TImageState State) {
  return State < std::size(kAnchors) ? kAnchors[State] : kAnchors[isCenter];
}

int Place(int where, int outer, int inner) {
  switch (where) {
    case 0: return 0;
    case 1: return (outer - inner) / 2;  // C++ division truncates toward zero, as required
    default: return outer - inner;
  }
}

}  // namespace

const std::vector<std::string>& ImageStateNames() {
  static const std::vector<std::string> names = {"isLeft",   "isLeftTop", "isTop",        "isTopRight", "isRight",
                                                 "isRightBottom", "isBottom", "isBottomLeft", "isCenter"};
  return names;
}

platform::TPoint ImageStatePosition(TImageState State, int W, int H, int w, int h) {
  const Anchor& a = AnchorOf(State);
  return {Place(a.x, W, w), Place(a.y, H, h)};
}

platform::TPoint ImageStatePressDirection(TImageState State) {
  const Anchor& a = AnchorOf(State);
  return {a.dx, a.dy};
}

}  // namespace layers
