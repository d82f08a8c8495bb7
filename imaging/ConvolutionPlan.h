// How the convolution operations compute a row: the kernel's row-major sum
// for small kernels; two passes for a product of a column and a row
// (vertical factors on integer sums of the samples, horizontal factors on
// the values they give; in single precision for 8-bit samples); for a
// kernel that only repeats under mirror images, one product per distinct
// weight on integer sums of its samples (see SymmetricKernel). The fast
// sums fall back on the row-major sum wherever they could convert
// differently. Where the processor has 256-bit vectors the inner loops take
// their wide forms (ConvolutionWide), which give the same values.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "imaging/ConvolutionWide.h"
#include "imaging/NeighbourhoodCore.h"
#include "imaging/SeparableKernel.h"
#include "imaging/SymmetricKernel.h"

namespace kip::nbh {

// Eight elements as two vectors of four 32-bit integers.
inline void Widen8To32(const uint8_t* s, __m128i* lo, __m128i* hi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i w = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), z);
  *lo = _mm_unpacklo_epi16(w, z);
  *hi = _mm_unpackhi_epi16(w, z);
}

inline void Widen8To32(const uint16_t* s, __m128i* lo, __m128i* hi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  *lo = _mm_unpacklo_epi16(w, z);
  *hi = _mm_unpackhi_epi16(w, z);
}

// Eight elements in 16-bit lanes.
inline __m128i Load8As16(const uint8_t* s) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), _mm_setzero_si128());
}
inline __m128i Load8As16(const uint16_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }

class ConvolutionPlan {
public:
  // A null or empty kernel responds 0 (no taps). largestSample bounds the
  // values the samples can take (255, or the largest of a 16-bit image).
  bool Make(const CKIPConvolutionKernel* kernel, double largestSample) {
    m_dense.rows = m_dense.columns = 1;
    m_wide = WideVectorsUsable();
    if (!kernel || !kernel->HasCoefficients()) return true;
    if (!m_dense.Make(*kernel)) return false;
    try {
      m_separable = m_split.Make(*kernel, largestSample) && SavesWork();
      m_grouped = !m_separable && m_symmetric.Make(*kernel, largestSample) && GroupingSavesWork();
      // Single precision where it leaves about one response in 256 to the
      // row-major sum.
      m_groupedFloat = m_grouped && m_symmetric.floatMargin >= 0.0 &&
                       m_symmetric.floatMargin * std::fabs(m_dense.factor) < 1.0 / 512;
      // Fixed point where it leaves about one response in 256 or fewer.
      m_groupedFixed = m_grouped && m_symmetric.fixedMargin >= 0.0 &&
                       m_symmetric.fixedMargin * std::fabs(m_dense.factor) < 1.0 / 512;
      if (m_groupedFixed) MakeFixedPairs();
      if (m_separable && m_split.fixedMargin >= 0.0) m_verticalPairs = PairsOf(m_split.verticalFixed);
      // A flat window of an 8-bit image sits on a boundary whenever the
      // kernel keeps the level; its row-major sum depends on the level only.
      if ((m_separable || m_grouped) && largestSample <= 255.0)
        for (int level = 0; level <= 255; ++level) {
          double sum = 0.0;
          for (const Tap& tap : m_dense.taps) sum += static_cast<double>(level) * tap.k;
          m_flatSums.push_back(sum);
        }
    } catch (const std::bad_alloc&) {
      m_separable = m_grouped = m_groupedFloat = m_groupedFixed = false;
    }
    return true;
  }
  const TapList& Dense() const { return m_dense; }
  bool IsSeparable() const { return m_separable; }
  bool IsGrouped() const { return m_grouped; }
  bool IsGroupedInFixedPoint() const { return m_groupedFixed; }
  bool IsVerticalInFixedPoint() const { return m_separable && m_split.fixedMargin >= 0.0; }
  double Factor() const { return m_dense.factor; }

  size_t ScratchBytes(int width, int step) const {
    if (m_grouped) {
      const size_t pointers = static_cast<size_t>(m_symmetric.rows) * sizeof(void*);
      const size_t offsets = m_symmetric.Additions() * sizeof(int);
      // The fixed-point rows also take a pointer per addition.
      // And the fast sums of a row, for the wide form.
      const size_t fast = (static_cast<size_t>(width) * step + 16) * (sizeof(double) + sizeof(uint16_t));
      return pointers + offsets + m_symmetric.Additions() * sizeof(void*) +
             m_symmetric.rowClasses.size() * GroupedPitch(width, step) * sizeof(int32_t) + fast + 128;
    }
    if (!m_separable) return m_dense.ScratchBytes(step);
    const size_t pointers = static_cast<size_t>(m_split.rows + m_split.corrections.size()) * sizeof(void*);
    const size_t values = (static_cast<size_t>(width) + m_split.columns + 8) * step * sizeof(double);
    return pointers + values + 64;
  }
  // Work of one element, to size the bands of rows.
  uint64_t UnitsPerElement() const {
    if (m_grouped) return m_symmetric.Additions() / 2 + 2 * m_symmetric.groups.size() + 2;
    if (!m_separable) return m_dense.taps.size() + 1;
    return static_cast<uint64_t>(m_split.rows + m_split.columns + m_split.corrections.size()) + 2;
  }

  template <class T>
  void Row(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow, const ConvolutionResult<T>& result) const {
    if (m_grouped) {
      if (m_groupedFixed && m_symmetric.fixed.biased)
        GroupedRowFixed<T, true>(p, y, scratch, in, outRow, result);
      else if (m_groupedFixed)
        GroupedRowFixed<T, false>(p, y, scratch, in, outRow, result);
      else if (m_groupedFloat)
        GroupedRow<T, uint16_t, true>(p, y, scratch, in, outRow, result);
      else if (m_symmetric.shortSums)
        GroupedRow<T, uint16_t>(p, y, scratch, in, outRow, result);
      else
        GroupedRow<T, int32_t>(p, y, scratch, in, outRow, result);
      return;
    }
    if (!m_separable) {
      ConvolveRow(p, m_dense, y, scratch, in, outRow, result);
      return;
    }
    if constexpr (sizeof(T) == 1)
      if (m_split.floatMargin >= 0.0) {
        SeparableRowFloat(p, y, scratch, in, outRow, result);
        return;
      }
    SeparableRow(p, y, scratch, in, outRow, result);
  }

private:
  // Two passes pay from about 5 x 5 on; at 3 x 3 the row-major sum is cheaper.
  bool SavesWork() const {
    size_t passes = m_split.corrections.size() + 6;
    for (const FactorGroup& g : m_split.vertical) passes += g.offsets.size();
    for (const FactorGroup& g : m_split.horizontal) passes += g.offsets.size();
    return m_dense.taps.size() > passes;
  }

