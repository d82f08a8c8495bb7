// Shared machinery of the 8-bit, 24-bit and 16-bit neighbourhood operations:
// a plane view of pixel memory, edge clamping, per-thread scratch, the
// convolution row engine and the five- and nine-value selection networks.
//
// Exactness: every result equals the plain per-pixel formula. A pixel's
// weighted sum here adds its products in kernel row-major order, starting
// from 0, in double precision; the SIMD paths keep each lane's order, and
// zero coefficients are skipped (adding +0 changes no sum that started at
// +0). The two-pass and grouped kernels of ConvolutionPlan.h fall back on
// this order wherever their own sums could convert differently.
#pragma once

#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "imaging/ConvolutionKernel.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"

namespace kip::nbh {

// Pixel memory: value of column x, channel ch of row y at
// bits[y * stride + x * step + ch]. Rows are memory rows.
template <class T>
struct Plane {
  const T* bits;
  ptrdiff_t stride;  // elements
  int width;
  int height;
  int step;  // elements per pixel: 1 or 3

  const T* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};

inline int ClampIndex(int v, int last) { return v < 0 ? 0 : (v > last ? last : v); }
inline double ClampDouble(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
// trunc(clamp(v, 0, top)): the 8-bit conversion.
inline int TruncClamped(double v, double top) { return static_cast<int>(ClampDouble(v, 0.0, top)); }

// Fixed scratch blocks for the concurrent chunks of a parallel loop, made
// before the loop: a chunk takes a free block and gives it back.
class ScratchSlots {
public:
  bool Make(size_t bytesPerSlot) {
    const unsigned count = std::max(1u, GetParallelProcessorCount());
    m_bytes = (bytesPerSlot + 63) / 64 * 64;
    m_memory.reset(new (std::nothrow) unsigned char[m_bytes * count + 64]());
    m_busy.reset(new (std::nothrow) std::atomic<bool>[count]);
    if (!m_memory || !m_busy) return false;
    for (unsigned i = 0; i < count; ++i) m_busy[i].store(false);
    m_count = count;
    return true;
  }
  void* Acquire(unsigned* slot) {
    for (;;)
      for (unsigned i = 0; i < m_count; ++i)
        if (!m_busy[i].load(std::memory_order_relaxed) && !m_busy[i].exchange(true, std::memory_order_acquire)) {
          *slot = i;
          unsigned char* base = m_memory.get() + (64 - reinterpret_cast<uintptr_t>(m_memory.get()) % 64) % 64;
          return base + m_bytes * i;
        }
  }
  void Release(unsigned slot) { m_busy[slot].store(false, std::memory_order_release); }

private:
  std::unique_ptr<unsigned char[]> m_memory;
  std::unique_ptr<std::atomic<bool>[]> m_busy;
  size_t m_bytes = 0;
  unsigned m_count = 0;
};

class SlotLease {
public:
  explicit SlotLease(ScratchSlots& slots) : m_slots(slots), m_data(slots.Acquire(&m_slot)) {}
  ~SlotLease() { m_slots.Release(m_slot); }
  template <class U>
  U* As() const {
    return static_cast<U*>(m_data);
  }

private:
  ScratchSlots& m_slots;
  unsigned m_slot = 0;
  void* m_data;
};

// ---------------------------------------------------------------- convolution

struct Tap {
  uint32_t row;
  int column;  // kernel column
  double k;
  uint32_t slot;  // index of the tap's row among the rows with taps
};

// Interior elements are converted to double once per block and kernel row,
// then every tap of the row reads them: blocks of this many elements.
constexpr int kConvolutionBlock = 256;
// Larger conversion buffers (very wide kernels) read the pixels directly.
constexpr size_t kMaxBlockBuffers = size_t{1} << 20;

// The kernel's non-zero cells in row-major order, with its geometry.
struct TapList {
  std::vector<Tap> taps;
  uint32_t rowsWithTaps = 0;
  int rows = 0, columns = 0, anchorRow = 0, anchorColumn = 0;
  double factor = 0.0;

  bool Make(const CKIPConvolutionKernel& kernel) {
    rows = static_cast<int>(kernel.GetRows());
    columns = static_cast<int>(kernel.GetColumns());
    anchorRow = static_cast<int>(kernel.GetAnchorRow());
    anchorColumn = static_cast<int>(kernel.GetAnchorColumn());
    factor = kernel.GetFactor();
    try {
      for (int r = 0; r < rows; ++r) {
        bool any = false;
        for (int c = 0; c < columns; ++c) {
          const double k = kernel.GetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r));
          if (k == 0.0) continue;
          taps.push_back(Tap{static_cast<uint32_t>(r), c, k, rowsWithTaps});
          any = true;
        }
        rowsWithTaps += any;
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  size_t Span(int step) const { return kConvolutionBlock + static_cast<size_t>(std::max(columns - 1, 0)) * step; }
  bool Buffered(int step) const { return rowsWithTaps * Span(step) * sizeof(double) <= kMaxBlockBuffers; }
  // Scratch of one chunk: two pointers per tap and the block buffers.
  size_t ScratchBytes(int step) const {
    return taps.size() * 2 * sizeof(void*) + 64 + (Buffered(step) ? rowsWithTaps * Span(step) * sizeof(double) : 0);
  }
};

inline void Widen8(const uint8_t* s, __m128d* out) {
  const __m128i z = _mm_setzero_si128();
  const __m128i w = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), z);
  const __m128i lo = _mm_unpacklo_epi16(w, z), hi = _mm_unpackhi_epi16(w, z);
  out[0] = _mm_cvtepi32_pd(lo);
  out[1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x0E));
  out[2] = _mm_cvtepi32_pd(hi);
  out[3] = _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0x0E));
}

