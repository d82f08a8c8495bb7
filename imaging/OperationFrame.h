// The frame every image operation runs in: Escape abort and progress between
// rows on the calling thread, the columns of a row on the parallel loop.
//
// Cheap rows run in bands: one parallel loop covers several rows, and the
// abort poll and the progress report of each row of the band then follow in
// row order. The caller sees the same reports and the same result as with
// one loop per row; an abort still deletes the result, so rows computed past
// the one where Escape was seen are never visible.
//
// Polling the queue costs a round trip to the window system (about 90 us
// under Wine, far more than a row of a geometry operation), so between rows
// an operation polls only once a poll interval has passed since its start or
// its last poll. An Escape is then seen within that interval.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/ParallelLoop.h"

namespace kip {

// The program-wide abort flag of image operations.
void ResetAbort();
// Polls the Escape key on the calling thread's queue; true once aborted.
bool PollAbort();

constexpr unsigned kDefaultAbortPollInterval = 10;
// Milliseconds between polls of an operation; 0 polls after every row.
void SetAbortPollInterval(unsigned milliseconds);

// While one lives on a thread, operations there do not look at Escape: the
// processing of a capture must not stop half way.
class AbortSuspension {
public:
  AbortSuspension();
  ~AbortSuspension();
  AbortSuspension(const AbortSuspension&) = delete;
  AbortSuspension& operator=(const AbortSuspension&) = delete;
};

// The polls of one operation, spaced by the interval.
class AbortPoller {
public:
  AbortPoller();
  // True once aborted; between due polls false.
  bool Poll();

private:
  unsigned m_interval;
  double m_last;
};

enum class Split { Columns, Rows };

inline void ReportProgress(ImageProgressCallback progress, double fraction) {
  if (progress) progress(fraction);
}

// Rows per band so that a band holds about 2^18 units of work.
inline uint32_t BandRows(uint64_t unitsPerRow) {
  const uint64_t rows = (uint64_t{1} << 18) / std::max<uint64_t>(unitsPerRow, 1);
  return static_cast<uint32_t>(std::clamp<uint64_t>(rows, 1, 4096));
}

// Walks steps 0 .. steps - 1. For each band [s0, s1) runs band(r0, r1, c0, c1)
// in parallel, then for each step s of the band polls Escape (when due) and
// reports fraction(s). Split::Columns cuts the columns [first, last) into
// the loop's chunks, each over all the band's steps; Split::Rows cuts the
// band's steps, each chunk over all columns, so that threads write apart
// (rows of the result that lie in different pages). False when aborted.
template <class Band, class Fraction>
bool WalkRowBands(uint32_t steps, uint32_t first, uint32_t last, uint32_t bandSteps,
                  ImageProgressCallback progress, Fraction fraction, Band&& band, Split split = Split::Columns) {
  bandSteps = std::max<uint32_t>(bandSteps, 1);
  AbortPoller poller;
  for (uint32_t s0 = 0; s0 < steps;) {
    const uint32_t s1 = steps - s0 > bandSteps ? s0 + bandSteps : steps;
    if (split == Split::Columns)
      ParallelForChunks(first, last, [&](uint32_t begin, uint32_t end) { band(s0, s1, begin, end); });
    else
      ParallelForChunks(s0, s1, [&](uint32_t r0, uint32_t r1) { band(r0, r1, first, last); });
    for (uint32_t s = s0; s < s1; ++s) {
      if (poller.Poll()) return false;
      ReportProgress(progress, fraction(s));
    }
    s0 = s1;
  }
  return true;
}

// The common per-column form: body(step, column) for every column of every
// step, with the frame's own fraction s / steps.
template <class Body>
bool WalkRows(uint32_t steps, uint32_t first, uint32_t last, ImageProgressCallback progress, Body&& body) {
  return WalkRowBands(
      steps, first, last, BandRows(last > first ? last - first : 1), progress,
      [steps](uint32_t s) { return static_cast<double>(s) / static_cast<double>(steps); },
      [&body](uint32_t s0, uint32_t s1, uint32_t begin, uint32_t end) {
        for (uint32_t s = s0; s < s1; ++s)
          for (uint32_t column = begin; column < end; ++column) body(s, column);
      });
}

}  // namespace kip