  // Integer sums four to a vector cost about a third of a dense tap each, a
  // group's product about a tap.
  bool GroupingSavesWork() const {
    return 3 * m_dense.taps.size() > m_symmetric.Additions() + 4 * m_symmetric.groups.size() + 8;
  }
  // Elements of one row class's sums, with the columns beyond both edges.
  size_t GroupedPitch(int width, int step) const {
    return (static_cast<size_t>(width + m_symmetric.columns) * step + 7) & ~size_t{7};
  }

  template <class T>
  void SeparableRow(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                    const ConvolutionResult<T>& result) const;
  template <class T, bool Biased>
  void VerticalPassFixed(const Plane<T>& p, int y, const T** rows, double* values) const;
  template <class T, class Sum>
  void GroupSums(const Plane<T>& p, int y, void* scratch, Sum** sums, int** offsets) const;
  template <class Real, class T, class Sum>
  double GroupedSum(const Sum* sums, const int* offsets, const T* in, int e) const;
  template <class T, class Sum, bool Float = false>
  void GroupedRow(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                  const ConvolutionResult<T>& result) const;
  template <class T, bool Biased>
  void GroupedRowFixed(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                       const ConvolutionResult<T>& result) const;
  void SeparableRowFloat(const Plane<uint8_t>& p, int y, void* scratch, const uint8_t* in, uint8_t* outRow,
                         const ConvolutionResult<uint8_t>& result) const;

  // The row-major sum at column x, channel ch of row y, taken from the flat
  // sums when every sample under the kernel's taps is the same.
  template <class T>
  double ExactSum(const Plane<T>& p, int x, int y, int ch) const {
    if (!m_flatSums.empty()) {
      const T level = p.Row(y)[x * p.step + ch];
      bool flat = true;
      for (const Tap& tap : m_dense.taps) {
        const T* row = p.Row(ClampIndex(y - m_dense.anchorRow + static_cast<int>(tap.row), p.height - 1));
        if (row[ClampIndex(x - m_dense.anchorColumn + tap.column, p.width - 1) * p.step + ch] != level) {
          flat = false;
          break;
        }
      }
      if (flat) return m_flatSums[level];
    }
    return DenseSum(p, m_dense, x, y, ch);
  }

  // Whether every sample under the kernel of the 8-bit elements e .. e + 7
  // of row y is the same: then their row-major sums are the flat sum of
  // that level.
  bool FlatBlock(const Plane<uint8_t>& p, int y, int e, uint8_t* level) const {
    const int step = p.step;
    const int begin = e - m_dense.anchorColumn * step, span = 8 + (m_dense.columns - 1) * step;
    if (m_flatSums.empty() || begin < 0 || begin + span > p.width * step) return false;
    const uint8_t v = p.Row(y)[e];
    const __m128i target = _mm_set1_epi8(static_cast<char>(v));
    auto same16 = [&](const uint8_t* at) {
      return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), target)) ==
             0xFFFF;
    };
    for (int r = 0; r < m_dense.rows; ++r) {
      const uint8_t* row = p.Row(ClampIndex(y - m_dense.anchorRow + r, p.height - 1)) + begin;
      if (span < 16) {
        for (int i = 0; i < span; ++i)
          if (row[i] != v) return false;
        continue;
      }
      for (int i = 0; i + 16 < span; i += 16)
        if (!same16(row + i)) return false;
      if (!same16(row + span - 16)) return false;
    }
    *level = v;
    return true;
  }
  // The elements of a block whose two ends convert differently.
  template <class T>
  void MendBlock(const Plane<T>& p, int y, int e, int same, const T* in, T* outRow,
                 const ConvolutionResult<T>& result) const {
    if constexpr (sizeof(T) == 1) {
      uint8_t level = 0;
      if (FlatBlock(p, y, e, &level)) {
        for (int i = 0; i < 8; ++i)
          if (!(same & (1 << i))) outRow[e + i] = result.Final(in, e + i, result.Stage(in, e + i, m_flatSums[level]));
        return;
      }
    }
    for (int i = 0; i < 8; ++i)
      if (!(same & (1 << i)))
        outRow[e + i] = result.Final(in, e + i, result.Stage(in, e + i, ExactSum(p, (e + i) / p.step, y, (e + i) % p.step)));
  }

  // The elements of [e0, e1) whose bit of sure[(e - e0) / 16] is clear,
  // after a wide form has stored the stages of the others.
  template <class T>
  void MendUnsure(const Plane<T>& p, int y, int e0, int e1, const uint16_t* sure, const T* in, T* outRow,
                  const ConvolutionResult<T>& result) const {
    for (int e = e0; e < e1; e += 16) {
      const int same = *sure++;
      if ((same & 0xFF) != 0xFF) MendBlock(p, y, e, same & 0xFF, in, outRow, result);
      if ((same >> 8) != 0xFF) MendBlock(p, y, e + 8, same >> 8, in, outRow, result);
    }
  }

  // The fixed-point order of the groups, by their count of loads (the
  // integer sums do not depend on it), with both levels of the weights of
  // each pair of groups as pmaddwd takes them: four lanes of (weight of the
  // first, weight of the second). A group left alone is paired with a
  // group of no loads and weight 0.
  void MakeFixedPairs() {
    const SymmetricKernel& k = m_symmetric;
    const size_t count = k.groups.size();
    std::vector<size_t> order(count), firstOffset(count);
    size_t offset = 0;
    for (size_t g = 0; g < count; ++g) {
      order[g] = g;
      firstOffset[g] = offset;
      offset += static_cast<size_t>(k.groups[g].loads);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return k.groups[a].loads < k.groups[b].loads; });
    m_fixedPairs.clear();
    m_widePairs.clear();
    m_fixedRuns.clear();
    m_fixedOffsets.clear();
    for (size_t g : order)
      for (int l = 0; l < k.groups[g].loads; ++l) m_fixedOffsets.push_back(firstOffset[g] + static_cast<size_t>(l));
    for (size_t i = 0; i < count; i += 2) {
      const size_t first = order[i];
      const bool alone = i + 1 == count;
      const size_t second = alone ? first : order[i + 1];
      for (const std::vector<int16_t>* level : {&k.fixed.high, &k.fixed.low}) {
        const auto a = static_cast<uint16_t>((*level)[first]);
        const auto b = alone ? uint16_t{0} : static_cast<uint16_t>((*level)[second]);
        m_fixedPairs.insert(m_fixedPairs.end(), 4, static_cast<int32_t>(a | (uint32_t{b} << 16)));
        m_widePairs.insert(m_widePairs.end(), 8, static_cast<int32_t>(a | (uint32_t{b} << 16)));
      }
      const int loads0 = k.groups[first].loads, loads1 = alone ? 0 : k.groups[second].loads;
      if (m_fixedRuns.empty() || m_fixedRuns.back().loads0 != loads0 || m_fixedRuns.back().loads1 != loads1)
        m_fixedRuns.push_back(FixedRun{loads0, loads1, 0});
      ++m_fixedRuns.back().pairs;
    }
  }

  // The lanes of pmaddwd for consecutive pairs of weights, both levels.
  static std::vector<int32_t> PairsOf(const FixedWeights& f) {
    std::vector<int32_t> lanes;
    for (size_t i = 0; i < f.high.size(); i += 2)
      for (const std::vector<int16_t>* level : {&f.high, &f.low}) {
        const auto a = static_cast<uint16_t>((*level)[i]);
        const auto b = i + 1 < level->size() ? static_cast<uint16_t>((*level)[i + 1]) : uint16_t{0};
        lanes.insert(lanes.end(), 4, static_cast<int32_t>(a | (uint32_t{b} << 16)));
      }
    return lanes;
  }

  // Eight sums within margin of their row-major sums (lanes 0 and 1 of
  // each pair hold two elements): the stage of each where both ends of its
  // margin give it, else the row-major sum's.
  template <class T>
  __attribute__((always_inline)) void CheckedBlock(const Plane<T>& p, int y, int e, const __m128d* acc,
                                                  __m128d margin, const T* in, T* outRow,
                                                  const ConvolutionResult<T>& result) const {
    __m128d low[4], high[4];
    #pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      low[j] = _mm_sub_pd(acc[j], margin);
      high[j] = _mm_add_pd(acc[j], margin);
    }
    __m128i stages[4], highStages[4];
    result.Stage8Pair(in, e, low, high, stages, highStages);
    result.Final8(in, outRow, e, stages);
    const __m128i same01 = _mm_unpacklo_epi64(_mm_cmpeq_epi32(stages[0], highStages[0]),
                                              _mm_cmpeq_epi32(stages[1], highStages[1]));
    const __m128i same23 = _mm_unpacklo_epi64(_mm_cmpeq_epi32(stages[2], highStages[2]),
                                              _mm_cmpeq_epi32(stages[3], highStages[3]));
    const int same = _mm_movemask_ps(_mm_castsi128_ps(same01)) | (_mm_movemask_ps(_mm_castsi128_ps(same23)) << 4);
    if (same != 0xFF) MendBlock(p, y, e, same, in, outRow, result);
  }

  TapList m_dense;
  std::vector<int32_t> m_fixedPairs;
  std::vector<int32_t> m_widePairs;  // the same in eight lanes
  std::vector<int32_t> m_verticalPairs;
  std::vector<FixedRun> m_fixedRuns;
  std::vector<size_t> m_fixedOffsets;  // indices into the grouped offsets
  std::vector<double> m_flatSums;
  SeparableKernel m_split;
  SymmetricKernel m_symmetric;
  bool m_separable = false;
  bool m_grouped = false;
  bool m_groupedFloat = false;
  bool m_groupedFixed = false;
  bool m_wide = false;
};

