// The inner sums of the grouped kernels in 256-bit vectors (AVX2), sixteen
// elements at a time, for processors and systems that have them. The
// integer sums are the same as the 128-bit forms' and the doubles come out
// of the same operations in the same order, so either form gives the same
// values; the plan picks one when it is made.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kip::nbh {

// Whether the wide forms may run: the processor and the system support
// them, and no test has turned them off.
bool WideVectorsUsable();
// Tests run both forms; true again restores the processor's choice.
void SetWideVectorsAllowed(bool allowed);

// Consecutive pairs of groups of the same counts of loads.
struct FixedRun {
  int loads0, loads1, pairs;
};

// One row of fixed-point grouped sums: the rows of sums each group adds, in
// the runs' order; per pair of groups sixteen lanes of weights (eight of
// the high level, eight of the low); the levels' scales and offsets; the
// anchor's own weight.
struct FixedGroupRow {
  const uint16_t* const* loads = nullptr;
  const FixedRun* runs = nullptr;
  size_t runCount = 0;
  const int32_t* pairs = nullptr;
  int32_t highOffset = 0, lowOffset = 0;
  bool biased = false;
  double highScale = 0.0, lowScale = 0.0, anchorWeight = 0.0;
};

// out[e] = high x highScale + low x lowScale + in[e] x anchorWeight for e
// in [0, count), count a multiple of 16.
void FixedGroupedSumsWide(const FixedGroupRow& row, const uint8_t* in, int count, double* out);
void FixedGroupedSumsWide(const FixedGroupRow& row, const uint16_t* in, int count, double* out);

// out[e] = sum of rows[r][e] in 16 bits (wrapping) for e in [0, count),
// count a multiple of 16.
void AddRowsWide(const uint8_t* const* rows, size_t n, int count, uint16_t* out);
void AddRowsWide(const uint16_t* const* rows, size_t n, int count, uint16_t* out);

}  // namespace kip::nbh
