// The engine of the separable resampling: both passes fused, by bands of
// whole output rows.
//
// Every output sample of a line of n samples resampled to m is the sum, in
// visiting order, of (x[p] x w + x[q] x (1 - w)) x weight over its visits,
// then times f = m / n plus 0.5, truncated. Which samples it visits and with
// which weights depends on n and m alone, so the walk is made once per
// direction (LineSchedule) and then applied to every row and every column
// with the same operations in the same order, two samples per SSE2
// operation, so that each value is the walk's to the bit.
//
// A thread takes runs of whole output rows and computes the first pass's
// rows that they need into a ring of its own, so no intermediate image is
// made and each thread faults the pages of its own stretch of the new
// result. Equal sizes in both directions are a copy. The polls and reports
// of the three passes are made, in their order, as bands of rows finish.
#pragma once

#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/ImageProgress.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"

namespace kip::resample {

// (x[p] x w + x[q] x rest) x weight; a plain visit has w = 1 and rest = 0, or
// the reverse, and reads x[sample] x weight alone, which is the same value:
// a whole sample times 1 plus another times 0 is that sample exactly. The
// doubles are stored twice, once per lane.
struct Visit {
  double w[2], rest[2], weight[2];
  uint32_t p, q, sample;
  bool plain;
};

class LineSchedule {
public:
  // compact drops the visits of weight 0, which add +0 to a sum of samples;
  // the key rule needs every visit.
  bool Build(uint32_t n, uint32_t m, bool compact);

  double F() const { return m_f; }
  // Equal lengths: each sample visited once, whole, with weight 1, and
  // trunc(x x 1 + 0.5) of a whole x is x.
  bool IsIdentity() const { return m_identity; }
  const Visit* Begin(uint32_t o) const { return m_visits.get() + m_start[o]; }
  const Visit* End(uint32_t o) const { return m_visits.get() + m_start[o + 1]; }

private:
  double m_f = 1.0;
  bool m_identity = false;
  std::unique_ptr<Visit[]> m_visits;
  std::unique_ptr<uint32_t[]> m_start;
};

// The polls and progress reports of the passes, each pass a count of steps
// reported as (step + k x count) / (3 x count) for its k, made in order as
// the work they stand for is done.
class PacedReports {
public:
  explicit PacedReports(ImageProgressCallback progress) : m_progress(progress) {}
  void AddPass(uint32_t count, uint32_t k);
  uint64_t Total() const { return m_total; }
  // Polls and reports up to the n-th report; false once aborted.
  bool EmitUpTo(uint64_t n);

private:
  struct Pass {
    uint32_t count, k;
  };
  ImageProgressCallback m_progress;
  Pass m_passes[3] = {};
  uint32_t m_passCount = 0;
  uint64_t m_total = 0, m_done = 0;
  AbortPoller m_poller;
};

// A key colour of three channels: the outputs that visit or blend with a
// matching sample are the key.
struct KeyBytes {
  uint8_t bytes[3];
};

// 16-byte aligned scratch of a thread.
class AlignedBlock {
public:
  bool Make(size_t bytes);
  uint8_t* Get() const { return m_aligned; }

private:
  std::unique_ptr<uint8_t[]> m_memory;
  uint8_t* m_aligned = nullptr;
};

// The rows of a band shared among the threads: each starts with an equal
// stretch and takes it from the front a few rows at a time; a thread whose
// stretch is done takes the upper half of what is left of the longest other,
// so a thread the system keeps waiting holds up only the rows in its hands.
class RowShares {
public:
  bool Make(uint32_t capacity);
  // shares up to the capacity.
  void Reset(uint32_t first, uint32_t last, uint32_t shares);
  // The next rows [*r0, *r1) for share; false when the band is done.
  bool Take(uint32_t share, uint32_t* r0, uint32_t* r1);

private:
  struct Stretch {
    uint32_t begin, end;
  };
  bool TakeLocked(uint32_t share, uint32_t* r0, uint32_t* r1);
  SRWLOCK m_lock = SRWLOCK_INIT;
  std::unique_ptr<Stretch[]> m_stretches;
  uint32_t m_count = 0, m_step = 1;
};

// Rows of T samples of C interleaved channels: the source, sw x sh, to the
// result, dw x dh.
template <class T, int C>
class RowResampler {
public:
  // keyAcross: the key also applies to the first pass.
  bool Prepare(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, const KeyBytes* key, bool keyAcross);

