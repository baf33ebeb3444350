#pragma once
// The parts of a picture that changed since it was last shown, as a few rectangles. Added
// rectangles are cut to the picture and merged with those they overlap or touch when the
// merged one costs little more than the two; past a handful the whole bounding rectangle is
// kept, so that a frame never walks a long list.
#include <cstddef>
#include <vector>

#include "platform/windows/messages.h"

namespace platform {

class DamageRegion {
 public:
  static constexpr std::size_t kMaxRects = 8;

  // The picture's extent; rectangles are cut to it. A change of it damages all of it.
  void SetBounds(const TRect& bounds);
  const TRect& Bounds() const { return bounds_; }
  void Add(const TRect& r);
  void AddAll() { Add(bounds_); }
  bool Empty() const { return rects_.empty(); }
  const std::vector<TRect>& Rects() const { return rects_; }
  // Hands the rectangles over and starts empty.
  std::vector<TRect> Take();

 private:
  TRect bounds_;
  std::vector<TRect> rects_;
};

}  // namespace platform