inline void Widen8(const uint16_t* s, __m128d* out) {
  const __m128i z = _mm_setzero_si128();
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i lo = _mm_unpacklo_epi16(w, z), hi = _mm_unpackhi_epi16(w, z);
  out[0] = _mm_cvtepi32_pd(lo);
  out[1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(lo, 0x0E));
  out[2] = _mm_cvtepi32_pd(hi);
  out[3] = _mm_cvtepi32_pd(_mm_shuffle_epi32(hi, 0x0E));
}

// Eight 32-bit results, already within the type's range, stored as T.
inline void Narrow8(__m128i lo, __m128i hi, uint8_t* out) {
  const __m128i words = _mm_packs_epi32(lo, hi);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}

inline void Narrow8(__m128i lo, __m128i hi, uint16_t* out) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i words = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(words, _mm_set1_epi16(-32768)));
}

// The result of a weighted sum in two stages. The stage is
// trunc(clamp(base + sum x factor, 0, top) + bias), base the source value
// when addSource, else 0; it never falls as the sum grows when the factor is
// not negative, and never rises when it is. The stored value is the stage,
// or for the unsharp mask trunc(clamp(v + (v - stage) x amount, 0, top) +
// bias). The vector forms give the same values: max and min return the
// bound for NaN, where the scalar clamp keeps NaN and the conversion then
// gives 0 as well.
template <class T>
struct ConvolutionResult {
  double factor;
  double top;
  double bias;
  bool addSource;
  bool unsharp = false;
  double amount = 0.0;

  int Stage(const T* in, int e, double sum) const {
    double v = sum * factor;
    if (addSource) v = static_cast<double>(in[e]) + v;
    return static_cast<int>(ClampDouble(v, 0.0, top) + bias);
  }
  T Final(const T* in, int e, int stage) const {
    if (!unsharp) return static_cast<T>(stage);
    const double v = static_cast<double>(in[e]);
    return static_cast<T>(static_cast<int>(ClampDouble(v + (v - static_cast<double>(stage)) * amount, 0.0, top) + bias));
  }
  void Scalar(const T* in, T* out, int e, double sum) const { out[e] = Final(in, e, Stage(in, e, sum)); }