  // sourceRow(r, line) gives source row r (sw x C samples), built in line
  // when needed; outputRow(o, line) says where output row o goes (dw x C
  // samples), line being a row of the thread's own; finishRow(o, row) then
  // runs on the same thread. All three may run on any thread at once.
  template <class SourceRow, class OutputRow, class FinishRow>
  bool Run(SourceRow&& sourceRow, OutputRow&& outputRow, FinishRow&& finishRow, PacedReports& reports);

private:
  static constexpr uint32_t kRingRows = 4;

  // A thread's ring of first-pass rows, C planes of doubles each; rows
  // [have0, have1) are held, row r in slot r mod 4.
  struct Worker {
    AlignedBlock block;
    double* ring = nullptr;
    double* acc = nullptr;
    double* pairs = nullptr;
    T* lines[2] = {};
    T* out = nullptr;
    uint8_t* keyed = nullptr;
    uint32_t have0 = 0, have1 = 0;
    bool fresh = true;
  };

  double* Plane(Worker& w, uint32_t row, int c) const {
    return w.ring + (size_t{row % kRingRows} * C + c) * m_planeLength;
  }
  template <class SourceRow>
  void EnsureRows(Worker& w, uint32_t lo, uint32_t hi, SourceRow& sourceRow);
  template <class SourceRow>
  void Across(Worker& w, uint32_t a, bool pair, SourceRow& sourceRow);
  template <class SourceRow>
  void ComputeRow(Worker& w, uint32_t o, T* out, SourceRow& sourceRow);
  void MarkKeyedAcross(const T* line, double* const* planes);
  void MarkKeyedVisits(Worker& w, const Visit& v);

  uint32_t m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  size_t m_planeLength = 0;
  bool m_copy = false;
  bool m_keyed = false, m_keyAcross = false;
  KeyBytes m_key = {};
  LineSchedule m_across, m_down;
  std::unique_ptr<Worker[]> m_workers;
  uint32_t m_workerCount = 0;
  RowShares m_shares;
};

// ---------------------------------------------------------------------------
// The arithmetic, two lanes at a time.

inline __m128d VisitTerm(__m128d p, __m128d q, const Visit& v) {
  return _mm_mul_pd(_mm_add_pd(_mm_mul_pd(p, _mm_loadu_pd(v.w)), _mm_mul_pd(q, _mm_loadu_pd(v.rest))),
                    _mm_loadu_pd(v.weight));
}

// trunc(x x f + 0.5) as a whole double.
inline __m128d Finish(__m128d acc, __m128d f) {
  return _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(acc, f), _mm_set1_pd(0.5))));
}
inline __m128i FinishToInt(__m128d acc, __m128d f) {
  return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(acc, f), _mm_set1_pd(0.5)));
}

// Source samples as doubles.
struct SampleDoubles {
  double value[256];
  SampleDoubles() {
    for (int i = 0; i < 256; ++i) value[i] = i;
  }
};
inline const SampleDoubles& ByteDoubles() {
  static const SampleDoubles table;
  return table;
}
inline double ToDouble(uint8_t v) { return ByteDoubles().value[v]; }
inline double ToDouble(uint16_t v) { return static_cast<double>(v); }

