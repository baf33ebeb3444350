#pragma once
// Scaled drawing: per-axis filter tables and the separable resampler behind DrawPixels.
#include <cstdint>
#include <vector>

#include "platform/graphics/pixel_kernels.h"

namespace platform::graphics {

// The filter of one axis for a run of destination pixels: destination pixel i reads the
// `taps` source pixels start[i] .. start[i] + taps - 1 (all inside 0 .. srcLen - 1, edge
// pixels standing in for the ones outside) with weights[i * taps + k], which sum to 1.
struct AxisWeights {
  int taps = 0;
  std::vector<int> start;
  std::vector<float> weights;
};

// Weights for destination pixels first .. last - 1 of an axis of destLen pixels drawn from
// srcLen source pixels. `filter` is not Nearest.
void BuildAxisWeights(ResampleFilter filter, int srcLen, int destLen, int first, int last, AxisWeights& out);

// The source pixel (0 .. srcLen - 1) under the centre of each destination pixel first ..
// last - 1.
void BuildNearestMap(int srcLen, int destLen, int first, int last, std::vector<int>& out);

// Draws the sourceRect part of source, scaled to destRect, into the destination pixels
// [x0, x1) x [y0, y1) (already clipped to dest). Rectangles are checked by the caller.
void ResamplePixels(ConstPixelView source, PixelRect sourceRect, PixelView dest, PixelRect destRect, int x0,
                    int x1, int y0, int y1, ResampleFilter filter, CompositingMode compositing,
                    std::uint8_t alpha);

// The two passes, scalar and AVX2 (see blend.h for the choice between them).
// Horizontal: out[4i + c] = sum over k of weights[i * taps + k] * prow[4 (start[i] + k) + c].
// The AVX2 version also takes the weights in its own layout. Up to kPairedTapsMax taps it
// filters two pixels at a time: for pixels 2j and 2j + 1 and tap k, eight floats (the first
// pixel's weight four times, then the second's). With more taps it takes two taps of one
// pixel at a time: for pixel i and taps 2g and 2g + 1, eight floats (weight of tap 2g four
// times, then of tap 2g + 1, zero past the last tap); prow then needs one zero pixel
// past its last column.
constexpr int kPairedTapsMax = 4;
void FilterRowScalar(const float* prow, const int* start, const float* weights, int taps, int n, float* out);
void FilterRowAvx2(const float* prow, const int* start, const float* weights, const float* pairWeights, int taps,
                   int n, float* out);
// The horizontal pass over rowCount rows with the same weights: outs[r] from prows[r].
constexpr int kRowsPerBatch = 4;
void FilterRowsScalar(const float* const* prows, int rowCount, const int* start, const float* weights, int taps,
                      int n, float* const* outs);
void FilterRowsAvx2(const float* const* prows, int rowCount, const int* start, const float* weights,
                    const float* pairWeights, int taps, int n, float* const* outs);
// The fixed-point horizontal pass the wide filters (more than kPairedTapsMax taps) use: rows
// half the size of float ones and sixteen multiply-adds per instruction. Values are exact
// premultiplied 16-bit numbers offset to fit a signed lane: c * a - 32768 for each colour,
// a * 255 - 32768 for alpha. A row is kept twice with pixels paired up, so that one
// multiply-add sums two taps of a channel: in `even`, values 8m .. 8m + 7 hold pixels 2m
// and 2m + 1 as B B G G R R A A; in `odd`, pixels 2m + 1 and 2m + 2. Both hold (n + 12) * 4
// values, those past 4n zero before the first call. The weights of pixel i come in quads of
// taps, sixteen values per quad (taps 4q and 4q + 1 alternating four times, then 4q + 2 and
// 4q + 3), zero past the last tap, on the scale weightScale, which each pixel's weights sum
// to exactly. outs[r] are premultiplied floats as the float pass gives.
constexpr int kFixedRowPadding = 12;
void PremultiplyRowFixedScalar(const std::uint32_t* src, std::int16_t* even, std::int16_t* odd, int n);
void PremultiplyRowFixedAvx2(const std::uint32_t* src, std::int16_t* even, std::int16_t* odd, int n);
void FilterRowsFixedScalar(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, int rowCount,
                           const int* start, const std::int16_t* quadWeights, int quads, int weightScale, int n,
                           float* const* outs);
void FilterRowsFixedAvx2(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, int rowCount,
                         const int* start, const std::int16_t* quadWeights, int quads, int weightScale, int n,
                         float* const* outs);
// Vertical: acc[i] = sum over k < count of w[k] * rows[k][i].
void AccumulateRowsScalar(const float* const* rows, const float* w, int count, float* acc, int length);

// out[i] = row[index[i]].
void GatherRowAvx2(const std::uint32_t* row, const int* index, std::uint32_t* out, int n);

}  // namespace platform::graphics
