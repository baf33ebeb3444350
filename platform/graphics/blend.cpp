/*
 * Blends, fades and converts rows of 32-bit pixels, with alpha in the top byte, then red, green
 * and blue. Integer pixels hold straight colours, except for the output of PremultiplyRow; float
 * rows hold four values per pixel in the order blue, green, red, alpha, premultiplied and on a 0
 * to 255 scale. The Scalar functions carry out the arithmetic one pixel at a time. The functions
 * without a suffix choose on each call between them and their AVX2 counterparts, by one flag
 * shared by the whole process.
 */
#include "platform/graphics/blend.h"

#include <algorithm>

namespace platform::graphics {

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFFu;

// Source-over of one straight pixel whose alpha `sa` is already scaled.
inline std::uint32_t OverPixel(std::uint32_t s, std::uint32_t sa, std::uint32_t d) {
  const std::uint32_t da = d >> 24;
  if (sa == 255) return (s & kRgb) | 0xFF000000u;
  // A transparent destination becomes plain 0, so that no stray colour survives under alpha 0.
  if (sa == 0) return da != 0 ? d : 0u;
  if (da == 0) return (s & kRgb) | (sa << 24);
  const std::uint32_t t = 255 - sa;
  if (da == 255) {
    // The weights sa and t add up to 255, so the sum is at most 255 * 255 and the quotient fits a
    // byte.
    const std::uint32_t b = Div255((s & 0xFF) * sa + (d & 0xFF) * t);
    const std::uint32_t g = Div255(((s >> 8) & 0xFF) * sa + ((d >> 8) & 0xFF) * t);
    const std::uint32_t r = Div255(((s >> 16) & 0xFF) * sa + ((d >> 16) & 0xFF) * t);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  // Both partly transparent: Co = (Cs*as*255 + Cd*ad*(255-as)) / (as*255 + ad*(255-as)).
  const std::uint32_t dat = da * t;
  // Both alphas are above 0 here, so the divisor is too. With sa = 128 and da = 128, dat is 128 *
  // 127 = 16256 and ao255 is 32640 + 16256 = 48896, an alpha of about 192. White over black then
  // gives 255 * 32640 / 48896, which rounds to 170.
  const std::uint32_t ao255 = sa * 255 + dat;
  const std::uint32_t sa255 = sa * 255;
  const float inv = 1.0f / static_cast<float>(ao255);
  auto channel = [&](int shift) {
    // At most 255 * 65025 = 16581375, which is below 2^24, so the conversion to float is exact.
    const std::uint32_t num = ((s >> shift) & 0xFF) * sa255 + ((d >> shift) & 0xFF) * dat;
    return static_cast<std::uint32_t>(static_cast<float>(num) * inv + 0.5f);
  };
  return (Div255(ao255) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Source-over with the source alpha scaled by a constant alpha: `sa2` = alpha * source
// alpha on the 0..65025 scale, kept unrounded so that the colours stay within one unit.
inline std::uint32_t OverPixelScaled(std::uint32_t s, std::uint32_t sa2, std::uint32_t d) {
  const std::uint32_t da = d >> 24;
  if (sa2 == 0) return da != 0 ? d : 0u;
  if (da == 0) {
    // Over nothing, the alpha has to fit a byte at once. A very faint source can come out as 0,
    // and then its colour is dropped too.
    const std::uint32_t a = Div255(sa2);
    return a != 0 ? (s & kRgb) | (a << 24) : 0u;
  }
  const float as = static_cast<float>(sa2) * (1.0f / 65025.0f);
  const float dat = static_cast<float>(da) * (1.0f / 255.0f) * (1.0f - as);
  const float ao = as + dat;
  const std::uint32_t ai = static_cast<std::uint32_t>(ao * 255.0f + 0.5f);
  if (ai == 0) return 0u;
  // The two weights add up to 1, so each channel is a mean of source and destination and needs no
  // clamp.
  const float ks = as / ao, kd = dat / ao;
  auto channel = [&](int shift) {
    return static_cast<std::uint32_t>(static_cast<float>((s >> shift) & 0xFF) * ks +
                                      static_cast<float>((d >> shift) & 0xFF) * kd + 0.5f);
  };
  return (ai << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rounds to nearest by adding a half and cutting off: 254.6 becomes 255. The value must not be
// negative, and callers clamp or derive it accordingly.
inline std::uint32_t ToByte(float v) { return static_cast<std::uint32_t>(v + 0.5f); }

}  // namespace

void BlendRowOverScalar(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  if (alpha == 255) {
    for (int i = 0; i < n; ++i) dst[i] = OverPixel(src[i], src[i] >> 24, dst[i]);
  } else {
    // The product is handed on undivided: source alpha 200 at alpha 128 gives 25600 of 65025,
    // where a byte would already have lost the fraction.
    for (int i = 0; i < n; ++i) dst[i] = OverPixelScaled(src[i], (src[i] >> 24) * alpha, dst[i]);
  }
}

void CopyRowAlphaScalar(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                  std::uint8_t alpha) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    // The colour stays even where the alpha becomes 0, unlike in CopyRowOverClearScalar. The
    // __restrict on both rows means they must not overlap.
    dst[i] = (s & kRgb) | (Div255((s >> 24) * alpha) << 24);
  }
}

void CopyRowOverClearScalar(const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n,
                            std::uint8_t alpha) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t a = Div255((s >> 24) * alpha);
    // The same result as blending onto a cleared row, without reading the destination.
    dst[i] = a != 0 ? (s & kRgb) | (a << 24) : 0u;
  }
}

void FadeRowScalar(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                   std::uint8_t oldAlpha, std::uint8_t newAlpha) {
  for (int i = 0; i < n; ++i) {
    // The older look over transparent black: its colour with the scaled alpha.
    const std::uint32_t o = older[i];
    const std::uint32_t a = Div255((o >> 24) * oldAlpha);
    const std::uint32_t d = a != 0 ? (o & kRgb) | (a << 24) : 0u;
    const std::uint32_t s = newer[i];
    // `d` stands in for the destination, so what `dst` held before has no influence. The newer
    // look goes over the faded older one, by the exact integer path when it is at full strength.
    dst[i] = newAlpha == 255 ? OverPixel(s, s >> 24, d) : OverPixelScaled(s, (s >> 24) * newAlpha, d);
  }
}

void FadeRowChangedScalar(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                          std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last) {
  // The result is the half-open range [first, last) around the pixels that changed, with both 0
  // when none did. Changes at pixels 3 and 7 give 3 and 8; the unchanged ones between them are
  // included.
  first = last = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t was = dst[i];
    // Fading one pixel at a time lets the old value be compared, while the arithmetic stays that
    // of FadeRowScalar.
    FadeRowScalar(older + i, newer + i, dst + i, 1, oldAlpha, newAlpha);
    if (dst[i] == was) continue;
    // Equal bounds mean that nothing has been found yet: after the first hit `last` is greater
    // than `first`.
    if (first == last) first = i;
    last = i + 1;
  }
}