// Eight fixed-point sums, both levels in 32-bit lanes, from the offsets.
struct FixedSums {
  __m128i high0, high1, low0, low1;

  explicit FixedSums(const FixedWeights& f)
      : high0(_mm_set1_epi32(f.highOffset)), high1(high0), low0(_mm_set1_epi32(f.lowOffset)), low1(low0) {}
  // The products of two 16-bit sums with both levels of their weights w.
  void Add(__m128i s0, __m128i s1, const int32_t* w) {
    const __m128i lo = _mm_unpacklo_epi16(s0, s1), hi = _mm_unpackhi_epi16(s0, s1);
    const __m128i wh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    const __m128i wl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4));
    high0 = _mm_add_epi32(high0, _mm_madd_epi16(lo, wh));
    high1 = _mm_add_epi32(high1, _mm_madd_epi16(hi, wh));
    low0 = _mm_add_epi32(low0, _mm_madd_epi16(lo, wl));
    low1 = _mm_add_epi32(low1, _mm_madd_epi16(hi, wl));
  }
  // high x 2^-highShift + low x 2^-lowShift, the scales given, in double
  // (each product exact, one rounding).
  void ToDoubles(__m128d highScale, __m128d lowScale, __m128d* out) const {
    auto pair = [&](__m128i high, __m128i low, __m128d* to) {
      to[0] = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(high), highScale), _mm_mul_pd(_mm_cvtepi32_pd(low), lowScale));
      to[1] = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0x0E)), highScale),
                         _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0x0E)), lowScale));
    };
    pair(high0, low0, out);
    pair(high1, low1, out + 2);
  }
};

// The vertical sum of element e in double, rows as the passes set them.
template <class T>
double VerticalSum(const SeparableKernel& k, const T* const* rows, int e) {
  double acc = 0.0;
  for (const FactorGroup& g : k.vertical) {
    int32_t sum = 0;
    for (size_t i = 0; i < g.offsets.size(); ++i) sum += rows[i][e];
    rows += g.offsets.size();
    acc += static_cast<double>(sum) * g.weight;
  }
  return acc;
}

