#pragma once
// Row kernels shared by the unscaled and the scaled draws: straight-alpha source-over and
// copy of 8-bit pixels, and the store of premultiplied float rows into straight pixels.
#include <cstdint>

namespace platform::graphics {

// Exact rounded x / 255 for x <= 65535.
constexpr std::uint32_t Div255(std::uint32_t x) { return ((x + 0x80) * 0x101) >> 16; }

// dst[i] = src[i] over dst[i], straight alpha, with each source alpha times alpha / 255.
void BlendRowOver(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);

// One row of a cross-fade: dst[i] = newer[i] at newAlpha over older[i] at oldAlpha over
// transparent black, the pixels that clearing dst and blending older and then newer into it
// with BlendRowOver give.
void FadeRow(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n, std::uint8_t oldAlpha,
             std::uint8_t newAlpha);

// FadeRow that also answers which pixels of dst it changed: [first, last), first == last
// when the row stays as it was. A fade step's frame then composes only that part.
void FadeRowChanged(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                    std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last);

// dst[i] = src[i] at alpha over transparent black, what clearing dst and BlendRowOver give:
// the colour with its alpha times alpha / 255, transparent black where that rounds to 0.
void CopyRowOverClear(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);

// dst[i] = src[i] with its alpha times alpha / 255; colours are copied as they are.
void CopyRowAlpha(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);

// Rows of premultiplied floats: 4 per pixel in the order B, G, R, A, all on the 0..255
// scale, colours already multiplied by A / 255. Values outside the valid range (a cubic's
// overshoot) are clamped.

// dst[i] = the straight pixel of p[i]; alpha 0 gives transparent black.
void StoreRowCopy(const float* p, std::uint32_t* dst, int n);

// dst[i] = p[i] over dst[i]; the result is straight, alpha 0 gives transparent black.
void StoreRowOver(const float* p, std::uint32_t* dst, int n);

// Straight 8-bit pixels to premultiplied floats (see above).
void LoadRowPremultiplied(const std::uint32_t* src, float* p, int n);

// Premultiplied 8-bit pixels (B*A/255, G*A/255, R*A/255, A), rounded; src may equal dst.
void PremultiplyRow(const std::uint32_t* src, std::uint32_t* dst, int n);

// Each row kernel has a scalar version and, where the processor has AVX2 and FMA, a vector
// one with the same signature and results within the same rounding. The vector ones are
// used when available; tests switch them off to check the scalar ones too.
bool VectorKernelsAvailable();
bool VectorKernelsInUse();
void UseVectorKernels(bool enabled);

void BlendRowOverScalar(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);
void FadeRowScalar(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                   std::uint8_t oldAlpha, std::uint8_t newAlpha);
void FadeRowChangedScalar(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                          std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last);
void CopyRowAlphaScalar(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);
void CopyRowOverClearScalar(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);
void StoreRowCopyScalar(const float* p, std::uint32_t* dst, int n);
void StoreRowOverScalar(const float* p, std::uint32_t* dst, int n);
void LoadRowPremultipliedScalar(const std::uint32_t* src, float* p, int n);
void PremultiplyRowScalar(const std::uint32_t* src, std::uint32_t* dst, int n);

void BlendRowOverAvx2(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);
void FadeRowAvx2(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                 std::uint8_t oldAlpha, std::uint8_t newAlpha);
void FadeRowChangedAvx2(const std::uint32_t* older, const std::uint32_t* newer, std::uint32_t* dst, int n,
                        std::uint8_t oldAlpha, std::uint8_t newAlpha, int& first, int& last);
void CopyRowOverClearAvx2(const std::uint32_t* src, std::uint32_t* dst, int n, std::uint8_t alpha);
void StoreRowCopyAvx2(const float* p, std::uint32_t* dst, int n);
void StoreRowOverAvx2(const float* p, std::uint32_t* dst, int n);
void LoadRowPremultipliedAvx2(const std::uint32_t* src, float* p, int n);
void PremultiplyRowAvx2(const std::uint32_t* src, std::uint32_t* dst, int n);
// dst[i] = row[index[i]] over dst[i], as BlendRowOver; `index` rises, and row holds
// rowLength pixels.
void BlendRowOverGatherAvx2(const std::uint32_t* row, int rowLength, const int* index, std::uint32_t* dst, int n,
                            std::uint8_t alpha);
// The weighted sum of `count` premultiplied float rows (sum of w[k] * rows[k]) stored as by
// StoreRowOver (over = true) or StoreRowCopy, without an intermediate row.
void StoreWeightedRowsAvx2(const float* const* rows, const float* w, int count, std::uint32_t* dst, int n,
                           bool over);

}  // namespace platform::graphics