void StoreRowCopyScalar(const float* __restrict p, std::uint32_t* __restrict dst, int n) {
  for (int i = 0; i < n; ++i) {
    const float a = Clamp(p[4 * i + 3], 0.0f, 255.0f);
    const std::uint32_t ai = ToByte(a);
    // A pixel whose alpha rounds to 0 becomes transparent black.
    const float inv = ai != 0 ? 255.0f / a : 0.0f;
    // A premultiplied colour cannot exceed its alpha, so it is clamped to it before the division;
    // otherwise the straight value could pass 255. Alpha 100 with blue 40 gives 40 * 2.55 = 102.
    const std::uint32_t b = ToByte(Clamp(p[4 * i + 0], 0.0f, a) * inv);
    const std::uint32_t g = ToByte(Clamp(p[4 * i + 1], 0.0f, a) * inv);
    const std::uint32_t r = ToByte(Clamp(p[4 * i + 2], 0.0f, a) * inv);
    dst[i] = (ai << 24) | (r << 16) | (g << 8) | b;
  }
}

void StoreRowOverScalar(const float* __restrict p, std::uint32_t* __restrict dst, int n) {
  constexpr float k1_255 = 1.0f / 255.0f;
  for (int i = 0; i < n; ++i) {
    const float as = Clamp(p[4 * i + 3], 0.0f, 255.0f);
    const std::uint32_t d = dst[i];
    const float da = static_cast<float>(d >> 24);
    const float t = 1.0f - as * k1_255;
    const float dat = da * t;         // destination's share of the result's alpha
    // Source-over for premultiplied values. With as = 102 over an opaque pixel, t is 0.6, dat is
    // 153 and ao is 255. A source channel of 51 over a destination channel of 200 then gives 51 +
    // 200 * 0.6 = 171.
    const float ao = as + dat;
    const std::uint32_t ai = ToByte(ao);
    const float inv = ai != 0 ? 255.0f / ao : 0.0f;
    const float dw = dat * k1_255;    // turns a straight destination colour into its share
    // The inner clamp keeps the source colour within its alpha; the outer one catches float
    // rounding just outside the byte range.
    const std::uint32_t b = ToByte(Clamp((Clamp(p[4 * i + 0], 0.0f, as) + static_cast<float>(d & 0xFF) * dw) * inv, 0.0f, 255.0f));
    const std::uint32_t g = ToByte(Clamp((Clamp(p[4 * i + 1], 0.0f, as) + static_cast<float>((d >> 8) & 0xFF) * dw) * inv, 0.0f, 255.0f));
    const std::uint32_t r = ToByte(Clamp((Clamp(p[4 * i + 2], 0.0f, as) + static_cast<float>((d >> 16) & 0xFF) * dw) * inv, 0.0f, 255.0f));
    dst[i] = (ai << 24) | (r << 16) | (g << 8) | b;
  }
}

