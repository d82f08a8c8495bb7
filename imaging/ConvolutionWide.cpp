/*
 * Runs the inner loops of the convolutions on sixteen elements a turn and offers them through
 * plain functions for 8-bit and 16-bit samples. On the fixed-point path, rows are summed in 16
 * bits, weighted in pairs in 32-bit integers and turned into doubles, which a second pass rounds
 * at both ends of an error margin. The float path sums down the rows, then along the row, and
 * makes the same two-ended test as its last step. The loops don't ask whether the processor can
 * run them, so a caller must first get true from WideVectorsUsable.
 */
#include "imaging/ConvolutionWide.h"

#include <immintrin.h>

#include <atomic>

// No contraction of a product and a sum into one rounding: the doubles
// must be those of the 128-bit forms.
#pragma GCC optimize("fp-contract=off")

#define KIP_WIDE __attribute__((target("avx2")))

namespace kip::nbh {

namespace {

std::atomic<bool> g_allowed{true};

// Widens sixteen bytes to words with zeros, so 200 stays 200. With the 16-bit overload beside it,
// the templates below serve both sample types. Both read sixteen whole elements, at any alignment.
KIP_WIDE inline __m256i Load16(const uint8_t* s) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}
KIP_WIDE inline __m256i Load16(const uint16_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }

// Four elements as doubles.
KIP_WIDE inline __m256d Doubles4(const uint8_t* s) {
  int32_t bytes;
  __builtin_memcpy(&bytes, s, 4);
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}
KIP_WIDE inline __m256d Doubles4(const uint16_t* s) {
  return _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s))));
}

// The 16-bit sum of n rows of group sums at element e (N rows when known).
// Counts up to 8 unknown until run time jump into straight-line additions:
// a loop over them costs three times as many operations a load.
template <int N>
KIP_WIDE inline __m256i SumOfLoads(const uint16_t* const* q, int n, int e) {
  if constexpr (N > 0) {
    __m256i sum = Load16(q[0] + e);
    for (int l = 1; l < N; ++l) sum = _mm256_add_epi16(sum, Load16(q[l] + e));
    return sum;
  }
  __m256i sum = _mm256_setzero_si256();
  // The switch enters at n and falls through to q[0]: n = 3 adds q[2], q[1] and q[0]. Wrapping
  // addition gives the same bits in any order, so this agrees with the upward loops.
  switch (n) {
    case 8: sum = _mm256_add_epi16(sum, Load16(q[7] + e)); [[fallthrough]];
    case 7: sum = _mm256_add_epi16(sum, Load16(q[6] + e)); [[fallthrough]];
    case 6: sum = _mm256_add_epi16(sum, Load16(q[5] + e)); [[fallthrough]];
    case 5: sum = _mm256_add_epi16(sum, Load16(q[4] + e)); [[fallthrough]];
    case 4: sum = _mm256_add_epi16(sum, Load16(q[3] + e)); [[fallthrough]];
    case 3: sum = _mm256_add_epi16(sum, Load16(q[2] + e)); [[fallthrough]];
    case 2: sum = _mm256_add_epi16(sum, Load16(q[1] + e)); [[fallthrough]];
    case 1: sum = _mm256_add_epi16(sum, Load16(q[0] + e)); [[fallthrough]];
    case 0: break;
    default:
      for (int l = 0; l < n; ++l) sum = _mm256_add_epi16(sum, Load16(q[l] + e));
  }
  return sum;
}

// Both levels of sixteen fixed-point sums; the 128-bit halves of each
// vector hold elements 0-3 and 8-11 (first) or 4-7 and 12-15 (second).
struct WideSums {
  __m256i high0, high1, low0, low1;
};

