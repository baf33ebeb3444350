#pragma once
// Colour adjustment for drawing an image: a 5 x 5 matrix applied to each source pixel's
// (R, G, B, A, 1), channels scaled to 0..1, results clamped.
#include <cstdint>

#include "platform/graphics/status.h"

namespace platform::graphics {

struct ColorMatrix {
  float m[5][5] = {};
};

enum class ColorAdjustType : int { Default = 0, Bitmap = 1, Brush = 2, Pen = 3, Text = 4 };
enum class ColorMatrixFlags : int { Default = 0, SkipGrays = 1, AltGray = 2 };

class ImageAttributes {
 public:
  // Only the default adjustment type, the default flags and no grey matrix are supported.
  Status SetColorMatrix(ColorAdjustType type, bool enable, const ColorMatrix* matrix,
                        const ColorMatrix* grayMatrix = nullptr,
                        ColorMatrixFlags flags = ColorMatrixFlags::Default);

  bool HasMatrix() const { return m_enabled; }
  const ColorMatrix& Matrix() const { return m_matrix; }
  // A matrix that only scales alpha by a factor in 0..1 is a constant alpha (0..255):
  // drawing then needs no temporary image. -1 for any other matrix.
  int ConstantAlpha() const { return m_constantAlpha; }

 private:
  ColorMatrix m_matrix;
  bool m_enabled = false;
  int m_constantAlpha = 255;
};

}  // namespace platform::graphics
