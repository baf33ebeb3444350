// AVX2 versions of the resampler's horizontal pass and the nearest-neighbour gather, chosen at run time together with the
// row kernels of blend_avx2.cpp. Same sums as the scalar passes in resample.cpp, two
// destination pixels (eight floats) at a time.
#include <immintrin.h>

#include "platform/graphics/resample.h"

// Turns on AVX2 and FMA for the marked functions alone; helpers need it too, or the intrinsics
// could not be inlined into them.
#define DOCK_AVX2 __attribute__((target("avx2,fma")))

namespace platform::graphics {

namespace {

// A Taps above 0 fixes the inner loop's length at compile time; 0 takes it from `taps`. The two
// must agree, as the stride of pairWeights comes from the same number: with 3 taps, pair 2 begins
// at float 48.
template <int Taps>
DOCK_AVX2 void FilterPairs(const float* prow, const int* start, const float* pairWeights, int taps, int pairs,
                           float* out) {
  const int t = Taps > 0 ? Taps : taps;
  for (int j = 0; j < pairs; ++j) {
    const float* p0 = prow + 4 * start[2 * j];
    const float* p1 = prow + 4 * start[2 * j + 1];
    const float* w = pairWeights + static_cast<std::size_t>(j) * t * 8;
    __m256 acc = _mm256_setzero_ps();
    for (int k = 0; k < t; ++k) {
      // Pixel 2j fills the low half and pixel 2j + 1 the high half, matching the order of the
      // eight weights, so one multiply-add serves both pixels though their source positions
      // differ.
      const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0 + 4 * k)), _mm_loadu_ps(p1 + 4 * k), 1);
      acc = _mm256_fmadd_ps(x, _mm256_loadu_ps(w + 8 * k), acc);
    }
    _mm256_storeu_ps(out + 8 * j, acc);
  }
}

// Rows rows at once: each weight register loaded serves every row.
template <int Rows>
DOCK_AVX2 void FilterSingles(const float* const* prows, const int* start, const float* tapPairs, int taps, int n,
                             float* const* outs) {
  // An odd count rounds up: 5 taps make 3 groups, the last one holding tap 4 and a zero weight.
  const int groups = (taps + 1) / 2;
  for (int i = 0; i < n; ++i) {
    const int offset = 4 * start[i];
    const float* w = tapPairs + static_cast<std::size_t>(i) * groups * 8;
    __m256 acc[Rows];
    const __m256 w0 = _mm256_loadu_ps(w);
    for (int r = 0; r < Rows; ++r) acc[r] = _mm256_mul_ps(_mm256_loadu_ps(prows[r] + offset), w0);
    for (int g = 1; g < groups; ++g) {
      const __m256 wg = _mm256_loadu_ps(w + 8 * g);
      // With an odd tap count the last load reaches one pixel past the last tap. Its weight is
      // zero, but the memory must be readable and the value finite, hence the zero pixel after the
      // row.
      for (int r = 0; r < Rows; ++r) acc[r] = _mm256_fmadd_ps(_mm256_loadu_ps(prows[r] + offset + 8 * g), wg, acc[r]);
    }
    // The low half has summed the even taps and the high half the odd ones; adding the halves
    // gives the four channels of pixel i.
    for (int r = 0; r < Rows; ++r)
      _mm_storeu_ps(outs[r] + 4 * i, _mm_add_ps(_mm256_castps256_ps128(acc[r]), _mm256_extractf128_ps(acc[r], 1)));
  }
}

}  // namespace

DOCK_AVX2 void FilterRowAvx2(const float* prow, const int* start, const float* weights, const float* pairWeights,
                             int taps, int n, float* out) {
  // The tap count also decides the layout of pairWeights, so this test must use the same limit as
  // the code that fills that table.
  if (taps > kPairedTapsMax) {
    FilterSingles<1>(&prow, start, pairWeights, taps, n, &out);
    return;
  }
  const int pairs = n / 2;
  switch (taps) {
    case 1: FilterPairs<1>(prow, start, pairWeights, taps, pairs, out); break;
    case 2: FilterPairs<2>(prow, start, pairWeights, taps, pairs, out); break;
    case 3: FilterPairs<3>(prow, start, pairWeights, taps, pairs, out); break;
    case 4: FilterPairs<4>(prow, start, pairWeights, taps, pairs, out); break;
  }
  // An odd n leaves one pixel without a partner, and the plain weights serve it. With n = 5, two
  // pairs write floats 0 to 15 and this call writes 16 to 19.
  if (n % 2) FilterRowScalar(prow, start + n - 1, weights + static_cast<std::size_t>(n - 1) * taps, taps, 1, out + 4 * (n - 1));
}