// Adds the products of one run of group pairs to s. q and w are references that move past what was
// used, so the next run goes on where this one stopped and the runs must be taken in order.
template <bool Biased, int N0, int N1>
KIP_WIDE inline void AddPairs(WideSums& s, const uint16_t* const*& q, const int32_t*& w, int n0, int n1, int pairs,
                              int e) {
  if constexpr (N0 > 0) n0 = N0;
  if constexpr (N1 > 0) n1 = N1;
  for (int i = 0; i < pairs; ++i) {
    __m256i s0 = SumOfLoads<N0>(q, n0, e);
    __m256i s1 = SumOfLoads<N1>(q + n0, n1, e);
    q += n0 + n1;
    if constexpr (Biased) {
      // Flipping the top bit subtracts 32768 once the word is read as signed: 0 becomes -32768,
      // 40000 becomes 7232. The multiply below takes signed words, so without this a sum above
      // 32767 would count as negative.
      s0 = _mm256_xor_si256(s0, _mm256_set1_epi16(-32768));
      s1 = _mm256_xor_si256(s1, _mm256_set1_epi16(-32768));
    }
    // Interleaving puts s0 in the lower and s1 in the upper word of each 32-bit lane, so one madd
    // gives s0 x its weight + s1 x its weight. The lower word of each lane of weights therefore
    // belongs to the first group of the pair.
    const __m256i lo = _mm256_unpacklo_epi16(s0, s1), hi = _mm256_unpackhi_epi16(s0, s1);
    const __m256i wh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i wl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8));
    w += 16;
    s.high0 = _mm256_add_epi32(s.high0, _mm256_madd_epi16(lo, wh));
    s.high1 = _mm256_add_epi32(s.high1, _mm256_madd_epi16(hi, wh));
    s.low0 = _mm256_add_epi32(s.low0, _mm256_madd_epi16(lo, wl));
    s.low1 = _mm256_add_epi32(s.low1, _mm256_madd_epi16(hi, wl));
  }
}

// high x highScale + low x lowScale, each product exact, one rounding.
KIP_WIDE inline __m256d Levels(__m128i high, __m128i low, __m256d highScale, __m256d lowScale) {
  return _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(high), highScale), _mm256_mul_pd(_mm256_cvtepi32_pd(low), lowScale));
}

template <class T, bool Biased>
KIP_WIDE void FixedSums(const FixedGroupRow& row, const T* in, int count, double* out) {
  const __m256d highScale = _mm256_set1_pd(row.highScale), lowScale = _mm256_set1_pd(row.lowScale);
  const __m256d anchor = _mm256_set1_pd(row.anchorWeight);
  for (int e = 0; e < count; e += 16) {
    // Starting at the offset undoes the bias. A sum of 40000 with weight 3 enters as 7232 x 3 =
    // 21696, and the offset 32768 x 3 = 98304 brings it to 120000.
    WideSums s{_mm256_set1_epi32(row.highOffset), _mm256_set1_epi32(row.highOffset),
               _mm256_set1_epi32(row.lowOffset), _mm256_set1_epi32(row.lowOffset)};
    // Both cursors go back to the row's start for each block, since AddPairs moves them through
    // the whole list.
    const uint16_t* const* q = row.loads;
    const int32_t* w = row.pairs;
    for (size_t r = 0; r < row.runCount; ++r) {
      const FixedRun& run = row.runs[r];
      const bool same = run.loads0 == run.loads1;
      if (same && run.loads0 == 1)
        AddPairs<Biased, 1, 1>(s, q, w, 1, 1, run.pairs, e);
      else if (same && run.loads0 == 2)
        AddPairs<Biased, 2, 2>(s, q, w, 2, 2, run.pairs, e);
      else if (same && run.loads0 == 3)
        AddPairs<Biased, 3, 3>(s, q, w, 3, 3, run.pairs, e);
      else if (same && run.loads0 == 4)
        AddPairs<Biased, 4, 4>(s, q, w, 4, 4, run.pairs, e);
      else
        AddPairs<Biased, 0, 0>(s, q, w, run.loads0, run.loads1, run.pairs, e);
    }
    // Taking the lower halves of both vectors and then the upper halves gives elements 0-3, 4-7,
    // 8-11 and 12-15, which undoes the order the interleaving left.
    const __m256d quarter[4] = {
        Levels(_mm256_castsi256_si128(s.high0), _mm256_castsi256_si128(s.low0), highScale, lowScale),
        Levels(_mm256_castsi256_si128(s.high1), _mm256_castsi256_si128(s.low1), highScale, lowScale),
        Levels(_mm256_extracti128_si256(s.high0, 1), _mm256_extracti128_si256(s.low0, 1), highScale, lowScale),
        Levels(_mm256_extracti128_si256(s.high1, 1), _mm256_extracti128_si256(s.low1, 1), highScale, lowScale),
    };
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
      _mm256_storeu_pd(out + e + 4 * j, _mm256_add_pd(quarter[j], _mm256_mul_pd(Doubles4(in + e + 4 * j), anchor)));
  }
}