  // Eight stages; lanes 0 and 1 of each of the four results hold them.
  void Stage8(const T* in, int e, const __m128d* sums, __m128i* stages) const {
    const __m128d f = _mm_set1_pd(factor), t = _mm_set1_pd(top), b = _mm_set1_pd(bias), z = _mm_setzero_pd();
    __m128d base[4];
    if (addSource) Widen8(in + e, base);
    #pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      __m128d v = _mm_mul_pd(sums[j], f);
      if (addSource) v = _mm_add_pd(base[j], v);
      stages[j] = _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(v, z), t), b));
    }
  }
  // Stage8 of the sums at both ends of their margins, the source widened
  // once.
  void Stage8Pair(const T* in, int e, const __m128d* low, const __m128d* high, __m128i* lowStages,
                  __m128i* highStages) const {
    const __m128d f = _mm_set1_pd(factor), t = _mm_set1_pd(top), b = _mm_set1_pd(bias), z = _mm_setzero_pd();
    __m128d base[4];
    if (addSource) Widen8(in + e, base);
    #pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      __m128d l = _mm_mul_pd(low[j], f), h = _mm_mul_pd(high[j], f);
      if (addSource) {
        l = _mm_add_pd(base[j], l);
        h = _mm_add_pd(base[j], h);
      }
      lowStages[j] = _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(l, z), t), b));
      highStages[j] = _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(h, z), t), b));
    }
  }
  void Final8(const T* in, T* out, int e, const __m128i* stages) const {
    if (!unsharp) {
      Narrow8(_mm_unpacklo_epi64(stages[0], stages[1]), _mm_unpacklo_epi64(stages[2], stages[3]), out + e);
      return;
    }
    const __m128d a = _mm_set1_pd(amount), t = _mm_set1_pd(top), b = _mm_set1_pd(bias), z = _mm_setzero_pd();
    __m128d v[4];
    Widen8(in + e, v);
    __m128i i32[4];
    #pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const __m128d w = _mm_add_pd(v[j], _mm_mul_pd(_mm_sub_pd(v[j], _mm_cvtepi32_pd(stages[j])), a));
      i32[j] = _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(w, z), t), b));
    }
    Narrow8(_mm_unpacklo_epi64(i32[0], i32[1]), _mm_unpacklo_epi64(i32[2], i32[3]), out + e);
  }
  void Vector8(const T* in, T* out, int e, const __m128d* sums) const {
    __m128i stages[4];
    Stage8(in, e, sums, stages);
    Final8(in, out, e, stages);
  }
};

// The kernel's row-major sum at column x, channel ch of memory row y, with
// clamped neighbours: the formula itself.
template <class T>
double DenseSum(const Plane<T>& p, const TapList& list, int x, int y, int ch) {
  double sum = 0.0;
  const int x0 = x - list.anchorColumn, y0 = y - list.anchorRow;
  if (x0 >= 0 && y0 >= 0 && x0 + list.columns <= p.width && y0 + list.rows <= p.height) {
    // Inside the image no neighbour is clamped: the same products, fewer
    // index computations (the sums that need this are the ones the fast
    // forms could not tell).
    const T* corner = p.Row(y0) + static_cast<ptrdiff_t>(x0) * p.step + ch;
    for (const Tap& tap : list.taps)
      sum += static_cast<double>(corner[static_cast<ptrdiff_t>(tap.row) * p.stride + tap.column * p.step]) * tap.k;
    return sum;
  }
  for (const Tap& tap : list.taps) {
    const T* row = p.Row(ClampIndex(y - list.anchorRow + static_cast<int>(tap.row), p.height - 1));
    const int xx = ClampIndex(x - list.anchorColumn + tap.column, p.width - 1);
    sum += static_cast<double>(row[xx * p.step + ch]) * tap.k;
  }
  return sum;
}

// Converts count elements from src into doubles.
template <class T>
inline void ToDoubles(const T* src, double* dest, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128d v[4];
    Widen8(src + i, v);
    _mm_storeu_pd(dest + i, v[0]);
    _mm_storeu_pd(dest + i + 2, v[1]);
    _mm_storeu_pd(dest + i + 4, v[2]);
    _mm_storeu_pd(dest + i + 6, v[3]);
  }
  for (; i < count; ++i) dest[i] = static_cast<double>(src[i]);
}