// The vertical pass of memory row y: values[e] = sum over the groups of
// weight x (integer sum of the group's samples above and below element e).
template <class T>
void VerticalPass(const Plane<T>& p, const SeparableKernel& k, int y, const T** rows, double* values) {
  size_t n = 0;
  for (const FactorGroup& g : k.vertical)
    for (int offset : g.offsets) rows[n++] = p.Row(ClampIndex(y + offset, p.height - 1));
  const int elements = p.width * p.step;
  int e = 0;
  for (; e + 8 <= elements; e += 8) {
    __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    const T** q = rows;
    for (const FactorGroup& g : k.vertical) {
      __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
      for (size_t i = 0; i < g.offsets.size(); ++i) {
        __m128i a, b;
        Widen8To32(q[i] + e, &a, &b);
        lo = _mm_add_epi32(lo, a);
        hi = _mm_add_epi32(hi, b);
      }
      q += g.offsets.size();
      const __m128d w = _mm_set1_pd(g.weight);
      acc[0] = _mm_add_pd(acc[0], _mm_mul_pd(_mm_cvtepi32_pd(lo), w));
      acc[1] = _mm_add_pd(acc[1], _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x0E)), w));
      acc[2] = _mm_add_pd(acc[2], _mm_mul_pd(_mm_cvtepi32_pd(hi), w));
      acc[3] = _mm_add_pd(acc[3], _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0x0E)), w));
    }
    _mm_storeu_pd(values + e, acc[0]);
    _mm_storeu_pd(values + e + 2, acc[1]);
    _mm_storeu_pd(values + e + 4, acc[2]);
    _mm_storeu_pd(values + e + 6, acc[3]);
  }
  for (; e < elements; ++e) values[e] = VerticalSum(k, rows, e);
}

// The vertical pass in fixed point: per pair of groups their 16-bit sums of
// samples interleaved and multiplied by both levels of the factors
// (pmaddwd), each level summed exactly in 32-bit integers; the levels meet
// in double. The last elements take the double pass, within the margin too.
template <class T, bool Biased>
void ConvolutionPlan::VerticalPassFixed(const Plane<T>& p, int y, const T** rows, double* values) const {
  const SeparableKernel& k = m_split;
  const FixedWeights& f = k.verticalFixed;
  size_t n = 0;
  for (const FactorGroup& g : k.vertical)
    for (int offset : g.offsets) rows[n++] = p.Row(ClampIndex(y + offset, p.height - 1));
  const int elements = p.width * p.step;
  const size_t count = k.vertical.size();
  const __m128d highScale = _mm_set1_pd(std::ldexp(1.0, -f.highShift));
  const __m128d lowScale = _mm_set1_pd(std::ldexp(1.0, -f.lowShift));
  auto groupSum = [&](const T**& q, size_t g, int e) {
    const size_t loads = k.vertical[g].offsets.size();
    __m128i sum = Load8As16(q[0] + e);
    for (size_t i = 1; i < loads; ++i) sum = _mm_add_epi16(sum, Load8As16(q[i] + e));
    q += loads;
    if constexpr (Biased) sum = _mm_xor_si128(sum, _mm_set1_epi16(-32768));
    return sum;
  };
  int e = 0;
  for (; e + 8 <= elements; e += 8) {
    FixedSums sums(f);
    const T** q = rows;
    const int32_t* w = m_verticalPairs.data();
    for (size_t g = 0; g < count; g += 2, w += 8) {
      const __m128i s0 = groupSum(q, g, e);
      sums.Add(s0, g + 1 < count ? groupSum(q, g + 1, e) : _mm_setzero_si128(), w);
    }
    __m128d out[4];
    sums.ToDoubles(highScale, lowScale, out);
    for (int j = 0; j < 4; ++j) _mm_storeu_pd(values + e + 2 * j, out[j]);
  }
  for (; e < elements; ++e) values[e] = VerticalSum(k, rows, e);
}

template <class T>
void ConvolutionPlan::SeparableRow(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                                   const ConvolutionResult<T>& result) const {
  const SeparableKernel& k = m_split;
  const int step = p.step, elements = p.width * step, lastColumn = p.width - 1;
  const T** rows = static_cast<const T**>(scratch);
  const T** correctionRows = rows + k.rows;
  double* values = reinterpret_cast<double*>(
      (reinterpret_cast<uintptr_t>(correctionRows + k.corrections.size()) + 15) & ~uintptr_t{15});
  // values[e] is the vertical sum of element e; the columns outside the
  // image repeat the edge pixels.
  const int left = k.anchorColumn, right = k.columns - 1 - k.anchorColumn;
  double* v = values + static_cast<ptrdiff_t>(left) * step;
  const bool fixed = k.fixedMargin >= 0.0;
  const double marginValue = fixed ? k.fixedMargin : k.margin;
  if (fixed && k.verticalFixed.biased)
    VerticalPassFixed<T, true>(p, y, rows, v);
  else if (fixed)
    VerticalPassFixed<T, false>(p, y, rows, v);
  else
    VerticalPass(p, k, y, rows, v);
  for (int i = 1; i <= left; ++i)
    for (int ch = 0; ch < step; ++ch) v[-i * step + ch] = v[ch];
  for (int i = 0; i < right; ++i)
    for (int ch = 0; ch < step; ++ch) v[elements + i * step + ch] = v[lastColumn * step + ch];

  int lowest = 0, highest = 0;
  for (size_t i = 0; i < k.corrections.size(); ++i) {
    correctionRows[i] = p.Row(ClampIndex(y + k.corrections[i].dy, p.height - 1));
    lowest = std::min(lowest, k.corrections[i].dx);
    highest = std::max(highest, k.corrections[i].dx);
  }
  // Elements whose corrections need no clamped column.
  const int safeBegin = -lowest * step, safeEnd = elements - highest * step;

  auto twoPass = [&](int e) {
    double sum = 0.0;
    for (const FactorGroup& g : k.horizontal) {
      double group = 0.0;
      for (int offset : g.offsets) group += v[e + offset * step];
      sum += group * g.weight;
    }
    const int x = e / step, ch = e % step;
    for (size_t i = 0; i < k.corrections.size(); ++i)
      sum += static_cast<double>(correctionRows[i][ClampIndex(x + k.corrections[i].dx, lastColumn) * step + ch]) *
             k.corrections[i].k;
    return sum;
  };
  auto exactStage = [&](int e) { return result.Stage(in, e, ExactSum(p, e / step, y, e % step)); };
  auto scalar = [&](int e) {
    const double sum = twoPass(e);
    const int stage = result.Stage(in, e, sum - marginValue);
    outRow[e] = result.Final(in, e, stage == result.Stage(in, e, sum + marginValue) ? stage : exactStage(e));
  };

  const __m128d margin = _mm_set1_pd(marginValue);
  int e = 0;
  for (; e + 8 <= elements; e += 8) {
    if (e < safeBegin || e + 8 > safeEnd) {
      for (int i = 0; i < 8; ++i) scalar(e + i);
      continue;
    }
    __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    for (const FactorGroup& g : k.horizontal) {
      const double* s = v + e + g.offsets[0] * step;
      __m128d group[4] = {_mm_loadu_pd(s), _mm_loadu_pd(s + 2), _mm_loadu_pd(s + 4), _mm_loadu_pd(s + 6)};
      for (size_t i = 1; i < g.offsets.size(); ++i) {
        s = v + e + g.offsets[i] * step;
        group[0] = _mm_add_pd(group[0], _mm_loadu_pd(s));
        group[1] = _mm_add_pd(group[1], _mm_loadu_pd(s + 2));
        group[2] = _mm_add_pd(group[2], _mm_loadu_pd(s + 4));
        group[3] = _mm_add_pd(group[3], _mm_loadu_pd(s + 6));
      }
      const __m128d w = _mm_set1_pd(g.weight);
      #pragma GCC unroll 4
      for (int j = 0; j < 4; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(group[j], w));
    }
    for (size_t i = 0; i < k.corrections.size(); ++i) {
      __m128d samples[4];
      Widen8(correctionRows[i] + e + k.corrections[i].dx * step, samples);
      const __m128d w = _mm_set1_pd(k.corrections[i].k);
      #pragma GCC unroll 4
      for (int j = 0; j < 4; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(samples[j], w));
    }
    __m128i stages[4];
    if (marginValue == 0.0) {
      result.Stage8(in, e, acc, stages);
      result.Final8(in, outRow, e, stages);
      continue;
    }
    CheckedBlock(p, y, e, acc, margin, in, outRow, result);
  }
  for (; e < elements; ++e) scalar(e);
}

