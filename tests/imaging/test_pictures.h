/*
 * Reads and writes 32-bit pixels straight in a bitmap's memory, and builds on that to fill,
 * compare and print pictures. Coordinates are not checked, so callers keep them inside the bitmap.
 */
#pragma once
// Small pictures and pixel helpers for the imaging tests.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/bitmap32.h"

namespace imaging::test {

// Rows are found through the stride, and y is widened first so that the product is not computed in
// int. Copying with memcpy avoids alignment and aliasing trouble.
inline std::uint32_t PixelOf(const platform::graphics::Image& image, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, image.Bits() + static_cast<std::ptrdiff_t>(y) * image.Stride() + 4 * x, 4);
  return v;
}
inline std::uint32_t PixelOf(const TBitmap32& b, int x, int y) { return PixelOf(b.Image(), x, y); }

inline void SetPixelOf(TBitmap32& b, int x, int y, std::uint32_t v) {
  std::memcpy(b.Image().Bits() + static_cast<std::ptrdiff_t>(y) * b.Image().Stride() + 4 * x, &v, 4);
}

// Every pixel different and every alpha present, hidden colours under alpha 0 included.
inline void Paint(TBitmap32& b, std::uint32_t seed = 1) {
  // Unsigned arithmetic wraps by definition, so the same seed and size give the same picture on
  // any platform.
  std::uint32_t s = seed * 2654435761u + 12345;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      s = s * 1664525u + 1013904223u;
      SetPixelOf(b, x, y, s);
    }
}

inline void FillWith(TBitmap32& b, std::uint32_t v) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) SetPixelOf(b, x, y, v);
}

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
  return true;
}

// Gives the largest difference in a single channel, not the sum: 0xFF808080 against 0xFF7F8280
// gives 2. The casts to int keep the subtraction from wrapping below zero.
inline int Distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int s = 0; s < 32; s += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
  return worst;
}

inline std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

}  // namespace imaging::test