// Memory row y into outRow, element by element (x * step + ch); in is the
// source row y. scratch holds list.ScratchBytes(step) bytes.
template <class T>
void ConvolveRow(const Plane<T>& p, const TapList& list, int y, void* scratch, const T* in, T* outRow,
                 const ConvolutionResult<T>& result) {
  const size_t n = list.taps.size();
  const Tap* taps = list.taps.data();
  const int lastRow = p.height - 1, step = p.step;
  const T** tapRows = static_cast<const T**>(scratch);
  const double** tapBuffers = reinterpret_cast<const double**>(tapRows + n);
  double* buffers = reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(tapBuffers + n) + 15) & ~uintptr_t{15});
  // tapRows[t] + e addresses the tap's value for element e of an interior pixel.
  for (size_t t = 0; t < n; ++t)
    tapRows[t] = p.Row(ClampIndex(y - list.anchorRow + static_cast<int>(taps[t].row), lastRow)) +
                 static_cast<ptrdiff_t>(taps[t].column - list.anchorColumn) * step;
  const int interiorBegin = list.anchorColumn;
  const int interiorEnd = p.width - (list.columns - 1 - list.anchorColumn);  // exclusive
  const int eBegin = interiorEnd > interiorBegin ? interiorBegin * step : 0;
  const int eEnd = interiorEnd > interiorBegin ? interiorEnd * step : 0;
  const int elements = p.width * step;

  auto edges = [&](int from, int to) {
    for (int e = from; e < to; ++e) result.Scalar(in, outRow, e, DenseSum(p, list, e / step, y, e % step));
  };
  // Eight sums at once from pointers src[t] + i, each lane in tap order.
  auto eight = [&](auto src, int i, int e) {
    __m128d a[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    for (size_t t = 0; t < n; ++t) {
      __m128d v[4];
      if constexpr (std::is_same_v<decltype(src), const double**>) {
        const double* s = src[t] + i;
        v[0] = _mm_loadu_pd(s);
        v[1] = _mm_loadu_pd(s + 2);
        v[2] = _mm_loadu_pd(s + 4);
        v[3] = _mm_loadu_pd(s + 6);
      } else {
        Widen8(src[t] + i, v);
      }
      const __m128d k = _mm_set1_pd(taps[t].k);
      a[0] = _mm_add_pd(a[0], _mm_mul_pd(v[0], k));
      a[1] = _mm_add_pd(a[1], _mm_mul_pd(v[1], k));
      a[2] = _mm_add_pd(a[2], _mm_mul_pd(v[2], k));
      a[3] = _mm_add_pd(a[3], _mm_mul_pd(v[3], k));
    }
    result.Vector8(in, outRow, e, a);
  };

  edges(0, eBegin);
  if (list.Buffered(step)) {
    const size_t span = list.Span(step);
    for (int b0 = eBegin; b0 < eEnd; b0 += kConvolutionBlock) {
      const int length = std::min(kConvolutionBlock, eEnd - b0);
      const size_t count = static_cast<size_t>(length) + static_cast<size_t>(list.columns - 1) * step;
      uint32_t converted = 0;
      for (size_t t = 0; t < n; ++t) {
        double* buffer = buffers + taps[t].slot * span;
        if (taps[t].slot == converted) {
          const T* row = p.Row(ClampIndex(y - list.anchorRow + static_cast<int>(taps[t].row), lastRow));
          ToDoubles(row + b0 - list.anchorColumn * step, buffer, count);
          ++converted;
        }
        tapBuffers[t] = buffer + taps[t].column * step;
      }
      int i = 0;
      for (; i + 8 <= length; i += 8) eight(tapBuffers, i, b0 + i);
      for (; i < length; ++i) {
        double sum = 0.0;
        for (size_t t = 0; t < n; ++t) sum += tapBuffers[t][i] * taps[t].k;
        result.Scalar(in, outRow, b0 + i, sum);
      }
    }
  } else {
    int e = eBegin;
    for (; e + 8 <= eEnd; e += 8) eight(tapRows, e, e);
    for (; e < eEnd; ++e) {
      double sum = 0.0;
      for (size_t t = 0; t < n; ++t) sum += static_cast<double>(tapRows[t][e]) * taps[t].k;
      result.Scalar(in, outRow, e, sum);
    }
  }
  edges(std::max(eEnd, eBegin), elements);
}

// ------------------------------------------------------------ selection networks