// Single-precision passes of 8-bit samples: group sums in 16-bit lanes,
// four floats per operation; the check and the conversion stay in double.
inline void VerticalPassFloat(const Plane<uint8_t>& p, const SeparableKernel& k, int y, const uint8_t** rows,
                              float* values, bool wide) {
  size_t n = 0;
  for (const FactorGroup& g : k.vertical)
    for (int offset : g.offsets) rows[n++] = p.Row(ClampIndex(y + offset, p.height - 1));
  const int elements = p.width * p.step;
  const __m128i z = _mm_setzero_si128();
  int e = 0;
  if (wide) {
    e = elements & ~15;
    VerticalFloatWide(k, rows, e, values);
  }
  for (; e + 16 <= elements; e += 16) {
    __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    const uint8_t** q = rows;
    for (const FactorGroup& g : k.vertical) {
      __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
      const size_t count = g.offsets.size();
      for (size_t i = 0; i < count; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q[i] + e));
        lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(bytes, z));
        hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(bytes, z));
      }
      q += count;
      const __m128 w = _mm_set1_ps(static_cast<float>(g.weight));
      a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, z)), w));
      a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, z)), w));
      a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, z)), w));
      a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, z)), w));
    }
    _mm_storeu_ps(values + e, a0);
    _mm_storeu_ps(values + e + 4, a1);
    _mm_storeu_ps(values + e + 8, a2);
    _mm_storeu_ps(values + e + 12, a3);
  }
  for (; e < elements; ++e) {
    float acc = 0.0f;
    const uint8_t** q = rows;
    for (const FactorGroup& g : k.vertical) {
      int32_t sum = 0;
      for (size_t i = 0; i < g.offsets.size(); ++i) sum += q[i][e];
      q += g.offsets.size();
      acc += static_cast<float>(sum) * static_cast<float>(g.weight);
    }
    values[e] = acc;
  }
}

