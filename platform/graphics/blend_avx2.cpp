// AVX2 versions of the row kernels in blend.cpp, chosen at run time on processors that
// have AVX2 and FMA. Each computes what its scalar twin computes, within the same rounding
// (one unit per channel of the straight-alpha formulas).
#include <immintrin.h>

#include <algorithm>

#include "platform/graphics/blend.h"

#define DOCK_AVX2 __attribute__((target("avx2,fma")))

namespace platform::graphics {

namespace {

DOCK_AVX2 inline __m256i Load8(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
DOCK_AVX2 inline void Store8(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Eight pixels of floats, one channel each, in and out of packed pixels.
DOCK_AVX2 inline __m256 ChannelOf(__m256i px, int shift) {
  return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, shift), _mm256_set1_epi32(0xFF)));
}

DOCK_AVX2 inline __m256i RoundToByte(__m256 v) {
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}

// Two pixels of premultiplied floats (B, G, R, A, B, G, R, A) and their alpha in all four
// lanes of each pixel, clamped to 0..255.
DOCK_AVX2 inline __m256 AlphaOf(__m256 v) {
  const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm256_min_ps(_mm256_max_ps(a, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// 255 / a to float precision: the estimate refined by one Newton step (a division costs
// several times as much). Lanes where a = 0 are masked by the callers.
DOCK_AVX2 inline __m256 Div255By(__m256 a) {
  const __m256 r = _mm256_rcp_ps(a);
  const __m256 refined = _mm256_mul_ps(r, _mm256_fnmadd_ps(a, r, _mm256_set1_ps(2.0f)));
  return _mm256_mul_ps(refined, _mm256_set1_ps(255.0f));
}

// Eight 32-bit lanes (0..255, two pixels of 4 lanes in each of two registers... ) packed:
// lanes hold channels; returns 4 pixels from two registers of 2 pixels each.
DOCK_AVX2 inline __m128i PackFourPixels(__m256i a, __m256i b) {
  // a = p0 | p1 per 128-bit half, b = p2 | p3: pack within halves, then put them in order.
  const __m256i w = _mm256_packus_epi32(a, b);  // [p0 p2 | p1 p3] as 16-bit
  const __m256i bytes = _mm256_packus_epi16(w, w);  // [p0 p2 p0 p2 | p1 p3 p1 p3]
  const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
  return _mm256_castsi256_si128(ordered);
}

}  // namespace

namespace {

// Source-over of eight straight pixels; `sScale` = alpha / 255^2 turns a source alpha into
// its scaled fraction.
DOCK_AVX2 inline __m256i Over8(__m256i s, __m256i d, std::uint8_t alpha, __m256 sScale) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // The runs that make up most of a picture: wholly clear or (without constant alpha)
  // wholly opaque sources.
  if (_mm256_testz_si256(s, alphaBits)) {
    const __m256i daZero = _mm256_cmpeq_epi32(_mm256_srli_epi32(d, 24), zero);
    return _mm256_andnot_si256(daZero, d);
  }
  if (alpha == 255 && _mm256_testc_si256(s, alphaBits)) return s;
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256i sa = _mm256_srli_epi32(s, 24);
  const __m256i da = _mm256_srli_epi32(d, 24);
  const __m256i saZero = _mm256_cmpeq_epi32(sa, zero);
  const __m256i daZero = _mm256_cmpeq_epi32(da, zero);
  // Clear source: the destination stays, transparent pixels become transparent black.
  const __m256i keep = _mm256_andnot_si256(daZero, d);
  const __m256i simple = _mm256_or_si256(saZero, daZero);
  if (alpha == 255) {
    const __m256i all = _mm256_or_si256(simple, _mm256_cmpeq_epi32(sa, _mm256_set1_epi32(255)));
    // Opaque source or clear destination: the source itself.
    if (_mm256_movemask_epi8(all) == -1) return _mm256_blendv_epi8(s, keep, saZero);
  } else if (_mm256_movemask_epi8(simple) == -1) {
    // Clear destination: the source's colour with its scaled, rounded alpha.
    const __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(sa, _mm256_set1_epi32(alpha)), _mm256_set1_epi32(0x80));
    const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(0x101)), 16);
    const __m256i scaled = _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(a, 24));
    const __m256i visible = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), scaled);
    return _mm256_blendv_epi8(visible, keep, saZero);
  }
  const __m256 as = _mm256_mul_ps(_mm256_cvtepi32_ps(sa), sScale);
  const __m256 ad = _mm256_mul_ps(_mm256_cvtepi32_ps(da), _mm256_set1_ps(1.0f / 255.0f));
  const __m256 dat = _mm256_fnmadd_ps(ad, as, ad);  // ad (1 - as)
  const __m256 ao = _mm256_add_ps(as, dat);
  const __m256 inv = _mm256_div_ps(one, ao);  // infinite where ao = 0; masked below
  const __m256 ks = _mm256_mul_ps(as, inv);
  const __m256 kd = _mm256_mul_ps(dat, inv);
  // ks + kd = 1 and both are >= 0, so every channel stays within 0..255: no clamping.
  __m256i out = _mm256_slli_epi32(_mm256_cvtps_epi32(_mm256_mul_ps(ao, _mm256_set1_ps(255.0f))), 24);
  const __m256i clear = _mm256_cmpeq_epi32(out, zero);
  for (int shift = 0; shift < 24; shift += 8) {
    const __m256 c = _mm256_fmadd_ps(ChannelOf(s, shift), ks, _mm256_mul_ps(ChannelOf(d, shift), kd));
    out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_cvtps_epi32(c), shift));
  }
  return _mm256_andnot_si256(clear, out);
}

