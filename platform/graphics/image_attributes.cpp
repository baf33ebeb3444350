/*
 * Keeps a colour matrix and classifies it once, when it is set, so drawing can read ConstantAlpha
 * instead of testing the coefficients each time.
 */
#include "platform/graphics/image_attributes.h"

#include <cmath>

namespace platform::graphics {

Status ImageAttributes::SetColorMatrix(ColorAdjustType type, bool enable, const ColorMatrix* matrix,
                                       const ColorMatrix* grayMatrix, ColorMatrixFlags flags) {
  if (type != ColorAdjustType::Default || grayMatrix || flags != ColorMatrixFlags::Default)
    return Status::NotImplemented;
  if (!enable) {
    m_enabled = false;
    m_constantAlpha = 255;
    return Status::Ok;
  }
  if (!matrix) return Status::InvalidParameter;
  m_matrix = *matrix;
  m_enabled = true;
  // Column 4 of the result is the constant 1 and is not used.
  bool alphaOnly = true;
  for (int i = 0; i < 5 && alphaOnly; ++i)
    for (int j = 0; j < 4; ++j) {
      // The colour rows must be identity and the offset row 0; only m[3][3] is free.
      const float want = (i == j && i < 3) ? 1.0f : 0.0f;
      if (i == 3 && j == 3) continue;
      if (m_matrix.m[i][j] != want) {
        alphaOnly = false;
        break;
      }
    }
  const float a = m_matrix.m[3][3];
  // A factor of 0.5 gives lround(127.5) = 128; NaN fails the range test and gives -1.
  m_constantAlpha = (alphaOnly && a >= 0.0f && a <= 1.0f) ? static_cast<int>(std::lround(a * 255.0f)) : -1;
  return Status::Ok;
}

}  // namespace platform::graphics