// Two rows of one-channel samples as pairs of doubles, out[2x] = a[x] and
// out[2x + 1] = b[x], four samples at a time.
inline __m128i FourSamples(const uint16_t* v) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)); }
inline __m128i FourSamples(const uint8_t* v) {
  int32_t bytes;
  std::memcpy(&bytes, v, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128());
}

template <class T>
void InterleavePairs(const T* a, const T* b, double* out, uint32_t n) {
  const __m128i zero = _mm_setzero_si128();
  uint32_t x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i va = _mm_unpacklo_epi16(FourSamples(a + x), zero);
    const __m128i vb = _mm_unpacklo_epi16(FourSamples(b + x), zero);
    const __m128i lo = _mm_unpacklo_epi32(va, vb), hi = _mm_unpackhi_epi32(va, vb);
    double* at = out + 2 * size_t{x};
    _mm_store_pd(at, _mm_cvtepi32_pd(lo));
    _mm_store_pd(at + 2, _mm_cvtepi32_pd(_mm_srli_si128(lo, 8)));
    _mm_store_pd(at + 4, _mm_cvtepi32_pd(hi));
    _mm_store_pd(at + 6, _mm_cvtepi32_pd(_mm_srli_si128(hi, 8)));
  }
  for (; x < n; ++x) {
    out[2 * size_t{x}] = ToDouble(a[x]);
    out[2 * size_t{x} + 1] = ToDouble(b[x]);
  }
}

// The vertical step over one plane of n doubles (n even): acc = term,
// acc += term, or the last visit, whose sum is finished into C-strided
// samples of T (count of them).
inline void DownFirst(double* acc, const double* p, const double* q, const Visit& v, size_t n) {
  if (v.plain) {
    const __m128d weight = _mm_loadu_pd(v.weight);
    for (size_t x = 0; x < n; x += 2) _mm_store_pd(acc + x, _mm_mul_pd(_mm_load_pd(p + x), weight));
  } else {
    for (size_t x = 0; x < n; x += 2) _mm_store_pd(acc + x, VisitTerm(_mm_load_pd(p + x), _mm_load_pd(q + x), v));
  }
}

inline void DownMore(double* acc, const double* p, const double* q, const Visit& v, size_t n) {
  if (v.plain) {
    const __m128d weight = _mm_loadu_pd(v.weight);
    for (size_t x = 0; x < n; x += 2)
      _mm_store_pd(acc + x, _mm_add_pd(_mm_load_pd(acc + x), _mm_mul_pd(_mm_load_pd(p + x), weight)));
  } else {
    for (size_t x = 0; x < n; x += 2)
      _mm_store_pd(acc + x, _mm_add_pd(_mm_load_pd(acc + x), VisitTerm(_mm_load_pd(p + x), _mm_load_pd(q + x), v)));
  }
}

// Four int32 of values 0 .. 65535 as four u16, or as four bytes for 0 .. 255.
inline __m128i PackU16(__m128i lo, __m128i hi) {
  const __m128i bias = _mm_set1_epi32(32768);
  return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias)), _mm_set1_epi16(-32768));
}

template <class T, int C, bool kHasAcc>
void DownLast(T* out, const double* acc, const double* p, const double* q, const Visit& v, double f, size_t count) {
  const __m128d fv = _mm_set1_pd(f);
  auto sum = [&](size_t x) {
    const __m128d term = v.plain ? _mm_mul_pd(_mm_load_pd(p + x), _mm_loadu_pd(v.weight))
                                 : VisitTerm(_mm_load_pd(p + x), _mm_load_pd(q + x), v);
    if constexpr (kHasAcc)
      return _mm_add_pd(_mm_load_pd(acc + x), term);
    else
      return term;
  };
  size_t x = 0;
  if constexpr (C == 1) {
    for (; x + 8 <= count; x += 8) {
      const __m128i a = _mm_unpacklo_epi64(FinishToInt(sum(x), fv), FinishToInt(sum(x + 2), fv));
      const __m128i b = _mm_unpacklo_epi64(FinishToInt(sum(x + 4), fv), FinishToInt(sum(x + 6), fv));
      if constexpr (sizeof(T) == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), PackU16(a, b));
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(_mm_packs_epi32(a, b), a));
      }
    }
  }
  for (; x < count; x += 2) {
    const __m128i values = FinishToInt(sum(x), fv);
    out[x * C] = static_cast<T>(_mm_cvtsi128_si32(values));
    if (x + 1 < count) out[(x + 1) * C] = static_cast<T>(_mm_cvtsi128_si32(_mm_srli_si128(values, 4)));
  }
}

