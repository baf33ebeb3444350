#include "imaging/fade_step.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

constexpr double kDegree = 0.017453292519943295;  // pi / 180

double SinDeg(std::int32_t degrees) { return std::sin(degrees * kDegree); }
double CosDeg(std::int32_t degrees) { return std::cos(degrees * kDegree); }

// Round to nearest, ties to even (the default rounding mode), kept inside 0 .. A: a phase
// someone set outside the curve's range must not wrap a byte.
std::uint8_t Alpha(double value, std::uint8_t A) {
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, static_cast<double>(A)));
}

// What every curve does after giving its alphas.
bool Advance(std::int32_t& Phase, std::int32_t Step, std::int32_t End) {
  const std::int32_t entry = Phase;
  // In 64 bits: a phase near the top of the range plus a large step must not overflow.
  Phase = static_cast<std::int32_t>(std::min<std::int64_t>(End, std::int64_t{entry} + std::max(Step, 1)));
  return entry < End;
}

}  // namespace

bool FadeLine(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha, std::uint8_t& NewAlpha) {
  const std::int32_t p = Phase;
  OldAlpha = Alpha(A - p, A);
  NewAlpha = Alpha(p, A);
  return Advance(Phase, Step, A);
}

bool FadeSinCos(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                std::uint8_t& NewAlpha) {
  const std::int32_t p = Phase;
  OldAlpha = Alpha(A - A * SinDeg(p), A);
  NewAlpha = Alpha(A - A * CosDeg(p), A);
  return Advance(Phase, Step, 90);
}

bool FadeLineCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                      std::uint8_t& NewAlpha) {
  const std::int32_t p = Phase;
  OldAlpha = p <= A ? A : Alpha(2.0 * A - p, A);
  NewAlpha = p <= A ? Alpha(p, A) : A;
  return Advance(Phase, Step, 2 * A);
}

bool FadeSinCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                     std::uint8_t& NewAlpha) {
  const std::int32_t p = Phase;
  OldAlpha = p <= 90 ? A : Alpha(A * CosDeg(p - 90), A);
  NewAlpha = p <= 90 ? Alpha(A * SinDeg(p), A) : A;
  return Advance(Phase, Step, 180);
}

bool FadeCosCoherent(std::int32_t& Phase, std::int32_t Step, std::uint8_t A, std::uint8_t& OldAlpha,
                     std::uint8_t& NewAlpha) {
  const std::int32_t p = Phase;
  OldAlpha = p <= 90 ? A : Alpha(A - A * SinDeg(p - 90), A);
  NewAlpha = p <= 90 ? Alpha(A - A * CosDeg(p), A) : A;
  return Advance(Phase, Step, 180);
}

}  // namespace imaging