// Sixteen stages, in order, stored as T.
KIP_WIDE inline void StoreStages(const __m128i* stages, uint8_t* out) {
  const __m128i words0 = _mm_packs_epi32(stages[0], stages[1]), words1 = _mm_packs_epi32(stages[2], stages[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words0, words1));
}
KIP_WIDE inline void StoreStages(const __m128i* stages, uint16_t* out) {
  // The unsigned pack keeps stages up to 65535; the signed one used for bytes would cut them at
  // 32767.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(stages[0], stages[1]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_packus_epi32(stages[2], stages[3]));
}

// trunc(clamp(v, 0, top) + bias); max and min give the bound for NaN, as
// the 128-bit form's do.
KIP_WIDE inline __m128i StageOf(__m256d v, __m256d top, __m256d bias) {
  // The bounds must stay the second operands: maxpd and minpd return the second one when a value
  // is NaN, so NaN becomes 0 here. With top 255 and bias 0.5, 254.7 gives trunc(255.2) = 255, and
  // 300 gives 255 as well.
  return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), top), bias));
}

// Rounds each fast sum at both ends of its margin. The stage doesn't fall as its argument rises,
// so where both ends agree, a sum between them agrees too. With factor 1, margin 0.01 and bias
// 0.5, the sum 99.2 gives 99 twice, while 99.495 gives 99 and 100 and leaves its bit clear.
template <class T>
KIP_WIDE void Stages(const double* sums, const WideStage& stage, const T* in, int count, T* out, uint16_t* sure) {
  const __m256d factor = _mm256_set1_pd(stage.factor), top = _mm256_set1_pd(stage.top);
  const __m256d bias = _mm256_set1_pd(stage.bias), margin = _mm256_set1_pd(stage.margin);
  for (int e = 0; e < count; e += 16) {
    __m128i low[4], high[4];
    int same = 0;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const __m256d sum = _mm256_loadu_pd(sums + e + 4 * j);
      __m256d l = _mm256_mul_pd(_mm256_sub_pd(sum, margin), factor);
      __m256d h = _mm256_mul_pd(_mm256_add_pd(sum, margin), factor);
      if (stage.addSource) {
        const __m256d base = Doubles4(in + e + 4 * j);
        l = _mm256_add_pd(base, l);
        h = _mm256_add_pd(base, h);
      }
      low[j] = StageOf(l, top, bias);
      high[j] = StageOf(h, top, bias);
      // Each turn adds four bits: j = 2 fills bits 8 to 11, for elements e + 8 to e + 11.
      same |= _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low[j], high[j]))) << (4 * j);
    }
    StoreStages(low, out + e);
    sure[e / 16] = static_cast<uint16_t>(same);
  }
}

// Sums the rows of a group in integers and weights that sum once in float. The 16-bit sum of bytes
// is exact for up to 257 rows, as 257 x 255 = 65535; more could wrap.
KIP_WIDE void VerticalFloat(const SeparableKernel& k, const uint8_t* const* rows, int count, float* values) {
  for (int e = 0; e < count; e += 16) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    const uint8_t* const* q = rows;
    for (const FactorGroup& g : k.vertical) {
      __m256i sum = _mm256_setzero_si256();
      const size_t n = g.offsets.size();
      for (size_t i = 0; i < n; ++i) sum = _mm256_add_epi16(sum, Load16(q[i] + e));
      q += n;
      const __m256 w = _mm256_set1_ps(static_cast<float>(g.weight));
      const __m256 lo = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(sum)));
      const __m256 hi = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(sum, 1)));
      a0 = _mm256_add_ps(a0, _mm256_mul_ps(lo, w));
      a1 = _mm256_add_ps(a1, _mm256_mul_ps(hi, w));
    }
    _mm256_storeu_ps(values + e, a0);
    _mm256_storeu_ps(values + e + 8, a1);
  }
}