DOCK_AVX2 void FilterRowsAvx2(const float* const* prows, int rowCount, const int* start, const float* weights,
                              const float* pairWeights, int taps, int n, float* const* outs) {
  int r = 0;
  if (taps > kPairedTapsMax) {
    // Seven rows go as 4 + 2 + 1, the loop below taking the odd one. With few taps r is still 0
    // there and each row is filtered alone.
    for (; r + 4 <= rowCount; r += 4) FilterSingles<4>(prows + r, start, pairWeights, taps, n, outs + r);
    for (; r + 2 <= rowCount; r += 2) FilterSingles<2>(prows + r, start, pairWeights, taps, n, outs + r);
  }
  for (; r < rowCount; ++r) FilterRowAvx2(prows[r], start, weights, pairWeights, taps, n, outs[r]);
}

namespace {

// Within each half: B0 B1 G0 G1 R0 R1 A0 A1 from two pixels B G R A.
DOCK_AVX2 inline __m256i PairUpMask() {
  // The byte shuffle works inside each 128-bit half, so the same sixteen indices are given twice.
  // Each value is two bytes: 0, 1 is B of the first pixel and 8, 9 is B of the second.
  return _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12,
                          13, 6, 7, 14, 15);
}

}  // namespace

DOCK_AVX2 void PremultiplyRowFixedAvx2(const std::uint32_t* src, std::int16_t* even, std::int16_t* odd, int n) {
  const __m256i zero = _mm256_setzero_si256();
  // Flipping the top bit equals subtracting 32768 modulo 65536: 255 * 255 = 65025 is 0xFE01, which
  // becomes 0x7E01 = 32257.
  const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
  // Alpha lanes multiply by 255 instead of by alpha.
  const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
  const __m256i k255 = _mm256_set1_epi16(255);
  // First the values in pixel order, in `even`...
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i lo = _mm256_unpacklo_epi8(px, zero);  // pixels 0, 1 | 4, 5
    const __m256i hi = _mm256_unpackhi_epi8(px, zero);  // pixels 2, 3 | 6, 7
    const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
    // c * a <= 65025: the low 16 bits are the whole product; the offset makes it signed.
    const __m256i plo = _mm256_xor_si256(_mm256_mullo_epi16(lo, _mm256_blendv_epi8(alo, k255, alphaLanes)), offset);
    const __m256i phi = _mm256_xor_si256(_mm256_mullo_epi16(hi, _mm256_blendv_epi8(ahi, k255, alphaLanes)), offset);
    // Unpacking worked within halves, leaving pixels 0, 1, 4, 5 in plo and 2, 3, 6, 7 in phi; 0x20
    // joins the low halves, 0x31 the high ones, which restores pixel order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + 4 * i), _mm256_permute2x128_si256(plo, phi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + 4 * i + 16), _mm256_permute2x128_si256(plo, phi, 0x31));
  }
  for (; i < n; ++i) {
    const std::uint32_t px = src[i];
    const std::uint32_t a = px >> 24;
    for (int c = 0; c < 3; ++c)
      even[4 * i + c] = static_cast<std::int16_t>(static_cast<int>(((px >> (8 * c)) & 0xFF) * a) - 32768);
    even[4 * i + 3] = static_cast<std::int16_t>(static_cast<int>(a * 255) - 32768);
  }
  // ...then paired up, four pixels at a time; each block is read before it is rewritten.
  const __m256i pairUp = PairUpMask();
  // Going upwards matters: `next` takes pixel j + 4 from the following block while that is still
  // in pixel order. Running on past n pairs the last pixels with padding; the furthest read ends
  // by pixel n + 7, within the kFixedRowPadding of 12.
  for (int j = 0; j < n + 4; j += 4) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(even + 4 * j));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(even + 4 * j + 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + 4 * j), _mm256_shuffle_epi8(next, pairUp));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(even + 4 * j), _mm256_shuffle_epi8(here, pairUp));
  }
}