// ---------------------------------------------------------------------------

template <class T, int C>
bool RowResampler<T, C>::Prepare(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, const KeyBytes* key,
                                 bool keyAcross) {
  m_sw = sw;
  m_sh = sh;
  m_dw = dw;
  m_dh = dh;
  m_keyed = key != nullptr;
  m_keyAcross = m_keyed && keyAcross;
  if (key) m_key = *key;
  // Equal sizes both ways, without a key, are a copy and need no visits.
  m_copy = !m_keyed && sw == dw && sh == dh;
  if (!m_copy && (!m_across.Build(sw, dw, !m_keyed) || !m_down.Build(sh, dh, !m_keyed))) return false;
  m_planeLength = (size_t{dw} + 1) & ~size_t{1};
  // Per thread: the ring, the sums, the first pass's source pairs, two
  // source lines, an output line and the key marks.
  const uint64_t doubles = m_copy ? 0 : uint64_t{kRingRows + 1} * C * m_planeLength + uint64_t{sw} * C * 2;
  const uint64_t lineBytes = (uint64_t{std::max(sw, dw)} * C * sizeof(T) + 15) & ~uint64_t{15};
  const uint64_t bytes = doubles * 8 + 3 * lineBytes + (m_keyed ? dw : 0) + 64;
  m_workerCount = std::max(1u, GetParallelProcessorCount());
  if (bytes * m_workerCount > 0x7FFFFFFF) return false;
  m_workers.reset(new (std::nothrow) Worker[m_workerCount]);
  if (!m_workers || !m_shares.Make(m_workerCount)) return false;
  for (uint32_t i = 0; i < m_workerCount; ++i) {
    Worker& w = m_workers[i];
    if (!w.block.Make(static_cast<size_t>(bytes))) return false;
    uint8_t* at = w.block.Get();
    if (!m_copy) {
      w.ring = reinterpret_cast<double*>(at);
      w.acc = w.ring + size_t{kRingRows} * C * m_planeLength;
      w.pairs = w.acc + size_t{C} * m_planeLength;
      at += doubles * 8;
    }
    for (T*& line : w.lines) {
      line = reinterpret_cast<T*>(at);
      at += lineBytes;
    }
    w.out = reinterpret_cast<T*>(at);
    at += lineBytes;
    w.keyed = m_keyed ? at : nullptr;
  }
  return true;
}