// trunc(clamp(r, 0, top)) in float, as the 128-bit form takes it.
KIP_WIDE inline __m256i FloatStage(__m256 r, __m256 top) {
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(r, _mm256_setzero_ps()), top));
}

// The unsharp mask's values of eight stages, in double as the 128-bit
// form takes them.
KIP_WIDE inline __m128i UnsharpFinal4(__m128i stages, const uint8_t* in, const FloatCheck& check) {
  const __m256d v = Doubles4(in);
  const __m256d w =
      _mm256_add_pd(v, _mm256_mul_pd(_mm256_sub_pd(v, _mm256_cvtepi32_pd(stages)), _mm256_set1_pd(check.amount)));
  return StageOf(w, _mm256_set1_pd(check.finalTop), _mm256_set1_pd(check.finalBias));
}
KIP_WIDE inline __m256i UnsharpFinal(__m256i stages, const uint8_t* in, const FloatCheck& check) {
  return _mm256_setr_m128i(UnsharpFinal4(_mm256_castsi256_si128(stages), in, check),
                           UnsharpFinal4(_mm256_extracti128_si256(stages, 1), in + 4, check));
}

KIP_WIDE void HorizontalFloatStages(const SeparableKernel& k, const float* v, int step,
                                    const uint8_t* const* correctionRows, int e0, int e1, const FloatCheck& check,
                                    const uint8_t* in, uint8_t* out, uint16_t* sure) {
  const __m256 factor = _mm256_set1_ps(check.factor), top = _mm256_set1_ps(check.top);
  const __m256 room = _mm256_set1_ps(check.room);
  for (int e = e0; e < e1; e += 16) {
    __m256 lo = _mm256_setzero_ps(), hi = _mm256_setzero_ps();
    for (const FactorGroup& g : k.horizontal) {
      const float* s = v + e + g.offsets[0] * step;
      // The first offset is loaded outside the loop, so a horizontal group must have at least one.
      __m256 groupLo = _mm256_loadu_ps(s), groupHi = _mm256_loadu_ps(s + 8);
      for (size_t i = 1; i < g.offsets.size(); ++i) {
        s = v + e + g.offsets[i] * step;
        groupLo = _mm256_add_ps(groupLo, _mm256_loadu_ps(s));
        groupHi = _mm256_add_ps(groupHi, _mm256_loadu_ps(s + 8));
      }
      const __m256 w = _mm256_set1_ps(static_cast<float>(g.weight));
      lo = _mm256_add_ps(lo, _mm256_mul_ps(groupLo, w));
      hi = _mm256_add_ps(hi, _mm256_mul_ps(groupHi, w));
    }
    for (size_t i = 0; i < k.corrections.size(); ++i) {
      const __m256i words = Load16(correctionRows[i] + e + k.corrections[i].dx * step);
      const __m256 w = _mm256_set1_ps(static_cast<float>(k.corrections[i].k));
      lo = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(words))), w));
      hi = _mm256_add_ps(hi,
                         _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1))), w));
    }
    // trunc(clamp(response)) at both ends of the room.
    const __m256 r0 = _mm256_mul_ps(lo, factor), r1 = _mm256_mul_ps(hi, factor);
    // The room is in units of the scaled response and so comes after the factor, unlike the margin
    // in Stages.
    const __m256i low0 = FloatStage(_mm256_sub_ps(r0, room), top), low1 = FloatStage(_mm256_sub_ps(r1, room), top);
    const __m256i same0 = _mm256_cmpeq_epi32(low0, FloatStage(_mm256_add_ps(r0, room), top));
    const __m256i same1 = _mm256_cmpeq_epi32(low1, FloatStage(_mm256_add_ps(r1, room), top));
    // sure counts from e0, while v, in and out are indexed by e itself: with e0 = 32, element 48
    // has its bit in sure[1] and its result in out[48].
    sure[(e - e0) / 16] = static_cast<uint16_t>(_mm256_movemask_ps(_mm256_castsi256_ps(same0)) |
                                                (_mm256_movemask_ps(_mm256_castsi256_ps(same1)) << 8));
    __m256i final0 = low0, final1 = low1;
    if (check.unsharp) {
      final0 = UnsharpFinal(low0, in + e, check);
      final1 = UnsharpFinal(low1, in + e + 8, check);
    }
    // Values 0 .. 255, packed in order.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(final0, final1), 0xD8);
    // The 256-bit pack works in each half alone and leaves elements 0-3, 8-11, 4-7, 12-15. The
    // permute with 0xD8 swaps the middle two quarters, so this byte pack gets 0-7 and 8-15.
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), bytes);
  }
}