namespace {

// The sums of pixel i in every row: B, G, R, A split across the two halves of each register.
template <int Rows, int Quads>
DOCK_AVX2 inline void SumQuads(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, int s,
                               const std::int16_t* w, int quads, __m256i* acc) {
  // The parity of the start picks the copy of the row: s = 5 reads oddRows at value 16, pixels 5
  // and 6; s = 4 reads evenRows at 16, pixels 4 and 5.
  const int at = 4 * (s & ~1);
  const std::int16_t* const* rows = (s & 1) ? oddRows : evenRows;
  for (int r = 0; r < Rows; ++r) acc[r] = _mm256_setzero_si256();
  for (int q = 0; q < (Quads > 0 ? Quads : quads); ++q) {
    const __m256i wq = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16 * q));
    for (int r = 0; r < Rows; ++r) {
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + at + 16 * q));
      // Each 32-bit lane gets two taps of one channel; the low half sums taps 4q and 4q + 1, the
      // high half 4q + 2 and 4q + 3.
      acc[r] = _mm256_add_epi32(acc[r], _mm256_madd_epi16(d, wq));
    }
  }
}

template <int Rows, int Quads>
DOCK_AVX2 void FilterQuads(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, const int* start,
                           const std::int16_t* quadWeights, int quads, int weightScale, int n, float* const* outs) {
  // Undoes the offset and both scales at once, which works because the weights sum to exactly
  // weightScale. A flat opaque 200 is stored as 51000 - 32768 = 18232; 18232 / 255 + 32768 / 255 =
  // 200.
  const __m256 scale = _mm256_set1_ps(1.0f / (255.0f * static_cast<float>(weightScale)));
  const __m256 offset = _mm256_set1_ps(32768.0f / 255.0f);
  const std::size_t stride = static_cast<std::size_t>(quads) * 16;
  int i = 0;
  // Two pixels at a time: their halves are added and converted together.
  for (; i + 2 <= n; i += 2) {
    __m256i a[Rows], b[Rows];
    SumQuads<Rows, Quads>(evenRows, oddRows, start[i], quadWeights + i * stride, quads, a);
    SumQuads<Rows, Quads>(evenRows, oddRows, start[i + 1], quadWeights + (i + 1) * stride, quads, b);
    for (int r = 0; r < Rows; ++r) {
      const __m256i sum = _mm256_add_epi32(_mm256_permute2x128_si256(a[r], b[r], 0x20),
                                           _mm256_permute2x128_si256(a[r], b[r], 0x31));
      _mm256_storeu_ps(outs[r] + 4 * i, _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), scale, offset));
    }
  }
  if (i < n) {
    __m256i a[Rows];
    SumQuads<Rows, Quads>(evenRows, oddRows, start[i], quadWeights + i * stride, quads, a);
    for (int r = 0; r < Rows; ++r) {
      const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(a[r]), _mm256_extracti128_si256(a[r], 1));
      _mm_storeu_ps(outs[r] + 4 * i, _mm_fmadd_ps(_mm_cvtepi32_ps(sum), _mm256_castps256_ps128(scale),
                                                  _mm256_castps256_ps128(offset)));
    }
  }
}

template <int Quads>
DOCK_AVX2 void FilterQuadRows(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, int rowCount,
                              const int* start, const std::int16_t* quadWeights, int quads, int weightScale, int n,
                              float* const* outs) {
  int r = 0;
  for (; r + 4 <= rowCount; r += 4)
    FilterQuads<4, Quads>(evenRows + r, oddRows + r, start, quadWeights, quads, weightScale, n, outs + r);
  for (; r + 2 <= rowCount; r += 2)
    FilterQuads<2, Quads>(evenRows + r, oddRows + r, start, quadWeights, quads, weightScale, n, outs + r);
  for (; r < rowCount; ++r)
    FilterQuads<1, Quads>(evenRows + r, oddRows + r, start, quadWeights, quads, weightScale, n, outs + r);
}

}  // namespace

DOCK_AVX2 void FilterRowsFixedAvx2(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows,
                                   int rowCount, const int* start, const std::int16_t* quadWeights, int quads,
                                   int weightScale, int n, float* const* outs) {
  // Filters of 5 to 8 and 9 to 12 taps get a loop length fixed at compile time; 0 makes SumQuads
  // use the run-time count.
  switch (quads) {
    case 2: FilterQuadRows<2>(evenRows, oddRows, rowCount, start, quadWeights, quads, weightScale, n, outs); break;
    case 3: FilterQuadRows<3>(evenRows, oddRows, rowCount, start, quadWeights, quads, weightScale, n, outs); break;
    default: FilterQuadRows<0>(evenRows, oddRows, rowCount, start, quadWeights, quads, weightScale, n, outs); break;
  }
}

// Indices count pixels, hence the scale of 4 bytes, and are not checked against the row, so each
// must lie inside it.
DOCK_AVX2 void GatherRowAvx2(const std::uint32_t* row, const int* index, std::uint32_t* out, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4));
  }
  for (; i < n; ++i) out[i] = row[index[i]];
}

}  // namespace platform::graphics