template <class T, int C>
template <class SourceRow, class OutputRow, class FinishRow>
bool RowResampler<T, C>::Run(SourceRow&& sourceRow, OutputRow&& outputRow, FinishRow&& finishRow,
                             PacedReports& reports) {
  const uint32_t dh = m_dh, workers = m_workerCount;
  // Bands of about 2^23 output samples, each worth waking the threads for,
  // so that reports and Escape follow the work. Each thread faults the pages
  // of its own stretch of the new result.
  const uint64_t samples = uint64_t{m_dw} * C * dh;
  const uint32_t bands = static_cast<uint32_t>(std::clamp<uint64_t>(samples >> 23, 1, 8));
  const uint32_t bandRows = std::min(dh, std::max((dh + bands - 1) / bands, 16 * workers));
  RowShares& shares = m_shares;
  for (uint32_t o0 = 0; o0 < dh;) {
    const uint32_t o1 = std::min(dh, o0 + bandRows);
    // No more threads than rows: a band of a few rows wakes few.
    const uint32_t threads = std::min(workers, o1 - o0);
    shares.Reset(o0, o1, threads);
    ParallelForChunks(0, threads, [&](uint32_t first, uint32_t last) {
      for (uint32_t slot = first; slot < last; ++slot) {
        Worker& w = m_workers[slot];
        if (w.fresh && w.ring) {
          // The lane past an odd width is computed too: it must hold a number.
          // Cleared by the thread that uses it, which faults its pages.
          std::memset(w.ring, 0, size_t{kRingRows + 1} * C * m_planeLength * 8);
        }
        w.fresh = false;
        for (uint32_t r0 = 0, r1 = 0; shares.Take(slot, &r0, &r1);)
          for (uint32_t o = r0; o < r1; ++o) {
            T* out = outputRow(o, w.out);
            ComputeRow(w, o, out, sourceRow);
            finishRow(o, static_cast<const T*>(out));
          }
      }
    });
    if (!reports.EmitUpTo(reports.Total() * o1 / dh)) return false;
    o0 = o1;
  }
  return reports.EmitUpTo(reports.Total());
}

template <class T, int C>
template <class SourceRow>
void RowResampler<T, C>::ComputeRow(Worker& w, uint32_t o, T* out, SourceRow& sourceRow) {
  if (m_copy) {
    const T* s = sourceRow(o, w.lines[0]);
    if (s != out) std::memcpy(out, s, size_t{m_dw} * C * sizeof(T));
    return;
  }
  const Visit* begin = m_down.Begin(o);
  const Visit* end = m_down.End(o);
  const double f = m_down.F();
  if (m_keyed) std::memset(w.keyed, 0, m_dw);
  for (const Visit* v = begin; v != end; ++v) {
    const bool both = m_keyed || !v->plain;
    if (both)
      EnsureRows(w, v->p, v->q, sourceRow);
    else
      EnsureRows(w, v->sample, v->sample, sourceRow);
    if (m_keyed) MarkKeyedVisits(w, *v);
    const bool first = v == begin, last = v + 1 == end;
    for (int c = 0; c < C; ++c) {
      const double* p = Plane(w, v->plain ? v->sample : v->p, c);
      const double* q = v->plain ? p : Plane(w, v->q, c);
      double* acc = w.acc + static_cast<size_t>(c) * m_planeLength;
      if (last && first)
        DownLast<T, C, false>(out + c, acc, p, q, *v, f, m_dw);
      else if (last)
        DownLast<T, C, true>(out + c, acc, p, q, *v, f, m_dw);
      else if (first)
        DownFirst(acc, p, q, *v, m_planeLength);
      else
        DownMore(acc, p, q, *v, m_planeLength);
    }
  }
  if (m_keyed)
    for (uint32_t x = 0; x < m_dw; ++x)
      if (w.keyed[x])
        for (int c = 0; c < C; ++c) out[size_t{x} * C + c] = static_cast<T>(m_key.bytes[c]);
}

template <class T, int C>
template <class SourceRow>
void RowResampler<T, C>::EnsureRows(Worker& w, uint32_t lo, uint32_t hi, SourceRow& sourceRow) {
  if (lo < w.have0 || lo > w.have1) w.have0 = w.have1 = lo;
  while (w.have1 <= hi) {
    const bool pair = w.have1 + 1 < m_sh;
    Across(w, w.have1, pair, sourceRow);
    w.have1 += pair ? 2 : 1;
    if (w.have1 - w.have0 > kRingRows) w.have0 = w.have1 - kRingRows;
  }
}