void LoadRowPremultipliedScalar(const std::uint32_t* __restrict src, float* __restrict p, int n) {
  constexpr float k1_255 = 1.0f / 255.0f;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    const float a = static_cast<float>(s >> 24);
    // The reverse of StoreRowCopyScalar: a full red of 255 at alpha 128 is loaded as about 128.
    // Alpha itself is not scaled.
    const float f = a * k1_255;
    p[4 * i + 0] = static_cast<float>(s & 0xFF) * f;
    p[4 * i + 1] = static_cast<float>((s >> 8) & 0xFF) * f;
    p[4 * i + 2] = static_cast<float>((s >> 16) & 0xFF) * f;
    p[4 * i + 3] = a;
  }
}

void PremultiplyRowScalar(const std::uint32_t* src, std::uint32_t* dst, int n) {
  // src may equal dst: each pixel is read before it is written.
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t a = s >> 24;
    const std::uint32_t b = Div255((s & 0xFF) * a);
    const std::uint32_t g = Div255(((s >> 8) & 0xFF) * a);
    const std::uint32_t r = Div255(((s >> 16) & 0xFF) * a);
    dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

namespace {

bool CpuHasAvx2() {
  // GCC requires this call before the feature test when it may run ahead of the static
  // constructors; repeating it does no harm.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool& VectorFlag() {
  // The CPU is asked at first use and the answer kept. Later writes through the reference are
  // plain ones, so the choice should be switched while no other thread is drawing.
  static bool enabled = CpuHasAvx2();
  return enabled;
}

}  // namespace

bool VectorKernelsAvailable() { return CpuHasAvx2(); }

// Asking for the vector kernels on a CPU without AVX2 and FMA leaves the scalar ones in use, since
// the others would stop the program with an illegal instruction.
void UseVectorKernels(bool enabled) { VectorFlag() = enabled && CpuHasAvx2(); }

bool VectorKernelsInUse() { return VectorFlag(); }

void BlendRowOver(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  if (VectorFlag()) BlendRowOverAvx2(src, dst, n, alpha);
  else BlendRowOverScalar(src, dst, n, alpha);
}

void FadeRow(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n, std::uint8_t oldAlpha,
             std::uint8_t newAlpha) {
  if (VectorFlag()) FadeRowAvx2(older, newer, dst, n, oldAlpha, newAlpha);
  else FadeRowScalar(older, newer, dst, n, oldAlpha, newAlpha);
}

void FadeRowChanged(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                    std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last) {
  if (VectorFlag()) FadeRowChangedAvx2(older, newer, dst, n, oldAlpha, newAlpha, first, last);
  else FadeRowChangedScalar(older, newer, dst, n, oldAlpha, newAlpha, first, last);
}

void CopyRowOverClear(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  if (VectorFlag()) CopyRowOverClearAvx2(src, dst, n, alpha);
  else CopyRowOverClearScalar(src, dst, n, alpha);
}

void CopyRowAlpha(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  // There is no vector branch here, so UseVectorKernels has no effect on this operation.
  CopyRowAlphaScalar(src, dst, n, alpha);
}

void StoreRowCopy(const float* p, std::uint32_t* dst, int n) {
  if (VectorFlag()) StoreRowCopyAvx2(p, dst, n);
  else StoreRowCopyScalar(p, dst, n);
}

void StoreRowOver(const float* p, std::uint32_t* dst, int n) {
  if (VectorFlag()) StoreRowOverAvx2(p, dst, n);
  else StoreRowOverScalar(p, dst, n);
}

void LoadRowPremultiplied(const std::uint32_t* src, float* p, int n) {
  if (VectorFlag()) LoadRowPremultipliedAvx2(src, p, n);
  else LoadRowPremultipliedScalar(src, p, n);
}

void PremultiplyRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
  if (VectorFlag()) PremultiplyRowAvx2(src, dst, n);
  else PremultiplyRowScalar(src, dst, n);
}

}  // namespace platform::graphics