inline void ConvolutionPlan::SeparableRowFloat(const Plane<uint8_t>& p, int y, void* scratch, const uint8_t* in,
                                               uint8_t* outRow, const ConvolutionResult<uint8_t>& result) const {
  const SeparableKernel& k = m_split;
  const int step = p.step, elements = p.width * step, lastColumn = p.width - 1;
  const uint8_t** rows = static_cast<const uint8_t**>(scratch);
  const uint8_t** correctionRows = rows + k.rows;
  float* values = reinterpret_cast<float*>(
      (reinterpret_cast<uintptr_t>(correctionRows + k.corrections.size()) + 15) & ~uintptr_t{15});
  const int left = k.anchorColumn, right = k.columns - 1 - k.anchorColumn;
  float* v = values + static_cast<ptrdiff_t>(left) * step;
  VerticalPassFloat(p, k, y, rows, v, m_wide);
  for (int i = 1; i <= left; ++i)
    for (int ch = 0; ch < step; ++ch) v[-i * step + ch] = v[ch];
  for (int i = 0; i < right; ++i)
    for (int ch = 0; ch < step; ++ch) v[elements + i * step + ch] = v[lastColumn * step + ch];

  int lowest = 0, highest = 0;
  for (size_t i = 0; i < k.corrections.size(); ++i) {
    correctionRows[i] = p.Row(ClampIndex(y + k.corrections[i].dy, p.height - 1));
    lowest = std::min(lowest, k.corrections[i].dx);
    highest = std::max(highest, k.corrections[i].dx);
  }
  const int safeBegin = -lowest * step, safeEnd = elements - highest * step;

  auto twoPass = [&](int e) {
    float sum = 0.0f;
    for (const FactorGroup& g : k.horizontal) {
      float group = 0.0f;
      for (int offset : g.offsets) group += v[e + offset * step];
      sum += group * static_cast<float>(g.weight);
    }
    const int x = e / step, ch = e % step;
    for (size_t i = 0; i < k.corrections.size(); ++i)
      sum += static_cast<float>(correctionRows[i][ClampIndex(x + k.corrections[i].dx, lastColumn) * step + ch]) *
             static_cast<float>(k.corrections[i].k);
    return static_cast<double>(sum);
  };
  auto exactStage = [&](int e) { return result.Stage(in, e, ExactSum(p, e / step, y, e % step)); };
  auto scalar = [&](int e) {
    const double sum = twoPass(e);
    const int stage = result.Stage(in, e, sum - k.floatMargin);
    outRow[e] = result.Final(in, e, stage == result.Stage(in, e, sum + k.floatMargin) ? stage : exactStage(e));
  };

  const __m128d margin = _mm_set1_pd(k.floatMargin);
  const __m128i z = _mm_setzero_si128();
  // The plain conversion trunc(clamp(sum x factor, 0, top)) is checked in
  // float, around the float response; the room is rounded up to a float.
  const bool floatCheck = k.floatMargin > 0.0 && k.responseRoom >= 0.0 && !result.addSource &&
                          result.bias == 0.0 && result.factor == k.factor;
  const __m128 factorF = _mm_set1_ps(static_cast<float>(result.factor));
  const __m128 topF = _mm_set1_ps(static_cast<float>(result.top));
  const __m128 roomF = _mm_set1_ps(static_cast<float>(k.responseRoom * (1.0 + 0x1p-20)));
  int e = 0;
  if (m_wide && floatCheck) {
    // The blocks that need no clamped column, sixteen elements at a time;
    // the stages come out whole, only the elements near an edge are mended.
    for (; e + 8 <= elements && e < safeBegin; e += 8)
      for (int i = 0; i < 8; ++i) scalar(e + i);
    const int wide = e + std::max(0, std::min(safeEnd, elements) - e) / 16 * 16;
    FloatCheck check;
    check.factor = static_cast<float>(result.factor);
    check.top = static_cast<float>(result.top);
    check.room = static_cast<float>(k.responseRoom * (1.0 + 0x1p-20));
    check.unsharp = result.unsharp;
    check.amount = result.amount;
    check.finalTop = result.top;
    check.finalBias = result.bias;
    uint16_t* sure = reinterpret_cast<uint16_t*>(v + elements + right * step + 16);
    HorizontalFloatStagesWide(k, v, step, correctionRows, e, wide, check, in, outRow, sure);
    MendUnsure(p, y, e, wide, sure, in, outRow, result);
    e = wide;
  }
  for (; e + 8 <= elements; e += 8) {
    if (e < safeBegin || e + 8 > safeEnd) {
      for (int i = 0; i < 8; ++i) scalar(e + i);
      continue;
    }
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    for (const FactorGroup& g : k.horizontal) {
      const float* s = v + e + g.offsets[0] * step;
      __m128 groupLo = _mm_loadu_ps(s), groupHi = _mm_loadu_ps(s + 4);
      for (size_t i = 1; i < g.offsets.size(); ++i) {
        s = v + e + g.offsets[i] * step;
        groupLo = _mm_add_ps(groupLo, _mm_loadu_ps(s));
        groupHi = _mm_add_ps(groupHi, _mm_loadu_ps(s + 4));
      }
      const __m128 w = _mm_set1_ps(static_cast<float>(g.weight));
      lo = _mm_add_ps(lo, _mm_mul_ps(groupLo, w));
      hi = _mm_add_ps(hi, _mm_mul_ps(groupHi, w));
    }
    for (size_t i = 0; i < k.corrections.size(); ++i) {
      const __m128i bytes = _mm_unpacklo_epi8(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(correctionRows[i] + e + k.corrections[i].dx * step)), z);
      const __m128 w = _mm_set1_ps(static_cast<float>(k.corrections[i].k));
      lo = _mm_add_ps(lo, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, z)), w));
      hi = _mm_add_ps(hi, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(bytes, z)), w));
    }
    __m128i stages[4];
    if (floatCheck) {
      // trunc(clamp(response)) at both ends of the room, in float.
      const __m128 w0 = _mm_mul_ps(lo, factorF), w1 = _mm_mul_ps(hi, factorF);
      auto end = [&](__m128 w) { return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(w, _mm_setzero_ps()), topF)); };
      const __m128i s0 = end(_mm_sub_ps(w0, roomF)), s1 = end(_mm_sub_ps(w1, roomF));
      stages[0] = s0;
      stages[1] = _mm_shuffle_epi32(s0, 0x0E);
      stages[2] = s1;
      stages[3] = _mm_shuffle_epi32(s1, 0x0E);
      result.Final8(in, outRow, e, stages);
      const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s0, end(_mm_add_ps(w0, roomF))))) |
                       (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(s1, end(_mm_add_ps(w1, roomF))))) << 4);
      if (mask != 0xFF) MendBlock(p, y, e, mask, in, outRow, result);
      continue;
    }
    const __m128d acc[4] = {_mm_cvtps_pd(lo), _mm_cvtps_pd(_mm_movehl_ps(lo, lo)), _mm_cvtps_pd(hi),
                            _mm_cvtps_pd(_mm_movehl_ps(hi, hi))};
    if (k.floatMargin == 0.0) {
      result.Stage8(in, e, acc, stages);
      result.Final8(in, outRow, e, stages);
      continue;
    }
    CheckedBlock(p, y, e, acc, margin, in, outRow, result);
  }
  for (; e < elements; ++e) scalar(e);
}


// Eight group sums of samples as two vectors of four 32-bit integers.
inline void LoadSums(const int32_t* s, __m128i* lo, __m128i* hi) {
  *lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  *hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4));
}

// The sums of a row class for eight elements e .. e + 7 from the rows of its
// samples; 16-bit sums wrap, which the group sums, all below 2^16, undo.
template <class T>
inline void AddRows(const T* const* rows, size_t count, int e, int32_t* out) {
  __m128i lo, hi;
  Widen8To32(rows[0] + e, &lo, &hi);
  for (size_t r = 1; r < count; ++r) {
    __m128i a, b;
    Widen8To32(rows[r] + e, &a, &b);
    lo = _mm_add_epi32(lo, a);
    hi = _mm_add_epi32(hi, b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e + 4), hi);
}
template <class T>
inline void AddRows(const T* const* rows, size_t count, int e, uint16_t* out) {
  __m128i sum = Load8As16(rows[0] + e);
  for (size_t r = 1; r < count; ++r) sum = _mm_add_epi16(sum, Load8As16(rows[r] + e));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), sum);
}

