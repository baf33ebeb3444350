/*
 * Resamples a source rectangle into a clipped destination, either by picking nearest pixels or
 * with a separable filter run along rows first and down columns second. For the separable path,
 * weights come from a small per-thread cache; source rows are premultiplied, filtered horizontally
 * in batches into a ring of float rows, and the ring rows are summed vertically and stored. The
 * passes have vector and scalar forms, chosen at run time. Work buffers and cache are
 * thread-local, so draws on different threads do not share them.
 */
#include "platform/graphics/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/blend.h"

namespace platform::graphics {

namespace {

bool IsCubic(ResampleFilter f) { return f == ResampleFilter::Bicubic || f == ResampleFilter::AreaBicubic; }
bool IsArea(ResampleFilter f) { return f == ResampleFilter::AreaBilinear || f == ResampleFilter::AreaBicubic; }

// Tent of radius 1, or the Catmull-Rom cubic (Keys, a = -0.5) of radius 2.
double Kernel(bool cubic, double x) {
  x = std::fabs(x);
  if (!cubic) return x < 1.0 ? 1.0 - x : 0.0;
  // The cubic is 1 at distance 0 and 0 at distances 1 and 2, so a destination centre that falls
  // exactly on a source centre takes that pixel unchanged. Between 1 and 2 it is negative, -0.0625
  // at 1.5, which is why later steps must cope with negative weights.
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

// Buffers kept between calls so that a draw allocates nothing once warmed up.
struct Scratch {
  // Source index for each clipped destination column and row, used by the nearest-neighbour path.
  std::vector<int> xmap, ymap;
  std::vector<std::uint32_t> row;
  // prow holds one batch of premultiplied source rows, ring the horizontally filtered rows, acc
  // the scalar vertical sum, and rowWeights the vertical weights of the rows in use.
  std::vector<float> prow, ring, acc, rowWeights;
  std::vector<std::int16_t> prowFixed;
  // slotRow names the source row a ring slot holds, -1 for none. startRel is a pixel's first tap
  // counted from the first loaded column instead of from the source rectangle.
  std::vector<int> slotRow, startRel;
  std::vector<const float*> rows;
  // Double-precision weights of all pixels back to back, cut into slices by tapCount.
  // BuildAxisWeights uses these three as its working space.
  std::vector<double> taps;
  std::vector<int> tapStart, tapCount;
};

// One set of buffers a thread. ResampleSeparable holds a reference to it while AxisTable may run
// BuildAxisWeights on the same object, so the two must go on using different members.
Scratch& LocalScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The last few axis tables: a picture drawn again at the same size (every frame of a
// layer, a repeated zoom step) reuses its weights instead of recomputing them.
struct AxisKey {
  ResampleFilter filter;
  // first and last are the clipped range counted from the destination rectangle's edge, so the
  // same scaling under another clip is a separate entry.
  int srcLen, destLen, first, last;
  bool operator==(const AxisKey&) const = default;
};

// Weights of one axis together with layouts derived from them on demand. Being empty is the sign
// that a derived table still has to be built, so both must be cleared whenever the weights change.
struct CachedAxis {
  AxisKey key{ResampleFilter::Nearest, 0, 0, 0, 0};
  AxisWeights weights;
  std::vector<float> pairWeights;  // for the vector pass; empty until first needed
  // For the fixed-point pass of wide filters; empty until first needed.
  std::vector<std::int16_t> quadWeights;
  // Groups of four taps for a pixel, rounded up: 9 taps take 3.
  int quads = 0;
  int weightScale = 0;
  // 0 marks an entry that is unused or was left half built.
  unsigned long long lastUse = 0;
};

// Four entries a thread, the least recently used replaced first. The reference holds until its
// entry is replaced. ResampleSeparable keeps two at a time, which works because the first lookup
// has just received the highest lastUse, so the second one evicts another entry.
CachedAxis& AxisTable(const AxisKey& key) {
  thread_local CachedAxis cache[4];
  thread_local unsigned long long clock = 0;
  CachedAxis* oldest = &cache[0];
  for (CachedAxis& c : cache) {
    if (c.lastUse != 0 && c.key == key) {
      c.lastUse = ++clock;
      return c;
    }
    if (c.lastUse < oldest->lastUse) oldest = &c;
  }
  oldest->lastUse = 0;  // not valid until built
  oldest->pairWeights.clear();
  oldest->quadWeights.clear();
  // If an allocation throws in here, lastUse is still 0, so the half-built entry cannot be matched
  // by the old key it still carries.
  BuildAxisWeights(key.filter, key.srcLen, key.destLen, key.first, key.last, oldest->weights);
  oldest->key = key;
  oldest->lastUse = ++clock;
  return *oldest;
}

// The fixed-point layout of an axis's weights (see resample.h). The scale is the largest
// power of two that keeps every weight and every running sum within its lanes; rounding
// leftovers go to each pixel's largest weight so that its weights still sum to the scale.
void BuildQuadWeights(CachedAxis& c) {
  const AxisWeights& aw = c.weights;
  const int taps = aw.taps;
  const int n = static_cast<int>(aw.start.size());
  // largest decides whether a single weight fits in 16 bits, widest whether a pixel's sum of
  // products fits in 32.
  double largest = 0.0, widest = 0.0;
  for (int i = 0; i < n; ++i) {
    double sumAbs = 0.0;
    for (int k = 0; k < taps; ++k) {
      const double w = std::fabs(aw.weights[static_cast<std::size_t>(i) * taps + k]);
      largest = std::max(largest, w);
      sumAbs += w;
    }
    widest = std::max(widest, sumAbs);
  }
  // |value| <= 32768: weights below 32767 and sums of |weight| below 2^31 / 32768.
  int scale = 1 << 15;
  // The + 1 and + taps leave room for rounding and for the correction below. A weight of 1.0 fails
  // at 32768, since 32769 is too large for 16 bits, and the scale falls to 16384.
  while (scale > 1 && (largest * scale + 1 >= 32767.0 || (widest * scale + taps) * 32768.0 >= 2147483647.0))
    scale >>= 1;
  c.weightScale = scale;
  c.quads = (taps + 3) / 4;
  c.quadWeights.assign(static_cast<std::size_t>(n) * c.quads * 16, 0);
  std::vector<long> q(taps);
  for (int i = 0; i < n; ++i) {
    long sum = 0;
    int big = 0;
    for (int k = 0; k < taps; ++k) {
      const float w = aw.weights[static_cast<std::size_t>(i) * taps + k];
      q[k] = std::lround(static_cast<double>(w) * scale);
      sum += q[k];
      if (std::fabs(w) > std::fabs(aw.weights[static_cast<std::size_t>(i) * taps + big])) big = k;
    }
    // The sum has to match the scale exactly, not just nearly: samples are stored with 32768
    // subtracted, and FilterRowsFixedScalar adds back a constant that is right only for weights
    // summing to weightScale.
    q[big] += scale - sum;
    // A quad takes 16 values: taps 0 and 1 as a pair repeated four times, once a channel, then
    // taps 2 and 3 likewise. Tap 6 goes to quad 1, second half, at 16 + 8 + 2 * rep. Places beyond
    // the last tap keep the 0 from assign.
    std::int16_t* out = c.quadWeights.data() + static_cast<std::size_t>(i) * c.quads * 16;
    for (int k = 0; k < taps; ++k)
      for (int rep = 0; rep < 4; ++rep) out[(k / 4) * 16 + (k % 4 / 2) * 8 + 2 * rep + k % 2] = static_cast<std::int16_t>(q[k]);
  }
}

inline const std::uint32_t* SourceRow(const ConstPixelView& v, int y) {
  return reinterpret_cast<const std::uint32_t*>(v.data + static_cast<std::ptrdiff_t>(y) * v.stride);
}

inline std::uint32_t* DestRow(const PixelView& v, int y) {
  return reinterpret_cast<std::uint32_t*>(v.data + static_cast<std::ptrdiff_t>(y) * v.stride);
}

// Horizontal pass over one float row. A Taps above 0 makes the inner loop's length a compile-time
// constant that can be unrolled; 0 falls back to the run-time count. start counts pixels and prow
// has four floats a pixel, hence the factor 4.
template <int Taps>
void FilterRowFixed(const float* __restrict prow, const int* __restrict start, const float* __restrict weights,
                    int taps, int n, float* __restrict out) {
  const int t = Taps > 0 ? Taps : taps;
  for (int i = 0; i < n; ++i) {
    const float* p = prow + 4 * start[i];
    const float* w = weights + i * t;
    float b = 0, g = 0, r = 0, a = 0;
    for (int k = 0; k < t; ++k) {
      b += w[k] * p[4 * k + 0];
      g += w[k] * p[4 * k + 1];
      r += w[k] * p[4 * k + 2];
      a += w[k] * p[4 * k + 3];
    }
    out[4 * i + 0] = b;
    out[4 * i + 1] = g;
    out[4 * i + 2] = r;
    out[4 * i + 3] = a;
  }
}

// Works out both index maps once, then picks pixels through them row by row. Nothing is
// premultiplied on the way, so a plain copy keeps the colours of transparent pixels.
void ResampleNearest(ConstPixelView source, PixelRect sr, PixelView dest, PixelRect dr, int x0, int x1, int y0,
                     int y1, CompositingMode compositing, std::uint8_t alpha) {
  Scratch& s = LocalScratch();
  BuildNearestMap(sr.width, dr.width, x0 - dr.x, x1 - dr.x, s.xmap);
  BuildNearestMap(sr.height, dr.height, y0 - dr.y, y1 - dr.y, s.ymap);
  const int n = x1 - x0;
  // The column map takes in the rectangle's origin here; the row map stays relative, and sr.y is
  // added when the row is fetched.
  for (int i = 0; i < n; ++i) s.xmap[i] += sr.x;
  s.row.resize(n);
  const int* xmap = s.xmap.data();
  const bool vector = VectorKernelsInUse();
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* src = SourceRow(source, sr.y + s.ymap[y - y0]);
    std::uint32_t* dst = DestRow(dest, y) + x0;
    if (vector && compositing == CompositingMode::SourceOver) {
      BlendRowOverGatherAvx2(src, source.width, xmap, dst, n, alpha);
      continue;
    }
    // A plain copy is gathered straight into the destination. Otherwise the pixels go to the
    // scratch row first, and the row kernels below apply alpha or blend from there.
    const bool direct = compositing == CompositingMode::SourceCopy && alpha == 255;
    std::uint32_t* gathered = direct ? dst : s.row.data();
    if (vector)
      GatherRowAvx2(src, xmap, gathered, n);
    else
      for (int i = 0; i < n; ++i) gathered[i] = src[xmap[i]];
    if (direct) continue;
    if (compositing == CompositingMode::SourceCopy)
      CopyRowAlpha(gathered, dst, n, alpha);
    else
      BlendRowOver(gathered, dst, n, alpha);
  }
}

// Walks the vertical taps of each destination row, filters the source rows missing from the ring,
// then sums the ring rows by weight. Rows are counted from sr.y and loaded columns from sr.x +
// colLo. The clipped range must not be empty, because the first column's and last row's starts are
// read without a test; DrawPixels returns earlier in that case.
void ResampleSeparable(ConstPixelView source, PixelRect sr, PixelView dest, PixelRect dr, int x0, int x1, int y0,
                       int y1, ResampleFilter filter, CompositingMode compositing, std::uint8_t alpha) {
  Scratch& s = LocalScratch();
  CachedAxis& cx = AxisTable({filter, sr.width, dr.width, x0 - dr.x, x1 - dr.x});
  const CachedAxis& cy = AxisTable({filter, sr.height, dr.height, y0 - dr.y, y1 - dr.y});
  const AxisWeights& wx = cx.weights;
  const AxisWeights& wy = cy.weights;
  const int n = x1 - x0;
  const int tx = wx.taps;
  const int ty = wy.taps;

  // Only the source columns some destination pixel reads are premultiplied.
  int colLo = wx.start[0], colHi = wx.start[0] + tx;
  for (int i = 1; i < n; ++i) {
    colLo = std::min(colLo, wx.start[i]);
    colHi = std::max(colHi, wx.start[i] + tx);
  }
  std::vector<int>& startRel = s.startRel;
  startRel.resize(n);
  for (int i = 0; i < n; ++i) startRel[i] = wx.start[i] - colLo;

  const std::size_t rowFloats = static_cast<std::size_t>(n) * 4;
  // Source rows are filtered horizontally a few at a time (each weight loaded serves them
  // all), so the ring keeps that many rows beyond one destination row's window: a batch
  // never evicts a row the current destination row still reads.
  const int ringRows = ty + kRowsPerBatch - 1;
  const int lastRow = wy.start[y1 - y0 - 1] + ty;  // one past the last source row read
  const std::size_t premulFloats = static_cast<std::size_t>(colHi - colLo + 2) * 4;
  // Two pixels of zeros past the end of each: the vector pass reads whole pairs of taps.
  s.prow.assign(premulFloats * kRowsPerBatch, 0.0f);
  s.ring.resize(rowFloats * ringRows);
  s.acc.resize(rowFloats);
  // The ring still holds rows of an earlier draw; -1 matches no row number, so none of them is
  // taken for a row of this source.
  s.slotRow.assign(ringRows, -1);

  const bool vector = VectorKernelsInUse();
  if (vector && cx.pairWeights.empty()) {
    // The vector pass's own layout of the same weights (see resample.h).
    std::vector<float>& pw = cx.pairWeights;
    if (tx <= kPairedTapsMax) {
      // Eight floats hold tap k of pixel 2j four times, then tap k of pixel 2j + 1 four times.
      // With an odd n the last pixel has no partner and is left out. The 8 extra floats also keep
      // the table from being empty at n = 1, where it would otherwise be rebuilt on each draw.
      pw.assign(static_cast<std::size_t>(n / 2) * tx * 8 + 8, 0.0f);
      for (int j = 0; j < n / 2; ++j)
        for (int k = 0; k < tx; ++k)
          for (int c = 0; c < 4; ++c) {
            float* w = pw.data() + (static_cast<std::size_t>(j) * tx + k) * 8;
            w[c] = wx.weights[static_cast<std::size_t>(2 * j) * tx + k];
            w[4 + c] = wx.weights[static_cast<std::size_t>(2 * j + 1) * tx + k];
          }
    } else {
      const int groups = (tx + 1) / 2;
      pw.assign(static_cast<std::size_t>(n) * groups * 8 + 8, 0.0f);
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < tx; ++k)
          for (int c = 0; c < 4; ++c)
            pw[(static_cast<std::size_t>(i) * groups + k / 2) * 8 + (k % 2) * 4 + c] =
                wx.weights[static_cast<std::size_t>(i) * tx + k];
    }
  }

  // Wide filters take the fixed-point path with or without vector kernels; the float path sees at
  // most kPairedTapsMax taps.
  const bool fixed = tx > kPairedTapsMax;
  const std::size_t fixedValues = static_cast<std::size_t>(colHi - colLo + kFixedRowPadding) * 4;
  if (fixed) {
    if (cx.quadWeights.empty()) BuildQuadWeights(cx);
    // Twice the size because a row is stored in two pairings, one starting at an even column and
    // one at an odd column.
    s.prowFixed.assign(fixedValues * 2 * kRowsPerBatch, 0);
  }

  // Filters row r and the missing rows after it, up to a batch.
  auto filterRows = [&](int r) {
    if (fixed) {
      const std::int16_t* even[kRowsPerBatch];
      const std::int16_t* odd[kRowsPerBatch];
      float* out[kRowsPerBatch];
      int count = 0;
      // Stops at a row already in the ring and at the end of the rows needed. A batch begins at s0
      // + ty - 1 at the latest and so ends at s0 + ty + kRowsPerBatch - 2, which is ringRows - 1
      // past s0. Its slots therefore never collide with those of the current window, and ring
      // pointers collected earlier for this destination row stay good.
      for (int row = r; count < kRowsPerBatch && row < lastRow && s.slotRow[row % ringRows] != row; ++row, ++count) {
        std::int16_t* e = s.prowFixed.data() + fixedValues * 2 * count;
        std::int16_t* o = e + fixedValues;
        const std::uint32_t* src = SourceRow(source, sr.y + row) + sr.x + colLo;
        if (vector)
          PremultiplyRowFixedAvx2(src, e, o, colHi - colLo);
        else
          PremultiplyRowFixedScalar(src, e, o, colHi - colLo);
        even[count] = e;
        odd[count] = o;
        out[count] = s.ring.data() + rowFloats * (row % ringRows);
        // The slot is claimed while the batch is collected; the filter call after the loop fills
        // it before the ring is read.
        s.slotRow[row % ringRows] = row;
      }
      if (vector)
        FilterRowsFixedAvx2(even, odd, count, startRel.data(), cx.quadWeights.data(), cx.quads, cx.weightScale, n, out);
      else
        FilterRowsFixedScalar(even, odd, count, startRel.data(), cx.quadWeights.data(), cx.quads, cx.weightScale, n, out);
      return;
    }
    const float* in[kRowsPerBatch];
    float* out[kRowsPerBatch];
    int count = 0;
    // Same collection as above, with the batch held as premultiplied floats.
    for (int row = r; count < kRowsPerBatch && row < lastRow && s.slotRow[row % ringRows] != row; ++row, ++count) {
      float* p = s.prow.data() + premulFloats * count;
      LoadRowPremultiplied(SourceRow(source, sr.y + row) + sr.x + colLo, p, colHi - colLo);
      in[count] = p;
      out[count] = s.ring.data() + rowFloats * (row % ringRows);
      s.slotRow[row % ringRows] = row;
    }
    if (vector)
      FilterRowsAvx2(in, count, startRel.data(), wx.weights.data(), cx.pairWeights.data(), tx, n, out);
    else
      FilterRowsScalar(in, count, startRel.data(), wx.weights.data(), tx, n, out);
  };

  // The constant alpha scales colour and alpha alike in premultiplied space.
  const float alphaScale = static_cast<float>(alpha) / 255.0f;
  s.rows.resize(ty);
  s.rowWeights.resize(ty);
  for (int j = 0; j < y1 - y0; ++j) {
    const int s0 = wy.start[j];
    const float* w = wy.weights.data() + static_cast<std::size_t>(j) * ty;
    int used = 0;
    for (int k = 0; k < ty; ++k) {
      // Zero weights include the padding that gives all rows the same tap count. Skipping them
      // before the ring lookup keeps them from starting a batch.
      if (w[k] == 0.0f) continue;
      const int r = s0 + k;
      const int slot = r % ringRows;
      if (s.slotRow[slot] != r) filterRows(r);
      float* ringRow = s.ring.data() + rowFloats * slot;
      s.rows[used] = ringRow;
      s.rowWeights[used] = w[k] * alphaScale;
      ++used;
    }
    std::uint32_t* dst = DestRow(dest, y0 + j) + x0;
    if (vector && used > 0) {
      StoreWeightedRowsAvx2(s.rows.data(), s.rowWeights.data(), used, dst, n,
                            compositing == CompositingMode::SourceOver);
      continue;
    }
    // AccumulateRowsScalar reads rows[0] without a test, so a window with no weights is handled
    // apart.
    if (used == 0)
      std::fill(s.acc.begin(), s.acc.end(), 0.0f);
    else
      AccumulateRowsScalar(s.rows.data(), s.rowWeights.data(), used, s.acc.data(), static_cast<int>(rowFloats));
    if (compositing == CompositingMode::SourceCopy)
      StoreRowCopy(s.acc.data(), dst, n);
    else
      StoreRowOver(s.acc.data(), dst, n);
  }
}

}  // namespace

// Sends the usual tap counts to loops of constant length. Without widening, the tent needs at most
// 2 taps and the cubic at most 4; 1 occurs when the centres coincide or the source is one pixel
// long.
void FilterRowScalar(const float* prow, const int* start, const float* weights, int taps, int n, float* out) {
  switch (taps) {
    case 1: FilterRowFixed<1>(prow, start, weights, taps, n, out); break;
    case 2: FilterRowFixed<2>(prow, start, weights, taps, n, out); break;
    case 4: FilterRowFixed<4>(prow, start, weights, taps, n, out); break;
    default: FilterRowFixed<0>(prow, start, weights, taps, n, out); break;
  }
}

void FilterRowsScalar(const float* const* prows, int rowCount, const int* start, const float* weights, int taps,
                      int n, float* const* outs) {
  for (int r = 0; r < rowCount; ++r) FilterRowScalar(prows[r], start, weights, taps, n, outs[r]);
}

// Stores the row twice, paired from pixel 0 in even and from pixel 1 in odd, so a run of taps can
// begin at either parity and still read whole pairs. A value is colour times alpha, 0..65025, less
// 32768 to fit 16 bits: colour 200 at alpha 128 gives 25600, stored as -7168.
void PremultiplyRowFixedScalar(const std::uint32_t* src, std::int16_t* even, std::int16_t* odd, int n) {
  // Value c of pixel x, paired up from pixel `first` on (see resample.h); past n, zero.
  auto put = [](std::int16_t* row, int first, int x, int c, std::int16_t v) {
    row[8 * ((x - first) / 2) + 2 * c + (x - first) % 2] = v;
  };
  // Quads round the tap count up to a multiple of 4, so reads may go up to three pixels past a
  // run. Their weights are 0, but the memory has to exist.
  for (int x = 0; x < n + 8; ++x) {
    for (int c = 0; c < 4; ++c) {
      std::int16_t v = 0;
      if (x < n) {
        const std::uint32_t px = src[x];
        const std::uint32_t a = px >> 24;
        // Alpha is multiplied by 255 to put it on the same scale as colour times alpha.
        const std::uint32_t value = c < 3 ? ((px >> (8 * c)) & 0xFF) * a : a * 255;
        v = static_cast<std::int16_t>(static_cast<int>(value) - 32768);
      }
      put(even, 0, x, c, v);
      if (x >= 1) put(odd, 1, x, c, v);
    }
  }
}

// Sums in 32-bit integers and converts just the four totals to float. As the weights add up to
// weightScale, the subtracted 32768 shows up as a constant that offset restores. A flat channel of
// 255 at full alpha is stored as 32257 and comes out as 126.498 + 128.502 = 255.
void FilterRowsFixedScalar(const std::int16_t* const* evenRows, const std::int16_t* const* oddRows, int rowCount,
                           const int* start, const std::int16_t* quadWeights, int quads, int weightScale, int n,
                           float* const* outs) {
  const float scale = 1.0f / (255.0f * static_cast<float>(weightScale));
  const float offset = 32768.0f / 255.0f;
  for (int r = 0; r < rowCount; ++r) {
    for (int i = 0; i < n; ++i) {
      const int s = start[i];
      // An odd start reads the row paired from pixel 1, so taps 0 and 1 share a pair: start 5
      // gives x = 4, which is pixel 5 in that row.
      const int first = s & 1;
      const std::int16_t* p = first ? oddRows[r] : evenRows[r];
      const std::int16_t* w = quadWeights + static_cast<std::size_t>(i) * quads * 16;
      std::int32_t sum[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4 * quads; ++k) {
        const std::int32_t wk = w[(k / 4) * 16 + (k % 4 / 2) * 8 + k % 2];
        const int x = s + k - first;  // position from the row's first paired pixel
        for (int c = 0; c < 4; ++c) sum[c] += wk * p[8 * (x / 2) + 2 * c + x % 2];
      }
      for (int c = 0; c < 4; ++c) outs[r][4 * i + c] = static_cast<float>(sum[c]) * scale + offset;
    }
  }
}

// The first row initialises acc, so it needs no clearing, but count must be at least 1. length
// counts floats, not pixels.
void AccumulateRowsScalar(const float* const* rows, const float* w, int count, float* __restrict acc, int length) {
  for (int i = 0; i < length; ++i) acc[i] = rows[0][i] * w[0];
  for (int k = 1; k < count; ++k) {
    const float* __restrict row = rows[k];
    const float wk = w[k];
    for (int i = 0; i < length; ++i) acc[i] += wk * row[i];
  }
}

void BuildNearestMap(int srcLen, int destLen, int first, int last, std::vector<int>& out) {
  out.resize(last - first);
  if (last <= first) return;
  // floor((i + 0.5) * srcLen / destLen) = floor((2i + 1) * srcLen / (2 destLen)), stepped
  // without a division per pixel.
  const long long den = 2LL * destLen;
  const long long num = (2LL * first + 1) * srcLen;
  // q is the source index and r the remainder over den. For srcLen 3 and destLen 5, den is 10, r
  // starts at 3 and grows by 6, and the map comes out as 0, 0, 1, 2, 2.
  long long q = num / den, r = num % den;
  const long long stepQ = (2LL * srcLen) / den, stepR = (2LL * srcLen) % den;
  for (int i = 0; i < last - first; ++i) {
    out[i] = static_cast<int>(std::min<long long>(q, srcLen - 1));
    q += stepQ;
    r += stepR;
    // r and stepR are both below den, so a single subtraction brings r back into range.
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
}

// Needs two passes because the common tap count is known only after all runs have been trimmed.
// Afterwards a pixel's taps lie wholly inside 0..srcLen - 1 and its weights sum to 1 up to
// rounding, so the filter loops need no edge tests.
void BuildAxisWeights(ResampleFilter filter, int srcLen, int destLen, int first, int last, AxisWeights& out) {
  const bool cubic = IsCubic(filter);
  const double scale = static_cast<double>(srcLen) / destLen;
  // Shrinking 100 pixels to 25 gives a scale of 4, so the tent reaches 4 source pixels to each
  // side instead of 1. Enlarging leaves the kernel as it is.
  const double widen = IsArea(filter) && scale > 1.0 ? scale : 1.0;
  const double radius = (cubic ? 2.0 : 1.0) * widen;
  const int count = last - first;

  // First pass: each destination pixel's weights over its clamped source range.
  Scratch& s = LocalScratch();
  s.taps.clear();
  s.tapStart.resize(count);
  s.tapCount.resize(count);
  std::vector<double>& taps = s.taps;
  int maxTaps = 1;
  for (int i = 0; i < count; ++i) {
    const double centre = (first + i + 0.5) * scale;  // pixel j covers [j, j + 1)
    // jlo and jhi may lie outside the source; the clamp below adds such weights to the edge pixel.
    // Enlarging 4 pixels to 8 bilinearly, pixel 0 has its centre at 0.25, so j runs from -1 to 0
    // with weights 0.25 and 0.75, and both land on source pixel 0.
    const long long jlo = static_cast<long long>(std::ceil(centre - radius - 0.5));
    const long long jhi = static_cast<long long>(std::floor(centre + radius - 0.5));
    const int clo = static_cast<int>(std::clamp<long long>(jlo, 0, srcLen - 1));
    const int chi = static_cast<int>(std::clamp<long long>(jhi, 0, srcLen - 1));
    const std::size_t base = taps.size();
    taps.resize(base + (chi - clo + 1), 0.0);
    double sum = 0.0;
    for (long long j = jlo; j <= jhi; ++j) {
      const double w = Kernel(cubic, (j + 0.5 - centre) / widen);
      const int c = static_cast<int>(std::clamp<long long>(j, 0, srcLen - 1));
      taps[base + (c - clo)] += w;
      sum += w;
    }
    int lo = 0, hi = chi - clo;
    if (sum == 0.0) {
      // Cannot happen for these kernels; fall back to the nearest pixel.
      std::fill(taps.begin() + base, taps.end(), 0.0);
      const int c = static_cast<int>(std::clamp<long long>(static_cast<long long>(centre), 0, srcLen - 1));
      taps[base + (c - clo)] = 1.0;
      sum = 1.0;
    }
    // A widened kernel sums to roughly widen instead of 1; dividing by the sum keeps flat areas at
    // their level.
    for (std::size_t k = base; k < taps.size(); ++k) taps[k] /= sum;
    while (lo < hi && taps[base + lo] == 0.0) ++lo;
    while (hi > lo && taps[base + hi] == 0.0) --hi;
    // Keep the trimmed run at the front of this pixel's slice.
    for (int k = lo; k <= hi; ++k) taps[base + (k - lo)] = taps[base + k];
    // Zero ends are dropped because the longest run sets the tap count, and so the cost, for the
    // whole axis.
    taps.resize(base + (hi - lo + 1));
    s.tapStart[i] = clo + lo;
    s.tapCount[i] = hi - lo + 1;
    maxTaps = std::max(maxTaps, hi - lo + 1);
  }

  // Second pass: one tap count for every pixel, runs shifted to stay inside the source.
  maxTaps = std::min(maxTaps, srcLen);
  out.taps = maxTaps;
  out.start.resize(count);
  out.weights.assign(static_cast<std::size_t>(count) * maxTaps, 0.0f);
  std::size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    // A run near the far end would pass the source once padded to maxTaps, so its start moves back
    // and zeros fill the front. With srcLen 10, maxTaps 4 and a run starting at 8, st is 6 and the
    // weights begin at index 2.
    const int st = std::min(s.tapStart[i], srcLen - maxTaps);
    out.start[i] = st;
    for (int k = 0; k < s.tapCount[i]; ++k)
      out.weights[static_cast<std::size_t>(i) * maxTaps + (s.tapStart[i] - st) + k] =
          static_cast<float>(taps[offset + k]);
    offset += s.tapCount[i];
  }
}

// Nearest has its own path because it needs neither weights nor premultiplied rows. Both paths
// expect what DrawPixels has checked: a source rectangle inside the image and a clip that is not
// empty.
void ResamplePixels(ConstPixelView source, PixelRect sourceRect, PixelView dest, PixelRect destRect, int x0,
                    int x1, int y0, int y1, ResampleFilter filter, CompositingMode compositing,
                    std::uint8_t alpha) {
  if (filter == ResampleFilter::Nearest)
    ResampleNearest(source, sourceRect, dest, destRect, x0, x1, y0, y1, compositing, alpha);
  else
    ResampleSeparable(source, sourceRect, dest, destRect, x0, x1, y0, y1, filter, compositing, alpha);
}

}  // namespace platform::graphics