template <class T>
inline T Median3(T a, T b, T c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median (third smallest) of five values.
template <class T>
inline T Median5(T a, T b, T c, T d, T e) {
  return Median3(e, std::max(std::min(a, b), std::min(c, d)), std::min(std::max(a, b), std::max(c, d)));
}

template <class T>
inline void SortPair(T& a, T& b) {
  const T lo = std::min(a, b);
  b = std::max(a, b);
  a = lo;
}

// The median (fifth smallest) of nine values, by a 19-exchange network.
template <class T>
inline T Median9(T* p) {
  SortPair(p[1], p[2]);
  SortPair(p[4], p[5]);
  SortPair(p[7], p[8]);
  SortPair(p[0], p[1]);
  SortPair(p[3], p[4]);
  SortPair(p[6], p[7]);
  SortPair(p[1], p[2]);
  SortPair(p[4], p[5]);
  SortPair(p[7], p[8]);
  SortPair(p[0], p[3]);
  SortPair(p[5], p[8]);
  SortPair(p[4], p[7]);
  SortPair(p[3], p[6]);
  SortPair(p[1], p[4]);
  SortPair(p[2], p[5]);
  SortPair(p[4], p[7]);
  SortPair(p[4], p[2]);
  SortPair(p[6], p[4]);
  SortPair(p[4], p[2]);
  return p[4];
}

// Sixteen bytes or eight 16-bit values at once: min, max and the unsigned
// compare, so the networks above run on vectors too.
struct Bytes16 {
  __m128i v;
  static Bytes16 Load(const uint8_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  void Store(uint8_t* p) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  friend Bytes16 Min(Bytes16 a, Bytes16 b) { return {_mm_min_epu8(a.v, b.v)}; }
  friend Bytes16 Max(Bytes16 a, Bytes16 b) { return {_mm_max_epu8(a.v, b.v)}; }
  // All ones where a > b (unsigned).
  friend __m128i GreaterMask(Bytes16 a, Bytes16 b) {
    const __m128i bias = _mm_set1_epi8(-128);
    return _mm_cmpgt_epi8(_mm_xor_si128(a.v, bias), _mm_xor_si128(b.v, bias));
  }
  static __m128i CountDown(__m128i count, __m128i mask) { return _mm_sub_epi8(count, mask); }
  static __m128i Below(__m128i count, int limit) {
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(limit)), count);
  }
  static constexpr int kLanes = 16;
};

// Unsigned 16-bit lanes kept biased by 0x8000 so the signed min and max of
// SSE2 order them as unsigned.
struct Words8 {
  __m128i v;
  static Words8 Load(const uint16_t* p) {
    return {_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(-32768))};
  }
  void Store(uint16_t* p) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(v, _mm_set1_epi16(-32768)));
  }
  friend Words8 Min(Words8 a, Words8 b) { return {_mm_min_epi16(a.v, b.v)}; }
  friend Words8 Max(Words8 a, Words8 b) { return {_mm_max_epi16(a.v, b.v)}; }
  friend __m128i GreaterMask(Words8 a, Words8 b) { return _mm_cmpgt_epi16(a.v, b.v); }
  static __m128i CountDown(__m128i count, __m128i mask) { return _mm_sub_epi16(count, mask); }
  static __m128i Below(__m128i count, int limit) {
    return _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(limit)), count);
  }
  static constexpr int kLanes = 8;
};

template <class T>
struct VectorOf;
template <>
struct VectorOf<uint8_t> {
  using type = Bytes16;
};
template <>
struct VectorOf<uint16_t> {
  using type = Words8;
};

// mask ? a : b.
template <class V>
inline V Select(__m128i mask, V a, V b) {
  return V{_mm_or_si128(_mm_and_si128(mask, a.v), _mm_andnot_si128(mask, b.v))};
}

template <class V>
inline V VMedian3(V a, V b, V c) {
  return Max(Min(a, b), Min(Max(a, b), c));
}
template <class V>
inline V VMedian5(V a, V b, V c, V d, V e) {
  return VMedian3(e, Max(Min(a, b), Min(c, d)), Min(Max(a, b), Max(c, d)));
}
template <class V>
inline void VSortPair(V& a, V& b) {
  const V lo = Min(a, b);
  b = Max(a, b);
  a = lo;
}
template <class V>
inline V VMedian9(V* p) {
  VSortPair(p[1], p[2]);
  VSortPair(p[4], p[5]);
  VSortPair(p[7], p[8]);
  VSortPair(p[0], p[1]);
  VSortPair(p[3], p[4]);
  VSortPair(p[6], p[7]);
  VSortPair(p[1], p[2]);
  VSortPair(p[4], p[5]);
  VSortPair(p[7], p[8]);
  VSortPair(p[0], p[3]);
  VSortPair(p[5], p[8]);
  VSortPair(p[4], p[7]);
  VSortPair(p[3], p[6]);
  VSortPair(p[1], p[4]);
  VSortPair(p[2], p[5]);
  VSortPair(p[4], p[7]);
  VSortPair(p[4], p[2]);
  VSortPair(p[6], p[4]);
  VSortPair(p[4], p[2]);
  return p[4];
}

