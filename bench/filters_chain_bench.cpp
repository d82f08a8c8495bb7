// The post-capture filter chain on a synthetic 2,000 x 2,500 12-bit plate:
// the default list of a new workstation (one adaptive normalisation of 1 %
// and 1 %) followed by the orientation turn, and a heavy list of every kind
// at its class defaults. Each next to a copy of the plate into a new image
// in the same run: "<name with its parameters> <median ms> <copy ms>".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "filters/FilterList.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/KIPImage16Bit.h"

namespace {

using bench::NowMs;

constexpr UINT kWidth = 2000, kHeight = 2500, kBits = 12;

// Median of runs after one warm-up; preparing the input is not timed.
double Time(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  prepare();
  run();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const double start = NowMs();
    run();
    times.push_back(NowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A diagonal gradient with a vignette, noise and full-scale spikes, inside
// a white border.
std::unique_ptr<CKIPImage16Bit> MakePlate() {
  auto plate = std::make_unique<CKIPImage16Bit>();
  plate->Create(kWidth, kHeight, kWidth, kBits, 508, 508);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const double cx = kWidth / 2.0, cy = kHeight / 2.0;
  for (UINT r = 0; r < kHeight; ++r) {
    uint16_t* row = plate->GetRow(r);
    for (UINT x = 0; x < kWidth; ++x) {
      if (x < 20 || r < 20 || x + 20 >= kWidth || r + 20 >= kHeight) {
        row[x] = 4095;
        continue;
      }
      const double dx = (x - cx) / cx, dy = (r - cy) / cy;
      double v = 600.0 + 2400.0 * (x + r) / (kWidth + kHeight) - 500.0 * (dx * dx + dy * dy);
      v += static_cast<int>(next() % 241) - 120;
      if (next() % 1000 == 0) v = 4095;
      row[x] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
    }
  }
  return plate;
}

void Report(const std::string& name, double ms, double copyMs) {
  std::printf("filters_chain %s %.3f %.3f\n", name.c_str(), ms, copyMs);
}

}  // namespace

int main() {
  const std::unique_ptr<CKIPImage16Bit> plate = MakePlate();
  CKIPImage16Bit* image = nullptr;
  const auto fresh = [&] {
    delete image;
    image = plate->Clone();
  };

  const double copyMs = Time(15, [&] { delete image, image = nullptr; }, [&] { image = plate->Clone(); });

  FilterList defaults;
  AddDefaultFilters(&defaults);
  const double defaultMs = Time(15, fresh, [&] {
    defaults.ApplyTo16Bit(&image, "", "", nullptr);
    std::unique_ptr<CKIPImage16Bit> turned(Rotate90Image16(image, nullptr));
    delete image;
    image = turned.release();
  });
  Report("default NormalizeAdaptive 1 1 + Rotate90Image16 2000x2500x12", defaultMs, copyMs);

  FilterList heavy;
  for (uint32_t kind = kFirstFilterKind; kind <= kLastFilterKind; ++kind) heavy.CreateFilter(kind);
  BOOL complete = TRUE;
  const double heavyMs = Time(5, fresh, [&] { complete = heavy.ApplyTo16Bit(&image, "", "", nullptr) && complete; });
  Report(complete ? "heavy kinds 1-25 class defaults 2000x2500x12" : "heavy kinds 1-25 class defaults (a filter failed)",
         heavyMs, copyMs);
  delete image;
  return 0;
}
