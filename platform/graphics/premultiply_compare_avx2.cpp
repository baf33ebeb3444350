// The AVX2 version of PremultiplyCompareRow: eight pixels a step, the same results as the
// scalar one bit for bit.
#include <immintrin.h>

#include "platform/graphics/premultiply_compare.h"

#define DOCK_AVX2 __attribute__((target("avx2,fma")))

namespace platform::graphics {

namespace {

// x * k / 255 rounded in each 16-bit lane holding at most 255 * 255: ((x + 0x80) * 0x101) >> 16.
DOCK_AVX2 inline __m256i Div255Lanes(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(0x80)), _mm256_set1_epi16(0x101));
}

// Eight straight pixels premultiplied, then every byte times `ca` / 255 (`ca` in all 16-bit
// lanes of `ca16`), each step rounded as the scalar version rounds it.
DOCK_AVX2 inline __m256i Premultiply8(__m256i s, bool scaled, __m256i ca16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // Runs of clear pixels are the most common of all; opaque ones next, without constant alpha.
  if (_mm256_testz_si256(s, alphaBits)) return zero;
  __m256i lo = _mm256_unpacklo_epi8(s, zero);
  __m256i hi = _mm256_unpackhi_epi8(s, zero);
  if (!_mm256_testc_si256(s, alphaBits)) {
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
    // Alpha lanes keep their alpha.
    lo = _mm256_blend_epi16(Div255Lanes(_mm256_mullo_epi16(lo, alo)), lo, 0x88);
    hi = _mm256_blend_epi16(Div255Lanes(_mm256_mullo_epi16(hi, ahi)), hi, 0x88);
  } else if (!scaled) {
    return s;
  }
  if (scaled) {
    lo = Div255Lanes(_mm256_mullo_epi16(lo, ca16));
    hi = Div255Lanes(_mm256_mullo_epi16(hi, ca16));
  }
  return _mm256_packus_epi16(lo, hi);
}

DOCK_AVX2 inline __m256i TailMask(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

struct Found {
  int First = -1;
  int Last = 0;
  __m256i ShownDiffers = __m256i{};
};

// One group of eight premultiplied pixels `p` against what row `shown` holds at i (`old`),
// `lanes` the ones inside the row (a tail's others are masked off by `mask`): written where
// it differs, its changed lanes noted.
DOCK_AVX2 inline void Compare(std::uint32_t* shown, int i, __m256i p, __m256i old, unsigned lanes, __m256i mask,
                              bool masked, Found& found) {
  const unsigned same = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(p, old))));
  const unsigned changed = ~same & lanes;
  if (changed == 0) return;
  if (masked) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(shown + i), mask, p);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(shown + i), p);
  }
  if (found.First < 0) found.First = i + __builtin_ctz(changed);
  found.Last = i + 32 - __builtin_clz(changed);
  // Lanes that did not change hold the same alpha in both, so their visibility agrees.
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  found.ShownDiffers =
      _mm256_or_si256(found.ShownDiffers, _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(p, alphaBits), zero),
                                                           _mm256_cmpeq_epi32(_mm256_and_si256(old, alphaBits), zero)));
}

}  // namespace

DOCK_AVX2 RowChange PremultiplyCompareRowAvx2(const std::uint32_t* src, std::uint32_t* shown, int n,
                                            std::uint8_t constantAlpha) {
  const bool scaled = constantAlpha != 255;
  const __m256i ca16 = _mm256_set1_epi16(constantAlpha);
  const __m256i zero = _mm256_setzero_si256();
  Found found;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shown + i));
    Compare(shown, i, Premultiply8(s, scaled, ca16), old, 0xFFu, zero, false, found);
  }
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
    const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(shown + i), m);
    Compare(shown, i, Premultiply8(s, scaled, ca16), old, (1u << (n - i)) - 1u, m, true, found);
  }
  if (found.First < 0) return {n, n, false};
  return {found.First, found.Last, !_mm256_testz_si256(found.ShownDiffers, found.ShownDiffers)};
}

}  // namespace platform::graphics