// The grouped sums of memory row y: the samples of each row class added
// per element, then per group the sums of its classes' columns, each group
// sum exact in integers before its one product.
template <class T, class Sum>
void ConvolutionPlan::GroupSums(const Plane<T>& p, int y, void* scratch, Sum** sumsOut, int** offsetsOut) const {
  const SymmetricKernel& k = m_symmetric;
  const int step = p.step, elements = p.width * step, lastColumn = p.width - 1;
  const int left = k.anchorColumn, right = k.columns - 1 - k.anchorColumn;
  const size_t pitch = GroupedPitch(p.width, step);
  const T** rows = static_cast<const T**>(scratch);
  int* offsets = reinterpret_cast<int*>(rows + k.rows);
  Sum* sums = reinterpret_cast<Sum*>((reinterpret_cast<uintptr_t>(offsets + k.Additions()) + 15) & ~uintptr_t{15});

  for (size_t i = 0; i < k.rowClasses.size(); ++i) {
    const std::vector<int>& members = k.rowClasses[i];
    for (size_t r = 0; r < members.size(); ++r) rows[r] = p.Row(ClampIndex(y + members[r], p.height - 1));
    Sum* v = sums + i * pitch + static_cast<ptrdiff_t>(left) * step;
    int e = 0;
    if constexpr (std::is_same_v<Sum, uint16_t>)
      if (m_wide) {
        e = elements & ~15;
        AddRowsWide(rows, members.size(), e, v);
      }
    for (; e + 8 <= elements; e += 8) AddRows(rows, members.size(), e, v);
    for (; e < elements; ++e) {
      uint32_t sum = 0;
      for (size_t r = 0; r < members.size(); ++r) sum += rows[r][e];
      v[e] = static_cast<Sum>(sum);
    }
    // Columns outside the image repeat the edge pixels.
    for (int c = 1; c <= left; ++c)
      for (int ch = 0; ch < step; ++ch) v[-c * step + ch] = v[ch];
    for (int c = 0; c < right; ++c)
      for (int ch = 0; ch < step; ++ch) v[elements + c * step + ch] = v[lastColumn * step + ch];
  }
  int n = 0;
  for (const SymmetricKernel::Group& g : k.groups)
    for (const auto& [i, j] : g.pairs)
      for (int dx : k.columnClasses[static_cast<size_t>(j)])
        offsets[n++] = static_cast<int>(static_cast<size_t>(i) * pitch) + (left + dx) * step;
  *sumsOut = sums;
  *offsetsOut = offsets;
}

// The grouped sum of element e in Real.
template <class Real, class T, class Sum>
double ConvolutionPlan::GroupedSum(const Sum* sums, const int* offsets, const T* in, int e) const {
  const SymmetricKernel& k = m_symmetric;
  Real sum = 0;
  for (size_t g = 0; g < k.groups.size(); ++g) {
    Sum group = 0;
    for (int l = 0; l < k.groups[g].loads; ++l) group = static_cast<Sum>(group + sums[*offsets++ + e]);
    if (static_cast<int>(g) == k.anchorGroup) group = static_cast<Sum>(group - in[e]);
    sum += static_cast<Real>(group) * static_cast<Real>(k.groups[g].weight);
  }
  return static_cast<double>(sum + static_cast<Real>(in[e]) * static_cast<Real>(k.anchorWeight));
}

template <class T, class Sum, bool Float>
void ConvolutionPlan::GroupedRow(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                                 const ConvolutionResult<T>& result) const {
  const SymmetricKernel& k = m_symmetric;
  const int step = p.step, elements = p.width * step;
  Sum* sums = nullptr;
  int* offsets = nullptr;
  GroupSums<T, Sum>(p, y, scratch, &sums, &offsets);

  using Real = std::conditional_t<Float, float, double>;
  const double marginValue = Float ? k.floatMargin : k.margin;
  auto scalar = [&](int e) {
    const double sum = GroupedSum<Real>(sums, offsets, in, e);
    const int stage = result.Stage(in, e, sum - marginValue);
    outRow[e] = result.Final(in, e,
                             stage == result.Stage(in, e, sum + marginValue)
                                 ? stage
                                 : result.Stage(in, e, ExactSum(p, e / step, y, e % step)));
  };

  const __m128d margin = _mm_set1_pd(marginValue);
  const __m128i zero = _mm_setzero_si128();
  int e = 0;
  for (; e + 8 <= elements; e += 8) {
    __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    const int* o = offsets;
    if constexpr (Float) {
      __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
      for (size_t g = 0; g < k.groups.size(); ++g) {
        __m128i sum = zero;
        for (int l = 0; l < k.groups[g].loads; ++l)
          sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + *o++ + e)));
        if (static_cast<int>(g) == k.anchorGroup) sum = _mm_sub_epi16(sum, Load8As16(in + e));
        const __m128 w = _mm_set1_ps(static_cast<float>(k.groups[g].weight));
        lo = _mm_add_ps(lo, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sum, zero)), w));
        hi = _mm_add_ps(hi, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(sum, zero)), w));
      }
      if (k.anchorWeight != 0.0) {
        const __m128i samples = Load8As16(in + e);
        const __m128 w = _mm_set1_ps(static_cast<float>(k.anchorWeight));
        lo = _mm_add_ps(lo, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(samples, zero)), w));
        hi = _mm_add_ps(hi, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(samples, zero)), w));
      }
      acc[0] = _mm_cvtps_pd(lo);
      acc[1] = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
      acc[2] = _mm_cvtps_pd(hi);
      acc[3] = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
    } else {
      for (size_t g = 0; g < k.groups.size(); ++g) {
        __m128i lo, hi;
        if constexpr (sizeof(Sum) == 2) {
          __m128i sum = zero;
          for (int l = 0; l < k.groups[g].loads; ++l)
            sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + *o++ + e)));
          if (static_cast<int>(g) == k.anchorGroup) sum = _mm_sub_epi16(sum, Load8As16(in + e));
          lo = _mm_unpacklo_epi16(sum, zero);
          hi = _mm_unpackhi_epi16(sum, zero);
        } else {
          lo = hi = zero;
          for (int l = 0; l < k.groups[g].loads; ++l) {
            __m128i a, b;
            LoadSums(sums + *o++ + e, &a, &b);
            lo = _mm_add_epi32(lo, a);
            hi = _mm_add_epi32(hi, b);
          }
          if (static_cast<int>(g) == k.anchorGroup) {
            __m128i a, b;
            Widen8To32(in + e, &a, &b);
            lo = _mm_sub_epi32(lo, a);
            hi = _mm_sub_epi32(hi, b);
          }
        }
        const __m128d w = _mm_set1_pd(k.groups[g].weight);
        acc[0] = _mm_add_pd(acc[0], _mm_mul_pd(_mm_cvtepi32_pd(lo), w));
        acc[1] = _mm_add_pd(acc[1], _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x0E)), w));
        acc[2] = _mm_add_pd(acc[2], _mm_mul_pd(_mm_cvtepi32_pd(hi), w));
        acc[3] = _mm_add_pd(acc[3], _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0x0E)), w));
      }
      if (k.anchorWeight != 0.0) {
        __m128d samples[4];
        Widen8(in + e, samples);
        const __m128d w = _mm_set1_pd(k.anchorWeight);
        #pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(samples[j], w));
      }
    }
    CheckedBlock(p, y, e, acc, margin, in, outRow, result);
  }
  for (; e < elements; ++e) scalar(e);
}

