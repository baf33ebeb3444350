// AVX2 versions of the resampler's horizontal pass and the nearest-neighbour gather, chosen at run time together with the
// row kernels of blend_avx2.cpp. Same sums as the scalar passes in resample.cpp, two
// destination pixels (eight floats) at a time.
#include <immintrin.h>

#include "platform/graphics/resample.h"

#define DOCK_AVX2 __attribute__((target("avx2,fma")))

namespace platform::graphics {

namespace {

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
  const int groups = (taps + 1) / 2;
  for (int i = 0; i < n; ++i) {
    const int offset = 4 * start[i];
    const float* w = tapPairs + static_cast<std::size_t>(i) * groups * 8;
    __m256 acc[Rows];
    const __m256 w0 = _mm256_loadu_ps(w);
    for (int r = 0; r < Rows; ++r) acc[r] = _mm256_mul_ps(_mm256_loadu_ps(prows[r] + offset), w0);
    for (int g = 1; g < groups; ++g) {
      const __m256 wg = _mm256_loadu_ps(w + 8 * g);
      for (int r = 0; r < Rows; ++r) acc[r] = _mm256_fmadd_ps(_mm256_loadu_ps(prows[r] + offset + 8 * g), wg, acc[r]);
    }
    for (int r = 0; r < Rows; ++r)
      _mm_storeu_ps(outs[r] + 4 * i, _mm_add_ps(_mm256_castps256_ps128(acc[r]), _mm256_extractf128_ps(acc[r], 1)));
  }
}

}  // namespace

DOCK_AVX2 void FilterRowAvx2(const float* prow, const int* start, const float* weights, const float* pairWeights,
                             int taps, int n, float* out) {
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
  if (n % 2) FilterRowScalar(prow, start + n - 1, weights + static_cast<std::size_t>(n - 1) * taps, taps, 1, out + 4 * (n - 1));
}

DOCK_AVX2 void FilterRowsAvx2(const float* const* prows, int rowCount, const int* start, const float* weights,
                              const float* pairWeights, int taps, int n, float* const* outs) {
  int r = 0;
  if (taps > kPairedTapsMax) {
    for (; r + 4 <= rowCount; r += 4) FilterSingles<4>(prows + r, start, pairWeights, taps, n, outs + r);
    for (; r + 2 <= rowCount; r += 2) FilterSingles<2>(prows + r, start, pairWeights, taps, n, outs + r);
  }
  for (; r < rowCount; ++r) FilterRowAvx2(prows[r], start, weights, pairWeights, taps, n, outs[r]);
}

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