// rows[0] is loaded before the loop, so n must be at least 1. Sums wrap at 65536: three samples of
// 30000 give 24464.
template <class T>
KIP_WIDE void AddRows(const T* const* rows, size_t n, int count, uint16_t* out) {
  for (int e = 0; e < count; e += 16) {
    __m256i sum = Load16(rows[0] + e);
    for (size_t r = 1; r < n; ++r) sum = _mm256_add_epi16(sum, Load16(rows[r] + e));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + e), sum);
  }
}

bool ProcessorHasWideVectors() {
  __builtin_cpu_init();
  // Checks the system's saving of the wide registers too.
  return __builtin_cpu_supports("avx2");
}

}  // namespace

bool WideVectorsUsable() {
  // The processor is asked once, at the first call. The switch is read afresh each time and can
  // turn the wide forms off, but not on where the processor lacks them.
  static const bool processor = ProcessorHasWideVectors();
  return processor && g_allowed.load(std::memory_order_relaxed);
}

void SetWideVectorsAllowed(bool allowed) { g_allowed.store(allowed); }

// The run-time flag picks one of two compiled loops, which keeps the test for the bias out of the
// inner loop.
void FixedGroupedSumsWide(const FixedGroupRow& row, const uint8_t* in, int count, double* out) {
  if (row.biased)
    FixedSums<uint8_t, true>(row, in, count, out);
  else
    FixedSums<uint8_t, false>(row, in, count, out);
}

void FixedGroupedSumsWide(const FixedGroupRow& row, const uint16_t* in, int count, double* out) {
  if (row.biased)
    FixedSums<uint16_t, true>(row, in, count, out);
  else
    FixedSums<uint16_t, false>(row, in, count, out);
}

void StagesWide(const double* sums, const WideStage& stage, const uint8_t* in, int count, uint8_t* out,
                uint16_t* sure) {
  Stages(sums, stage, in, count, out, sure);
}
void StagesWide(const double* sums, const WideStage& stage, const uint16_t* in, int count, uint16_t* out,
                uint16_t* sure) {
  Stages(sums, stage, in, count, out, sure);
}

void VerticalFloatWide(const SeparableKernel& k, const uint8_t* const* rows, int count, float* values) {
  VerticalFloat(k, rows, count, values);
}

void HorizontalFloatStagesWide(const SeparableKernel& k, const float* v, int step, const uint8_t* const* correctionRows,
                               int e0, int e1, const FloatCheck& check, const uint8_t* in, uint8_t* out,
                               uint16_t* sure) {
  HorizontalFloatStages(k, v, step, correctionRows, e0, e1, check, in, out, sure);
}

void AddRowsWide(const uint8_t* const* rows, size_t n, int count, uint16_t* out) { AddRows(rows, n, count, out); }
void AddRowsWide(const uint16_t* const* rows, size_t n, int count, uint16_t* out) { AddRows(rows, n, count, out); }

}  // namespace kip::nbh