DOCK_AVX2 inline __m256i TailMask(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

}  // namespace

DOCK_AVX2 void BlendRowOverAvx2(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  const __m256 sScale = _mm256_set1_ps(static_cast<float>(alpha) / (255.0f * 255.0f));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(dst + i, Over8(Load8(src + i), Load8(dst + i), alpha, sScale));
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, Over8(s, d, alpha, sScale));
  }
}

namespace {

// Eight straight pixels over transparent black: the colour with the scaled, rounded alpha,
// transparent black where that is 0.
DOCK_AVX2 inline __m256i OverClear8(__m256i s, std::uint8_t alpha) {
  const __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(s, 24), _mm256_set1_epi32(alpha)),
                                     _mm256_set1_epi32(0x80));
  const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(0x101)), 16);
  const __m256i scaled = _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(a, 24));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), scaled);
}

}  // namespace

namespace {

// One block of a fade step. Where one look is wholly clear, or the newer one is wholly
// opaque at full alpha, one look is the answer: its scaled copy is what Over8 gives for it,
// and the other look need not be read into floats.
DOCK_AVX2 inline __m256i Fade8(__m256i o, __m256i s, std::uint8_t oldAlpha, std::uint8_t newAlpha, __m256 sScale) {
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  if (newAlpha == 255 && _mm256_testc_si256(s, alphaBits)) return s;
  if (_mm256_testz_si256(o, alphaBits)) return OverClear8(s, newAlpha);
  if (_mm256_testz_si256(s, alphaBits)) return OverClear8(o, oldAlpha);
  return Over8(s, OverClear8(o, oldAlpha), newAlpha, sScale);
}

// The pixels of a block that differ from `was`, one bit each.
DOCK_AVX2 inline unsigned ChangedBits(__m256i was, __m256i now) {
  return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(was, now)))) & 0xFFu;
}

}  // namespace

DOCK_AVX2 void CopyRowOverClearAvx2(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha) {
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(dst + i, OverClear8(Load8(src + i), alpha));
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, OverClear8(s, alpha));
  }
}

DOCK_AVX2 void FadeRowAvx2(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                           std::uint8_t oldAlpha, std::uint8_t newAlpha) {
  const __m256 sScale = _mm256_set1_ps(static_cast<float>(newAlpha) / (255.0f * 255.0f));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(dst + i, Fade8(Load8(older + i), Load8(newer + i), oldAlpha, newAlpha, sScale));
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i o = _mm256_maskload_epi32(reinterpret_cast<const int*>(older + i), m);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(newer + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, Fade8(o, s, oldAlpha, newAlpha, sScale));
  }
}

