// Timing the benchmarks share: medians of repeated calls, and the copy figure
// each line is printed beside.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace bench {

inline double NowMs() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median of runs of one call after a warm-up; cleanup (deleting the result)
// is not timed.
inline double TimeCalls(int runs, const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  cleanup(run());
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = NowMs();
    void* result = run();
    times.push_back(NowMs() - start);
    cleanup(result);
  }
  return Median(times);
}

// The same after a warm-up call whose time chooses the number of runs, so
// that slow calls run fewer times.
inline double TimeCallsAfterWarmUp(const std::function<int(double warmUpMs)>& runsFor,
                                   const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  const double start = NowMs();
  cleanup(run());
  const int runs = runsFor(NowMs() - start);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double begin = NowMs();
    void* result = run();
    times.push_back(NowMs() - begin);
    cleanup(result);
  }
  return Median(times);
}

// One memcpy of the pixels into a new block, as every image operation writes
// a new image: allocation and first touch of its pages are part of the copy.
inline double CopyTime(const void* pixels, size_t bytes, int runs) {
  return TimeCalls(
      runs,
      [&] {
        void* target = std::malloc(bytes);
        std::memcpy(target, pixels, bytes);
        return target;
      },
      [](void* target) { std::free(target); });
}

}  // namespace bench