// First-pass rows a and, with pair, a + 1, into their ring slots: the two
// rows are the two lanes.
template <class T, int C>
template <class SourceRow>
void RowResampler<T, C>::Across(Worker& w, uint32_t a, bool pair, SourceRow& sourceRow) {
  const T* rowA = sourceRow(a, w.lines[0]);
  const T* rowB = pair ? sourceRow(a + 1, w.lines[1]) : rowA;
  double* planesA[C];
  double* planesB[C];
  for (int c = 0; c < C; ++c) {
    planesA[c] = Plane(w, a, c);
    planesB[c] = pair ? Plane(w, a + 1, c) : planesA[c];
  }
  const uint32_t sw = m_sw, dw = m_dw;
  if (m_across.IsIdentity()) {
    for (int c = 0; c < C; ++c)
      for (uint32_t x = 0; x < sw; ++x) {
        planesA[c][x] = ToDouble(rowA[size_t{x} * C + c]);
        planesB[c][x] = ToDouble(rowB[size_t{x} * C + c]);
      }
  } else {
    double* pairs = w.pairs;
    if constexpr (C == 1) {
      InterleavePairs(rowA, rowB, pairs, sw);
    } else {
      for (int c = 0; c < C; ++c)
        for (uint32_t x = 0; x < sw; ++x) {
          double* at = pairs + (static_cast<size_t>(c) * sw + x) * 2;
          at[0] = ToDouble(rowA[size_t{x} * C + c]);
          at[1] = ToDouble(rowB[size_t{x} * C + c]);
        }
    }
    const __m128d f = _mm_set1_pd(m_across.F());
    for (uint32_t o = 0; o < dw; ++o) {
      const Visit* v = m_across.Begin(o);
      const Visit* end = m_across.End(o);
      __m128d acc[C];
      for (int c = 0; c < C; ++c) acc[c] = _mm_setzero_pd();
      for (bool first = true; v != end; ++v, first = false) {
        for (int c = 0; c < C; ++c) {
          const double* plane = pairs + static_cast<size_t>(c) * sw * 2;
          const __m128d term = v->plain ? _mm_mul_pd(_mm_load_pd(plane + 2 * size_t{v->sample}), _mm_loadu_pd(v->weight))
                                        : VisitTerm(_mm_load_pd(plane + 2 * size_t{v->p}),
                                                    _mm_load_pd(plane + 2 * size_t{v->q}), *v);
          acc[c] = first ? term : _mm_add_pd(acc[c], term);
        }
      }
      for (int c = 0; c < C; ++c) {
        const __m128d value = Finish(acc[c], f);
        _mm_storel_pd(planesA[c] + o, value);
        _mm_storeh_pd(planesB[c] + o, value);
      }
    }
  }
  if (m_keyAcross) {
    if (pair) MarkKeyedAcross(rowB, planesB);
    MarkKeyedAcross(rowA, planesA);
  }
}

// First-pass outputs that visited a key sample, or blended with one.
template <class T, int C>
void RowResampler<T, C>::MarkKeyedAcross(const T* line, double* const* planes) {
  auto matches = [&](uint32_t i) {
    for (int c = 0; c < C; ++c)
      if (line[size_t{i} * C + c] != m_key.bytes[c]) return false;
    return true;
  };
  for (uint32_t o = 0; o < m_dw; ++o)
    for (const Visit* v = m_across.Begin(o); v != m_across.End(o); ++v)
      if (matches(v->p) || matches(v->q)) {
        for (int c = 0; c < C; ++c) planes[c][o] = m_key.bytes[c];
        break;
      }
}

template <class T, int C>
void RowResampler<T, C>::MarkKeyedVisits(Worker& w, const Visit& v) {
  for (uint32_t x = 0; x < m_dw; ++x) {
    bool p = true, q = true;
    for (int c = 0; c < C; ++c) {
      p = p && Plane(w, v.p, c)[x] == m_key.bytes[c];
      q = q && Plane(w, v.q, c)[x] == m_key.bytes[c];
    }
    if (p || q) w.keyed[x] = 1;
  }
}

}  // namespace kip::resample