DOCK_AVX2 void FadeRowChangedAvx2(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                                  std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last) {
  const __m256 sScale = _mm256_set1_ps(static_cast<float>(newAlpha) / (255.0f * 255.0f));
  // Of the first and the last block that changed, both looks are kept: their exact ends are
  // worked out once, after the row, and a block that stays costs one test.
  int firstAt = -1, lastAt = -1;
  __m256i firstWas = _mm256_setzero_si256(), firstNow = firstWas, lastWas = firstWas, lastNow = firstWas;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i was = Load8(dst + i);
    const __m256i now = Fade8(Load8(older + i), Load8(newer + i), oldAlpha, newAlpha, sScale);
    const __m256i differs = _mm256_xor_si256(was, now);
    if (_mm256_testz_si256(differs, differs)) continue;
    Store8(dst + i, now);
    if (firstAt < 0) {
      firstAt = i;
      firstWas = was;
      firstNow = now;
    }
    lastAt = i;
    lastWas = was;
    lastNow = now;
  }
  unsigned tailBits = 0;
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i o = _mm256_maskload_epi32(reinterpret_cast<const int*>(older + i), m);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(newer + i), m);
    const __m256i was = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), m);
    const __m256i now = Fade8(o, s, oldAlpha, newAlpha, sScale);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, now);
    tailBits = ChangedBits(was, now) & ((1u << (n - i)) - 1u);
  }
  first = last = 0;
  if (firstAt >= 0) {
    first = firstAt + __builtin_ctz(ChangedBits(firstWas, firstNow));
    last = lastAt + 32 - __builtin_clz(ChangedBits(lastWas, lastNow));
  }
  if (tailBits != 0) {
    if (firstAt < 0) first = i + __builtin_ctz(tailBits);
    last = i + 32 - __builtin_clz(tailBits);
  }
}

namespace {

DOCK_AVX2 inline __m256i Premultiply8(__m256i s) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // Whole runs of clear or opaque pixels are the common case in icons and surfaces.
  if (_mm256_testz_si256(s, alphaBits)) return zero;
  if (_mm256_testc_si256(s, alphaBits)) return s;
  const __m256i round = _mm256_set1_epi16(0x80);
  const __m256i by257 = _mm256_set1_epi16(0x101);
  const __m256i lo = _mm256_unpacklo_epi8(s, zero);
  const __m256i hi = _mm256_unpackhi_epi8(s, zero);
  const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
  const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
  // x * a / 255 rounded: ((x * a + 0x80) * 0x101) >> 16; alpha lanes keep a.
  __m256i mlo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, alo), round), by257);
  __m256i mhi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, ahi), round), by257);
  mlo = _mm256_blend_epi16(mlo, lo, 0x88);
  mhi = _mm256_blend_epi16(mhi, hi, 0x88);
  return _mm256_packus_epi16(mlo, mhi);
}

}  // namespace

DOCK_AVX2 void BlendRowOverGatherAvx2(const std::uint32_t* row, int rowLength, const int* index, std::uint32_t* dst,
                                     int n, std::uint8_t alpha) {
  const __m256 sScale = _mm256_set1_ps(static_cast<float>(alpha) / (255.0f * 255.0f));
  const int* base = reinterpret_cast<const int*>(row);
  alignas(32) std::uint32_t gathered[8];
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The indices rise: when eight of them fall within 16 source pixels (any enlargement,
    // shrinking up to 2:1), two loads and two permutes replace eight loads.
    const int first = index[i];
    const int span = index[i + 7] - first;
    __m256i s;
    if (span < 16 && first + 16 <= rowLength) {
      const __m256i rel = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)),
                                           _mm256_set1_epi32(first));
      const __m256i lo = _mm256_permutevar8x32_epi32(Load8(row + first), rel);
      const __m256i hi = _mm256_permutevar8x32_epi32(Load8(row + first + 8), rel);
      s = _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
    } else {
      // Plain loads beat the gather instruction on processors where it is microcoded.
      for (int k = 0; k < 8; ++k) gathered[k] = row[index[i + k]];
      s = Load8(gathered);
    }
    Store8(dst + i, Over8(s, Load8(dst + i), alpha, sScale));
  }
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i idx = _mm256_maskload_epi32(index + i, m);
    const __m256i s = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, idx, m, 4);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, Over8(s, d, alpha, sScale));
  }
}