// The five-point cross median of (x, y) with clamped neighbours, channel ch.
template <class T>
inline T CrossMedian(const Plane<T>& p, int x, int y, int ch) {
  const T* row = p.Row(y);
  const T* below = p.Row(ClampIndex(y - 1, p.height - 1));
  const T* above = p.Row(ClampIndex(y + 1, p.height - 1));
  const int s = p.step;
  const int xl = ClampIndex(x - 1, p.width - 1), xr = ClampIndex(x + 1, p.width - 1);
  return Median5(below[x * s + ch], row[xl * s + ch], row[x * s + ch], row[xr * s + ch], above[x * s + ch]);
}

// Walks rows first .. first + count - 1: band(y0, y1) computes rows
// [y0, y1) on the parallel loop's threads; after each row, in order, the
// abort poll and the report fraction(index of the row walked), both on the
// calling thread. The rows are handed out a few at a time to whichever
// thread is free, so a thread the system keeps waiting delays the walk by
// a few rows at most, and a thread's rows still share most of their
// neighbourhoods. No thread waits for the others before the end: the
// calling thread polls and reports the rows done so far, in order, between
// the rows it computes itself, and an Escape stops the handing out.
// unitsPerRow sizes the handfuls: about a quarter of a millisecond of a
// thread's work each, at most 16 rows, whose neighbourhoods a thread then
// reads from its own caches.
template <class Fraction, class Band>
bool WalkBands(uint32_t first, uint32_t count, uint64_t unitsPerRow, ImageProgressCallback progress,
               Fraction&& fraction, Band&& band) {
  if (count == 0) return true;
  const uint32_t processors = std::max(1u, GetParallelProcessorCount());
  const uint32_t take =
      static_cast<uint32_t>(std::clamp<uint64_t>((uint64_t{1} << 22) / std::max<uint64_t>(unitsPerRow, 1), 1, 16));
  AbortPoller poller;
  std::unique_ptr<std::atomic<bool>[]> done(new (std::nothrow) std::atomic<bool>[count]);
  if (!done) {
    // Without memory for the marks the rows are walked on this thread alone.
    for (uint32_t s = 0; s < count; ++s) {
      band(first + s, first + s + 1);
      if (poller.Poll()) return false;
      ReportProgress(progress, fraction(s));
    }
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) done[i].store(false, std::memory_order_relaxed);
  std::atomic<uint32_t> next{0};
  std::atomic<bool> stop{false};
  uint32_t reported = 0;
  // The rows done from `reported` on, on the calling thread only.
  auto reportDone = [&] {
    while (reported < count && done[reported].load(std::memory_order_acquire)) {
      if (poller.Poll()) {
        stop.store(true);
        return false;
      }
      ReportProgress(progress, fraction(reported));
      ++reported;
    }
    return true;
  };
  const DWORD caller = GetCurrentThreadId();
  ParallelForChunks(0, processors, [&](uint32_t, uint32_t) {
    const bool onCaller = GetCurrentThreadId() == caller;
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      uint32_t s = next.load(std::memory_order_relaxed), end = 0;
      do {
        if (s >= count) return;
        end = std::min(count, s + take);
      } while (!next.compare_exchange_weak(s, end, std::memory_order_relaxed));
      band(first + s, first + end);
      for (uint32_t r = s; r < end; ++r) done[r].store(true, std::memory_order_release);
      if (onCaller && !reportDone()) return;
    }
  });
  return !stop.load() && reportDone();
}

template <class T>
Plane<T> PlaneOf(const T* bits, size_t strideElements, unsigned width, unsigned height, int step) {
  return Plane<T>{bits, static_cast<ptrdiff_t>(strideElements), static_cast<int>(width), static_cast<int>(height),
                  step};
}

}  // namespace kip::nbh
