// The inner loops of the convolutions in 256-bit vectors (AVX2), sixteen
// elements at a time, for processors and systems that have them: the
// grouped kernels' fixed-point sums and the check of their stages, and the
// single-precision passes of two-pass kernels on 8-bit samples. Each gives
// the values of its 128-bit form (the same integers; the same floating
// operations in the same order), so the plan may pick either.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/SeparableKernel.h"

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

// The stage of a result, trunc(clamp(base + sum x factor, 0, top) + bias)
// with base the source value when addSource, taken at both ends of the
// margin of a fast sum.
struct WideStage {
  double factor = 1.0, top = 255.0, bias = 0.0, margin = 0.0;
  bool addSource = false;
};

// The fast sums of [0, count) through the stage: out[e] is the stage at
// the lower end of the margin; bit i of sure[e / 16] is set where both ends
// give it, which is then the row-major sum's too (the caller mends the
// others). count is a multiple of 16.
void StagesWide(const double* sums, const WideStage& stage, const uint8_t* in, int count, uint8_t* out,
                uint16_t* sure);
void StagesWide(const double* sums, const WideStage& stage, const uint16_t* in, int count, uint16_t* out,
                uint16_t* sure);

// The single-precision passes of a two-pass kernel on 8-bit samples, the
// same operations in the same order as the 128-bit forms', sixteen elements
// at a time. The vertical pass: values[e] for e in [0, count), count a
// multiple of 16, rows as the vertical groups' offsets list them.
void VerticalFloatWide(const SeparableKernel& k, const uint8_t* const* rows, int count, float* values);
// The horizontal pass of elements [e0, e1) (a multiple of 16 apart, every
// correction within the row), checked in float: the stage is
// trunc(clamp(response - room)) with response = sum x factor, and bit i of
// sure[(e - e0) / 16] is set where response + room gives the same. out[e]
// is the stage, or for the unsharp mask, with v = in[e],
// trunc(clamp(v + (v - stage) x amount, 0, top) + bias).
struct FloatCheck {
  float factor = 1.0f, top = 255.0f, room = 0.0f;
  bool unsharp = false;
  double amount = 0.0, finalTop = 255.0, finalBias = 0.0;
};
void HorizontalFloatStagesWide(const SeparableKernel& k, const float* v, int step, const uint8_t* const* correctionRows,
                               int e0, int e1, const FloatCheck& check, const uint8_t* in, uint8_t* out,
                               uint16_t* sure);

// out[e] = sum of rows[r][e] in 16 bits (wrapping) for e in [0, count),
// count a multiple of 16.
void AddRowsWide(const uint8_t* const* rows, size_t n, int count, uint16_t* out);
void AddRowsWide(const uint16_t* const* rows, size_t n, int count, uint16_t* out);

}  // namespace kip::nbh