DOCK_AVX2 void PremultiplyRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) Store8(dst + i, Premultiply8(Load8(src + i)));
  if (i < n) {
    const __m256i m = TailMask(n - i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, Premultiply8(s));
  }
}

DOCK_AVX2 void LoadRowPremultipliedAvx2(const std::uint32_t* src, float* p, int n) {
  const __m256 k1_255 = _mm256_set1_ps(1.0f / 255.0f);
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  // Icons are mostly runs of clear or opaque pixels: those need no multiplication.
  for (; i + 8 <= n; i += 8) {
    const __m256i eight = Load8(src + i);
    float* out = p + 4 * i;
    if (_mm256_testz_si256(eight, alphaBits)) {
      for (int k = 0; k < 4; ++k) _mm256_storeu_ps(out + 8 * k, _mm256_setzero_ps());
      continue;
    }
    const bool opaque = _mm256_testc_si256(eight, alphaBits);
    for (int k = 0; k < 4; ++k) {
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i + 2 * k));
      const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two));
      if (opaque) {
        _mm256_storeu_ps(out + 8 * k, v);
        continue;
      }
      const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
      const __m256 f = _mm256_blend_ps(_mm256_mul_ps(a, k1_255), one, 0x88);
      _mm256_storeu_ps(out + 8 * k, _mm256_mul_ps(v, f));
    }
  }
  for (; i + 2 <= n; i += 2) {
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two));
    const __m256 a = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 f = _mm256_blend_ps(_mm256_mul_ps(a, k1_255), one, 0x88);
    _mm256_storeu_ps(p + 4 * i, _mm256_mul_ps(v, f));
  }
  if (i < n) LoadRowPremultipliedScalar(src + i, p + 4 * i, n - i);
}

namespace {

// Two premultiplied float pixels made straight: alpha that rounds to 0 gives transparent black.
DOCK_AVX2 inline __m256i StraightTwo(__m256 v) {
  const __m256 a = AlphaOf(v);
  // Opaque pixels (most of a picture) need no division: their colours are already straight.
  if (_mm256_movemask_ps(_mm256_cmp_ps(a, _mm256_set1_ps(254.99f), _CMP_GE_OQ)) == 0xFF) {
    const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvtps_epi32(_mm256_blend_ps(c, _mm256_set1_ps(255.0f), 0x88));
  }
  const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), a);
  const __m256 visible = _mm256_cmp_ps(a, _mm256_set1_ps(0.5f), _CMP_GE_OQ);
  const __m256 inv = _mm256_and_ps(visible, Div255By(a));
  // 0 <= c <= a <= 255, so the colours stay within 0..255 (the packing saturates the rare
  // 255.5 that the reciprocal's last bit can give): no further clamping.
  return _mm256_cvtps_epi32(_mm256_blend_ps(_mm256_mul_ps(c, inv), _mm256_and_ps(visible, a), 0x88));
}

// Two premultiplied float pixels over two straight destination pixels, straight again.
DOCK_AVX2 inline __m256i OverTwo(__m256 v, const std::uint32_t* d) {
  const __m256 k1_255 = _mm256_set1_ps(1.0f / 255.0f);
  const __m256 as = AlphaOf(v);
  const __m256 c = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), as);
  const __m128i dd = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
  const __m256 dv = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(dd));
  const __m256 da = _mm256_permute_ps(dv, _MM_SHUFFLE(3, 3, 3, 3));
  const __m256 dat = _mm256_mul_ps(da, _mm256_fnmadd_ps(as, k1_255, _mm256_set1_ps(1.0f)));  // ad (1 - as)
  const __m256 ao = _mm256_add_ps(as, dat);
  const __m256 visible = _mm256_cmp_ps(ao, _mm256_set1_ps(0.5f), _CMP_GE_OQ);
  const __m256 inv = _mm256_and_ps(visible, Div255By(ao));
  const __m256 colour = _mm256_mul_ps(_mm256_fmadd_ps(dv, _mm256_mul_ps(dat, k1_255), c), inv);
  return RoundToByte(_mm256_blend_ps(colour, _mm256_and_ps(visible, ao), 0x88));
}

