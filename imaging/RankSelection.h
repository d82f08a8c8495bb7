// Rank selection for the median and despeckle filters.
//
// RankBucket is the value list of one pixel's mask, as the per-pixel
// functions use it. The image operations do not fill lists: they slide a
// histogram along each row (one column of the mask leaves, one enters) and
// follow the wanted ranks from pixel to pixel, and the 3 x 3 masks go
// through selection networks, sixteen bytes or eight 16-bit values at once.
// Both give exactly the value at the stated rank of the sorted mask.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/NeighbourhoodCore.h"

class RankBucket {
public:
  bool Reserve(size_t count);
  void Clear() {
    m_values.clear();
    m_sorted = false;
  }
  // Never grows past the reserve inside the filters.
  void Add(int32_t value) {
    m_values.push_back(value);
    m_sorted = false;
  }
  void Sort();
  bool IsSorted() const { return m_sorted; }
  size_t GetCount() const { return m_values.size(); }
  const int32_t* GetValues() const { return m_values.data(); }
  void Release();
  // The value at count / 2 of the sorted values (0 when empty), found by
  // selection.
  int32_t Median();
  // Whether value lies between ranks h and n - 1 - h, h = trunc((1 - fraction)
  // x n) / 2; false when 2h >= n. Counted, so the bucket is not sorted.
  bool IsWithinCentralPart(int32_t value, double fraction) const;

private:
  std::vector<int32_t> m_values;
  bool m_sorted = false;
};

struct RankBuckets {
  std::vector<std::unique_ptr<RankBucket>> buckets;
};

// count buckets, each reserving reserve values; false when memory runs out.
bool MakeRankBuckets(RankBuckets* buckets, UINT count, UINT reserve);
void FreeRankBuckets(RankBuckets* buckets);

namespace kip::rank {

using nbh::ClampIndex;
using nbh::Plane;

struct Mask {
  int rows, columns, anchorRow, anchorColumn;
  uint64_t Cells() const { return static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns); }
  bool IsSquare3() const { return rows == 3 && columns == 3 && anchorRow == 1 && anchorColumn == 1; }
};

// h of the rank test with fraction 0.5, and whether the test can pass.
inline uint32_t DespeckleRank(uint32_t n) { return static_cast<uint32_t>(0.5 * n) / 2; }

// Moves `value` to the value of rank `target` among the histogram's values;
// below counts the values under `value` and is kept up to date as values
// come and go. Empty groups of 16 bins are stepped over.
inline void SettleRank(uint32_t& value, uint32_t& below, uint32_t target, const uint32_t* bins,
                       const uint32_t* groups) {
  while (below > target) {
    --value;
    while (groups[value >> 4] == 0) value = (value & ~15u) - 1;
    below -= bins[value];
  }
  while (below + bins[value] <= target) {
    below += bins[value];
    ++value;
    while (groups[value >> 4] == 0) value = (value | 15u) + 1;
  }
}

inline size_t HistogramBins(uint32_t maxValue) { return (size_t{maxValue} / 16 + 1) * 16; }

// Scratch of one chunk: the histogram and the mask's row offsets.
inline size_t RankScratchBytes(uint32_t maxValue, const Mask& mask) {
  const size_t bins = HistogramBins(maxValue);
  return bins * 4 + bins / 16 * 4 + size_t(mask.rows) * sizeof(ptrdiff_t) + 64;
}

