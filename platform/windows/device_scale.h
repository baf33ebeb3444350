#pragma once
// Logical and device pixels. Geometry is logical everywhere; a window on a screen of scale s
// shows a picture of device pixels, s of them per logical pixel (1, 1.25, 1.5, 2, 3). Each
// logical edge maps to the device edge nearest to it, so that rectangles that share an edge
// still share it in device pixels (no seams, no overlaps), and a size W from 0 becomes
// round(W * s), as the windows of the desktop do.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/windows/messages.h"

namespace platform {

// floor(v * s + 0.5), saturated to the int range. At scale 1 it is v.
inline int DeviceCoordinate(int v, double scale) {
  if (scale == 1.0) return v;
  const double d = std::floor(static_cast<double>(v) * scale + 0.5);
  return static_cast<int>(std::clamp(d, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

inline TRect DeviceRect(const TRect& r, double scale) {
  return {DeviceCoordinate(r.Left, scale), DeviceCoordinate(r.Top, scale), DeviceCoordinate(r.Right, scale),
          DeviceCoordinate(r.Bottom, scale)};
}

// The logical length a device length stands for: round(d / s). For a length made by
// DeviceCoordinate from 0 at a scale of at least 1 it gives the logical length back.
inline int LogicalLength(int d, double scale) {
  if (scale == 1.0) return d;
  return static_cast<int>(std::clamp(std::floor(static_cast<double>(d) / scale + 0.5), 0.0,
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// A scale a window may have: anything else (0, negative, not a number, absurd) counts as 1.
inline double SaneScale(double scale) { return scale >= 0.25 && scale <= 16.0 ? scale : 1.0; }

}  // namespace platform