// Four pixels (16 floats at q) stored into dst[0..3], copied or composed.
DOCK_AVX2 inline void StoreFour(__m256 v0, __m256 v1, std::uint32_t* dst, bool over) {
  __m128i four;
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  // Over transparent black (a fresh picture) the result is the source made straight.
  if (!over || _mm_testz_si128(d, d))
    four = PackFourPixels(StraightTwo(v0), StraightTwo(v1));
  else
    four = PackFourPixels(OverTwo(v0, dst), OverTwo(v1, dst + 2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), four);
}

}  // namespace

DOCK_AVX2 void StoreRowCopyAvx2(const float* p, std::uint32_t* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) StoreFour(_mm256_loadu_ps(p + 4 * i), _mm256_loadu_ps(p + 4 * i + 8), dst + i, false);
  if (i < n) StoreRowCopyScalar(p + 4 * i, dst + i, n - i);
}

DOCK_AVX2 void StoreRowOverAvx2(const float* p, std::uint32_t* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) StoreFour(_mm256_loadu_ps(p + 4 * i), _mm256_loadu_ps(p + 4 * i + 8), dst + i, true);
  if (i < n) StoreRowOverScalar(p + 4 * i, dst + i, n - i);
}

DOCK_AVX2 void StoreWeightedRowsAvx2(const float* const* rows, const float* w, int count, std::uint32_t* dst, int n,
                                     bool over) {
  int i = 0;
  // Eight pixels at a time: the row pointer and the broadcast weight are paid once per four
  // registers.
  for (; i + 8 <= n; i += 8) {
    const __m256 w0 = _mm256_set1_ps(w[0]);
    __m256 v0 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i), w0);
    __m256 v1 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i + 8), w0);
    __m256 v2 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i + 16), w0);
    __m256 v3 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i + 24), w0);
    for (int k = 1; k < count; ++k) {
      const float* r = rows[k] + 4 * i;
      const __m256 wk = _mm256_set1_ps(w[k]);
      v0 = _mm256_fmadd_ps(_mm256_loadu_ps(r), wk, v0);
      v1 = _mm256_fmadd_ps(_mm256_loadu_ps(r + 8), wk, v1);
      v2 = _mm256_fmadd_ps(_mm256_loadu_ps(r + 16), wk, v2);
      v3 = _mm256_fmadd_ps(_mm256_loadu_ps(r + 24), wk, v3);
    }
    StoreFour(v0, v1, dst + i, over);
    StoreFour(v2, v3, dst + i + 4, over);
  }
  for (; i + 4 <= n; i += 4) {
    __m256 v0 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i), _mm256_set1_ps(w[0]));
    __m256 v1 = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + 4 * i + 8), _mm256_set1_ps(w[0]));
    for (int k = 1; k < count; ++k) {
      const __m256 wk = _mm256_set1_ps(w[k]);
      v0 = _mm256_fmadd_ps(_mm256_loadu_ps(rows[k] + 4 * i), wk, v0);
      v1 = _mm256_fmadd_ps(_mm256_loadu_ps(rows[k] + 4 * i + 8), wk, v1);
    }
    StoreFour(v0, v1, dst + i, over);
  }
  if (i < n) {
    float tail[16];
    const int left = n - i;
    for (int j = 0; j < 4 * left; ++j) {
      float a = rows[0][4 * i + j] * w[0];
      for (int k = 1; k < count; ++k) a += rows[k][4 * i + j] * w[k];
      tail[j] = a;
    }
    if (over)
      StoreRowOverScalar(tail, dst + i, left);
    else
      StoreRowCopyScalar(tail, dst + i, left);
  }
}

}  // namespace platform::graphics