// The 16-bit sum of n rows of group sums at element e.
template <int N>
inline __m128i SumOfLoads(const uint16_t* const* q, int n, int e) {
  if constexpr (N > 0) n = N;
  __m128i sum = n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(q[0] + e)) : _mm_setzero_si128();
  for (int l = 1; l < n; ++l) sum = _mm_add_epi16(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q[l] + e)));
  return sum;
}

// The grouped sums in fixed point: per pair of groups, their 16-bit sums
// interleaved and multiplied by both levels of their weights (pmaddwd),
// each level summed in 32-bit integers, which no sum leaves; the levels and
// the anchor's product then meet in double.
template <class T, bool Biased>
void ConvolutionPlan::GroupedRowFixed(const Plane<T>& p, int y, void* scratch, const T* in, T* outRow,
                                      const ConvolutionResult<T>& result) const {
  const SymmetricKernel& k = m_symmetric;
  const FixedWeights& f = k.fixed;
  const int step = p.step, elements = p.width * step;
  uint16_t* sums = nullptr;
  int* offsets = nullptr;
  GroupSums<T, uint16_t>(p, y, scratch, &sums, &offsets);
  // The samples of the groups in the fixed-point order, as pointers.
  const uint16_t** loads = reinterpret_cast<const uint16_t**>(sums + k.rowClasses.size() * GroupedPitch(p.width, step));
  for (size_t i = 0; i < m_fixedOffsets.size(); ++i) loads[i] = sums + offsets[m_fixedOffsets[i]];

  const __m128d highScale = _mm_set1_pd(std::ldexp(1.0, -f.highShift));
  const __m128d lowScale = _mm_set1_pd(std::ldexp(1.0, -f.lowShift));
  const __m128d anchor = _mm_set1_pd(k.fixedAnchorWeight);
  const __m128d margin = _mm_set1_pd(k.fixedMargin);
  int e = 0;
  if (m_wide) {
    FixedGroupRow row;
    row.loads = loads;
    row.runs = m_fixedRuns.data();
    row.runCount = m_fixedRuns.size();
    row.pairs = m_widePairs.data();
    row.highOffset = f.highOffset;
    row.lowOffset = f.lowOffset;
    row.biased = f.biased;
    row.highScale = std::ldexp(1.0, -f.highShift);
    row.lowScale = std::ldexp(1.0, -f.lowShift);
    row.anchorWeight = k.fixedAnchorWeight;
    double* fast = reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(loads + m_fixedOffsets.size()) + 31) & ~uintptr_t{31});
    const int wide = elements & ~15;
    FixedGroupedSumsWide(row, in, wide, fast);
    if (!result.unsharp) {
      // The stages come out whole; only the elements near an edge are mended.
      WideStage stage;
      stage.factor = result.factor;
      stage.top = result.top;
      stage.bias = result.bias;
      stage.margin = k.fixedMargin;
      stage.addSource = result.addSource;
      uint16_t* sure = reinterpret_cast<uint16_t*>(fast + wide);
      StagesWide(fast, stage, in, wide, outRow, sure);
      MendUnsure(p, y, 0, wide, sure, in, outRow, result);
      e = wide;
    }
    for (; e < wide; e += 8) {
      const __m128d acc[4] = {_mm_load_pd(fast + e), _mm_load_pd(fast + e + 2), _mm_load_pd(fast + e + 4),
                              _mm_load_pd(fast + e + 6)};
      CheckedBlock(p, y, e, acc, margin, in, outRow, result);
    }
  }
  for (; e + 8 <= elements; e += 8) {
    FixedSums fixedSums(f);
    const uint16_t* const* q = loads;
    const int32_t* w = m_fixedPairs.data();
    // pairs pairs of groups of n0 and n1 loads (N0, N1 when known).
    auto pairsOf = [&](auto n0Constant, auto n1Constant, int n0, int n1, int pairs) {
      constexpr int N0 = decltype(n0Constant)::value, N1 = decltype(n1Constant)::value;
      for (int i = 0; i < pairs; ++i) {
        __m128i s0 = SumOfLoads<N0>(q, n0, e);
        __m128i s1 = SumOfLoads<N1>(q + n0, n1, e);
        q += n0 + n1;
        if constexpr (Biased) {
          s0 = _mm_xor_si128(s0, _mm_set1_epi16(-32768));
          s1 = _mm_xor_si128(s1, _mm_set1_epi16(-32768));
        }
        fixedSums.Add(s0, s1, w);
        w += 8;
      }
    };
    using Any = std::integral_constant<int, 0>;
    for (const FixedRun& run : m_fixedRuns) {
      if (run.loads0 == run.loads1 && run.loads0 == 1)
        pairsOf(std::integral_constant<int, 1>{}, std::integral_constant<int, 1>{}, 1, 1, run.pairs);
      else if (run.loads0 == run.loads1 && run.loads0 == 2)
        pairsOf(std::integral_constant<int, 2>{}, std::integral_constant<int, 2>{}, 2, 2, run.pairs);
      else if (run.loads0 == run.loads1 && run.loads0 == 3)
        pairsOf(std::integral_constant<int, 3>{}, std::integral_constant<int, 3>{}, 3, 3, run.pairs);
      else if (run.loads0 == run.loads1 && run.loads0 == 4)
        pairsOf(std::integral_constant<int, 4>{}, std::integral_constant<int, 4>{}, 4, 4, run.pairs);
      else
        pairsOf(Any{}, Any{}, run.loads0, run.loads1, run.pairs);
    }
    __m128d acc[4], samples[4];
    fixedSums.ToDoubles(highScale, lowScale, acc);
    Widen8(in + e, samples);
    #pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(samples[j], anchor));
    CheckedBlock(p, y, e, acc, margin, in, outRow, result);
  }
  for (; e < elements; ++e) {
    const double sum = GroupedSum<double>(sums, offsets, in, e);
    const int stage = result.Stage(in, e, sum - k.margin);
    outRow[e] = result.Final(in, e,
                             stage == result.Stage(in, e, sum + k.margin)
                                 ? stage
                                 : result.Stage(in, e, ExactSum(p, e / step, y, e % step)));
  }
}

}  // namespace kip::nbh
