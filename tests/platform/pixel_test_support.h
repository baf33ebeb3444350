#pragma once
// Helpers shared by the pixel kernel and resampler tests.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/graphics/blend.h"

namespace pixel_test {

// Runs `body` with the scalar row kernels and, where the processor has them, with the
// vector ones: both must meet the same expectations.
template <class Body>
void ForEachKernelSet(Body body) {
  namespace pg = platform::graphics;
  const bool was = pg::VectorKernelsInUse();
  pg::UseVectorKernels(false);
  {
    SCOPED_TRACE("scalar kernels");
    body();
  }
  if (pg::VectorKernelsAvailable()) {
    pg::UseVectorKernels(true);
    SCOPED_TRACE("vector kernels");
    body();
  }
  pg::UseVectorKernels(was);
}

// Channel c (0 B, 1 G, 2 R, 3 A) of a B, G, R, A pixel.
inline int Channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

}  // namespace pixel_test
