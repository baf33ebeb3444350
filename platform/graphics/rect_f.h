#pragma once

namespace platform::graphics {

// (X, Y, Width, Height) in pixels.
struct RectF {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;
};

}  // namespace platform::graphics
