// Shared pieces of the point operations: the value functions that both the
// whole-image and the palette forms evaluate, result images made without a
// pixel copy that is overwritten anyway, and the banded table passes.
//
// Every value mapping goes through a table filled with the operation's own
// expression, so the per-pixel work is one load and the results are those of
// the expression bit for bit.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/OperationFrame.h"

namespace kip::point {

using ImagePtr = std::unique_ptr<CKIPImage>;
using Image16Ptr = std::unique_ptr<CKIPImage16Bit>;

constexpr COLORREF kNoKey = 0xFFFFFFFF;

// Double to integer toward zero without undefined behaviour: callers pass
// values already limited to the target's range; NaN gives 0.
inline int32_t TruncToInt(double x) { return x == x ? static_cast<int32_t>(x) : 0; }

// f(v) of brightness and contrast: b = brightness / 100 x 255, c = contrast / 100.
inline BYTE BrightnessContrastLevel(double v, double b, double c) {
  return static_cast<BYTE>(TruncToInt(std::clamp((v + (v - 128.0) * c) + b, 0.0, 255.0) + 0.5));
}
inline double BrightnessOffset(int32_t brightness) { return static_cast<double>(brightness) / 100.0 * 255.0; }
inline double ContrastFactor(int32_t contrast) { return static_cast<double>(contrast) / 100.0; }

// g(v, e) of gamma: trunc(min(255, 255 x (v / 255)^e)).
inline BYTE GammaLevel(double v, double e) {
  return static_cast<BYTE>(TruncToInt(std::min(255.0, 255.0 * std::pow(v / 255.0, e))));
}

inline double RowFraction(uint32_t row, uint32_t rows) {
  return static_cast<double>(row) / static_cast<double>(rows);
}
// The second half of a two-pass report: (row + rows) / (2 x rows).
inline double SecondHalfFraction(uint32_t row, uint32_t rows) {
  return (static_cast<double>(row) + static_cast<double>(rows)) / (2.0 * static_cast<double>(rows));
}
inline double FirstHalfFraction(uint32_t row, uint32_t rows) {
  return static_cast<double>(row) / (2.0 * static_cast<double>(rows));
}

// The index Create fills a new image with: white, or the palette's nearest.
BYTE WhiteFillValue(const CKIPImage& image);

// Sets the padding bytes at the end of every memory row.
void FillRowPadding(CKIPImage& image, BYTE value);

enum class Padding { White, FromSource };

// What Clone carries, without the pixel copy: the caller writes every pixel
// byte; the row padding is filled here as Clone(false) (white) or Clone(true)
// (the source's bytes) would leave it.
ImagePtr CloneForOverwrite(const CKIPImage& source, Padding padding);

// The 16-bit copy of CreateFrom with pixels, except that only the padding
// values are copied: the caller writes every value of the width.
Image16Ptr CopyForOverwrite16(const CKIPImage16Bit& source);

// Bytes of one memory row that hold pixels (the padding excluded).
inline UINT PixelBytesPerRow(const CKIPImage& image) {
  const UINT bits = image.GetBitsPerPixel();
  return bits == 1 ? (image.GetWidth() + 7) / 8 : image.GetWidth() * (bits / 8);
}

// Rows per band for a table pass over rows of this many bytes: about four
// megabytes a band. Every band waits for its slowest chunk, which on a busy
// machine is a worker that lost its processor, so bands are few.
inline uint32_t TableBandRows(uint64_t bytesPerRow) { return BandRows(bytesPerRow / 16 + 1); }

// result memory row r = table[source memory row r] over count bytes a row,
// rows in parallel bands, polls and reports fraction(r) after each row.
template <class Fraction>
bool MapRowsThroughTable(const CKIPImage& source, CKIPImage& result, UINT count, const BYTE* table,
                         ImageProgressCallback progress, Fraction fraction) {
  const UINT rows = source.GetHeight();
  return WalkRowBands(
      rows, 0, 1, TableBandRows(count), progress, fraction,
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        for (uint32_t r = r0; r < r1; ++r) {
          const BYTE* s = source.GetMemoryRow(r);
          BYTE* d = result.GetMemoryRow(r);
          for (UINT i = 0; i < count; ++i) d[i] = table[s[i]];
        }
      },
      Split::Rows);
}

// Per-chunk counters of a histogram pass, summed once the pass is done: one
// slot per processor, allocated before the pass (null when out of memory).
// A loop runs at most one chunk per processor and loops never overlap, so
// consecutive takes modulo the slot count never hand one slot to two chunks
// that run at the same time.
//
// Up to 4,096 bins a slot holds four interleaved histograms, so that a run
// of equal values does not wait on one counter (see CountInterleaved).
class HistogramSlots {
public:
  static std::unique_ptr<HistogramSlots> Make(uint32_t bins);
  uint32_t* Take() { return m_counts.get() + static_cast<size_t>(m_next.fetch_add(1) % m_slots) * m_bins * m_ways; }
  uint32_t Ways() const { return m_ways; }
  uint32_t Bins() const { return m_bins; }
  // Adds every slot into out[0 .. bins - 1].
  void SumInto(uint32_t* out) const;

private:
  HistogramSlots() = default;
  std::unique_ptr<uint32_t[]> m_counts;
  uint32_t m_bins = 0;
  uint32_t m_ways = 1;
  uint32_t m_slots = 0;
  std::atomic<uint32_t> m_next{0};
};

// ++counts[index(v)] for the count values, over the slot's ways.
template <class T, class Index>
inline void CountInterleaved(const T* values, UINT count, uint32_t* counts, const HistogramSlots& slots, Index index) {
  UINT i = 0;
  if (slots.Ways() == 4) {
    const uint32_t bins = slots.Bins();
    uint32_t* c1 = counts + bins;
    uint32_t* c2 = c1 + bins;
    uint32_t* c3 = c2 + bins;
    for (; i + 4 <= count; i += 4) {
      ++counts[index(values[i])];
      ++c1[index(values[i + 1])];
      ++c2[index(values[i + 2])];
      ++c3[index(values[i + 3])];
    }
  }
  for (; i < count; ++i) ++counts[index(values[i])];
}

// hist[256] of the first width bytes of every memory row of an 8-bit image,
// reporting fraction(r) after row r; false when aborted or out of memory
// (outOfMemory tells the two apart).
template <class Fraction>
bool CountBytes(const CKIPImage& image, uint32_t* hist, ImageProgressCallback progress, Fraction fraction,
                bool* outOfMemory) {
  *outOfMemory = false;
  std::unique_ptr<HistogramSlots> slots = HistogramSlots::Make(256);
  if (!slots) {
    *outOfMemory = true;
    return false;
  }
  const UINT width = image.GetWidth();
  const bool done = WalkRowBands(
      image.GetHeight(), 0, 1, TableBandRows(width), progress, fraction,
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        uint32_t* counts = slots->Take();
        for (uint32_t r = r0; r < r1; ++r)
          CountInterleaved(image.GetMemoryRow(r), width, counts, *slots, [](BYTE v) { return v; });
      },
      Split::Rows);
  if (done) slots->SumInto(hist);
  return done;
}

}  // namespace kip::point