// Memory row y of every channel through the sliding histogram. With one
// follower out(x, ch, value of rank ranks[0]); with two, out(x, ch, value
// of rank ranks[0], value of rank ranks[1]). The followers live in locals
// so that the histogram's stores cannot alias them.
template <int Followers, class T, class Out>
void SlideRow(const Plane<T>& p, const Mask& mask, int y, void* scratch, uint32_t maxValue, const uint32_t* ranks,
              Out&& out) {
  const size_t binCount = HistogramBins(maxValue);
  uint32_t* const bins = static_cast<uint32_t*>(scratch);
  uint32_t* const groups = bins + binCount;
  ptrdiff_t* const offsets = reinterpret_cast<ptrdiff_t*>(groups + binCount / 16);
  const int rowCount = mask.rows;
  for (int i = 0; i < rowCount; ++i) offsets[i] = ClampIndex(y - mask.anchorRow + i, p.height - 1) * p.stride;
  const int last = p.width - 1, step = p.step;
  const T* const base = p.bits;
  for (int ch = 0; ch < step; ++ch) {
    uint32_t v0 = 0, b0 = 0, v1 = 0, b1 = 0;
    const uint32_t t0 = ranks[0], t1 = Followers > 1 ? ranks[1] : 0;
    auto columnAt = [&](int xx) { return base + xx * step + ch; };
    auto add = [&](const T* column) {
      for (int i = 0; i < rowCount; ++i) {
        const uint32_t v = column[offsets[i]];
        ++bins[v];
        ++groups[v >> 4];
      }
    };
    auto remove = [&](const T* column) {
      for (int i = 0; i < rowCount; ++i) {
        const uint32_t v = column[offsets[i]];
        --bins[v];
        --groups[v >> 4];
      }
    };
    for (int j = 0; j < mask.columns; ++j) add(columnAt(ClampIndex(j - mask.anchorColumn, last)));
    SettleRank(v0, b0, t0, bins, groups);
    if constexpr (Followers > 1) SettleRank(v1, b1, t1, bins, groups);
    auto emit = [&](int x) {
      if constexpr (Followers > 1)
        out(x, ch, v0, v1);
      else
        out(x, ch, v0);
    };
    emit(0);
    for (int x = 1; x <= last; ++x) {
      const int leaving = ClampIndex(x - 1 - mask.anchorColumn, last);
      const int entering = ClampIndex(x - mask.anchorColumn + mask.columns - 1, last);
      if (leaving != entering) {
        // Row by row one value leaves and one enters, without branches:
        // whether two values are equal is as likely as not.
        const T* outColumn = columnAt(leaving);
        const T* inColumn = columnAt(entering);
        for (int i = 0; i < rowCount; ++i) {
          const uint32_t gone = outColumn[offsets[i]], come = inColumn[offsets[i]];
          --bins[gone];
          ++bins[come];
          --groups[gone >> 4];
          ++groups[come >> 4];
          b0 += static_cast<uint32_t>(come < v0) - static_cast<uint32_t>(gone < v0);
          if constexpr (Followers > 1) b1 += static_cast<uint32_t>(come < v1) - static_cast<uint32_t>(gone < v1);
        }
        SettleRank(v0, b0, t0, bins, groups);
        if constexpr (Followers > 1) SettleRank(v1, b1, t1, bins, groups);
      }
      emit(x);
    }
    // Empty the histogram for the next channel or row.
    for (int j = 0; j < mask.columns; ++j) remove(columnAt(ClampIndex(last - mask.anchorColumn + j, last)));
  }
}

// Median of memory row y for any mask of at least one cell.
template <class T>
void MedianRow(const Plane<T>& p, const Mask& mask, int y, void* scratch, uint32_t maxValue, T* outRow) {
  const uint32_t ranks[1] = {static_cast<uint32_t>(mask.Cells() / 2)};
  SlideRow<1>(p, mask, y, scratch, maxValue, ranks,
              [&](int x, int ch, uint32_t median) { outRow[x * p.step + ch] = static_cast<T>(median); });
}

// Despeckle of memory row y for any mask of at least one cell.
template <class T>
void DespeckleRow(const Plane<T>& p, const Mask& mask, int y, void* scratch, uint32_t maxValue, T* outRow) {
  const uint32_t n = static_cast<uint32_t>(mask.Cells());
  const uint32_t h = DespeckleRank(n);
  const T* centre = p.Row(y);
  if (2 * uint64_t{h} >= n) {
    for (int x = 0; x < p.width; ++x)
      for (int ch = 0; ch < p.step; ++ch) outRow[x * p.step + ch] = nbh::CrossMedian(p, x, y, ch);
    return;
  }
  const uint32_t ranks[2] = {h, n - 1 - h};
  SlideRow<2>(p, mask, y, scratch, maxValue, ranks, [&](int x, int ch, uint32_t low, uint32_t high) {
    const int e = x * p.step + ch;
    const uint32_t v = centre[e];
    outRow[e] = low <= v && v <= high ? centre[e] : nbh::CrossMedian(p, x, y, ch);
  });
}

// The nine values of a 3 x 3 mask around element e of an interior pixel.
template <class T>
inline void Gather9(const T* const* rows, int e, int step, T* v) {
  for (int i = 0; i < 3; ++i) {
    v[3 * i] = rows[i][e - step];
    v[3 * i + 1] = rows[i][e];
    v[3 * i + 2] = rows[i][e + step];
  }
}

template <class T>
inline void Gather9Clamped(const Plane<T>& p, const T* const* rows, int x, int ch, T* v) {
  const int s = p.step, last = p.width - 1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[3 * i + j] = rows[i][ClampIndex(x - 1 + j, last) * s + ch];
}

// 3 x 3 median or despeckle of memory row y by selection networks.
template <bool Despeckle, class T>
void Square3Row(const Plane<T>& p, int y, T* outRow) {
  using V = typename nbh::VectorOf<T>::type;
  const T* rows[3] = {p.Row(ClampIndex(y - 1, p.height - 1)), p.Row(y), p.Row(ClampIndex(y + 1, p.height - 1))};
  const int s = p.step, last = p.width - 1;
  auto scalar = [&](int x, int ch) {
    T v[9];
    Gather9Clamped(p, rows, x, ch, v);
    const T centre = rows[1][x * s + ch];
    if (Despeckle) {
      int notAbove = 0, notBelow = 0;
      for (T value : v) {
        notAbove += value <= centre;
        notBelow += value >= centre;
      }
      return notAbove >= 3 && notBelow >= 3 ? centre : nbh::CrossMedian(p, x, y, ch);
    }
    return nbh::Median9(v);
  };
  auto edge = [&](int x) {
    for (int ch = 0; ch < s; ++ch) outRow[x * s + ch] = scalar(x, ch);
  };
  edge(0);
  if (last == 0) return;
  const int eEnd = last * s;  // interior elements [s, last * s)
  int e = s;
  for (; e + V::kLanes <= eEnd; e += V::kLanes) {
    V v[9];
    for (int i = 0; i < 3; ++i) {
      v[3 * i] = V::Load(rows[i] + e - s);
      v[3 * i + 1] = V::Load(rows[i] + e);
      v[3 * i + 2] = V::Load(rows[i] + e + s);
    }
    if (Despeckle) {
      const V centre = v[4];
      __m128i above = _mm_setzero_si128(), below = _mm_setzero_si128();
      for (int i = 0; i < 9; ++i) {
        above = V::CountDown(above, GreaterMask(v[i], centre));
        below = V::CountDown(below, GreaterMask(centre, v[i]));
      }
      // At least 3 of 9 not above and not below the centre: at most 6 above and below.
      const __m128i keep = _mm_and_si128(V::Below(above, 7), V::Below(below, 7));
      const V cross = nbh::VMedian5(v[1], v[3], v[4], v[5], v[7]);
      nbh::Select(keep, centre, cross).Store(outRow + e);
    } else {
      nbh::VMedian9(v).Store(outRow + e);
    }
  }
  for (; e < eEnd; ++e) {
    T v[9];
    Gather9(rows, e, s, v);
    const T centre = v[4];
    if (Despeckle) {
      int notAbove = 0, notBelow = 0;
      for (T value : v) {
        notAbove += value <= centre;
        notBelow += value >= centre;
      }
      outRow[e] = notAbove >= 3 && notBelow >= 3 ? centre : nbh::Median5(v[1], v[3], v[4], v[5], v[7]);
    } else {
      outRow[e] = nbh::Median9(v);
    }
  }
  edge(last);
}

}  // namespace kip::rank
