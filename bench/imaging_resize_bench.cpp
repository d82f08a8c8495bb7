// Resizing and pasting the synthetic 2,000 x 2,500 plate (12-bit, 8-bit grey
// and 24-bit) on all processors and on one, each next to a memcpy into a new
// block measured in the same run: of the source for the scales 1.0 and 0.5,
// the fit and the paste, of the result for the scale 2.0.
// "<name with its parameters> <median ms> <copy ms>".
//
// `bench_imaging_resize_bench.exe TEXT` runs only the lines whose name holds
// TEXT. The plate and its 8-bit form are also written, raw in memory row order,
// to build/bench-images for the native OpenCV reference script.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchPlate.h"
#include "BenchTiming.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/ParallelLoop.h"
#include "imaging/ResizeAndPaste.h"

namespace {


constexpr UINT kWidth = bench::kPlateWidth, kHeight = bench::kPlateHeight;
constexpr COLORREF kNoKey = 0xFFFFFFFF;
constexpr int kCopyRuns = 15;
// Only lines whose name holds this text run (all when empty).
std::string g_filter;

// Median after a warm-up; slow calls (one processor) run fewer times.
double Time(const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  return bench::TimeCallsAfterWarmUp([](double first) { return first > 150 ? 5 : 15; }, run, cleanup);
}

// A memcpy of bytes (a touched block of that size) into a new block.
double CopyOfSize(size_t bytes) {
  std::unique_ptr<BYTE[]> block(new BYTE[bytes]);
  std::memset(block.get(), 0x5A, bytes);
  return bench::CopyTime(block.get(), bytes, kCopyRuns);
}

struct Case {
  const char* name;
  std::function<void*()> run;
  double copyMs;
};

void RunCases(const std::vector<Case>& cases, const std::string& form, const std::function<void(void*)>& del) {
  const unsigned all = kip::GetParallelProcessorCount();
  for (const Case& c : cases)
    for (unsigned processors : {all, 1u}) {
      if (!g_filter.empty() && (std::string(c.name) + " " + form).find(g_filter) == std::string::npos) continue;
      kip::SetParallelProcessorCount(processors);
      const double ms = Time(c.run, del);
      kip::SetParallelProcessorCount(0);
      std::printf("imaging_resize %s %s 2000x2500 threads %u %.3f %.3f\n", c.name, form.c_str(), processors, ms,
                  c.copyMs);
      std::fflush(stdout);
    }
}

void Bench8(const CKIPImage& image, const char* form) {
  const CKIPImage* s = &image;
  const double copy = CopyOfSize(image.GetImageSize());
  std::unique_ptr<CKIPImage> probe(ResizeImageByScale(s, 2.0, kNoKey, nullptr));
  const double copy2 = CopyOfSize(probe->GetImageSize());
  RunCases({{"ResizeImageByScale 1.0", [s] { return ResizeImageByScale(s, 1.0, kNoKey, nullptr); }, copy},
            {"ResizeImageByScale 0.5", [s] { return ResizeImageByScale(s, 0.5, kNoKey, nullptr); }, copy},
            {"ResizeImageByScale 2.0", [s] { return ResizeImageByScale(s, 2.0, kNoKey, nullptr); }, copy2},
            {"ResizeImageToFit 200 200", [s] { return ResizeImageToFit(s, 200, 200, nullptr); }, copy},
            {"ResizeImage paste", [s] { return ResizeImage(s, false, kWidth, kHeight, 300, 300, kNoKey, nullptr); },
             copy}},
           form, [](void* p) { delete static_cast<CKIPImage*>(p); });
}

void Bench16(const CKIPImage16Bit& plate) {
  const CKIPImage16Bit* s = &plate;
  const double copy = CopyOfSize(size_t{kWidth} * kHeight * 2);
  const double copy2 = CopyOfSize(size_t{kWidth} * kHeight * 8);
  RunCases({{"ResizeImage16ByScale 1.0", [s] { return ResizeImage16ByScale(s, 1.0, nullptr); }, copy},
            {"ResizeImage16ByScale 0.5", [s] { return ResizeImage16ByScale(s, 0.5, nullptr); }, copy},
            {"ResizeImage16ByScale 2.0", [s] { return ResizeImage16ByScale(s, 2.0, nullptr); }, copy2},
            {"ResizeImage16ByScale 0.08", [s] { return ResizeImage16ByScale(s, 0.08, nullptr); }, copy},
            {"ResizeImage16 paste", [s] { return ResizeImage16(s, false, kWidth, kHeight, 300, 300, nullptr); }, copy}},
           "12-bit", [](void* p) { delete static_cast<CKIPImage16Bit*>(p); });
}

bool WriteRaw(const char* path, const void* data, size_t bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, bytes, file) == bytes;
  return std::fclose(file) == 0 && written;
}

// The images the OpenCV script reads: 12-bit values as little-endian u16,
// then the 8-bit grey form, both 2000 wide and in memory row order.
void WriteImagesForReference(const CKIPImage16Bit& plate, const CKIPImage& grey) {
  CreateDirectoryA("..\\bench-images", nullptr);
  std::vector<BYTE> rows(size_t{kWidth} * kHeight);
  for (UINT r = 0; r < kHeight; ++r) std::memcpy(&rows[size_t{r} * kWidth], grey.GetMemoryRow(r), kWidth);
  if (!WriteRaw("..\\bench-images\\plate_12bit_2000x2500.u16", plate.GetBuffer(), size_t{kWidth} * kHeight * 2) ||
      !WriteRaw("..\\bench-images\\plate_8bit_2000x2500.u8", rows.data(), rows.size()))
    std::fprintf(stderr, "the reference images could not be written\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_filter = argv[1];
  CKIPImage16Bit plate;
  plate.Create(kWidth, kHeight, kWidth, 12, 300, 300);
  bench::FillPlate(plate);
  std::unique_ptr<CKIPImage> grey = bench::GreyForm(plate);
  std::unique_ptr<CKIPImage> colour = bench::ColourForm(*grey);
  WriteImagesForReference(plate, *grey);
  Bench16(plate);
  Bench8(*grey, "8-bit");
  Bench8(*colour, "24-bit");
  return 0;
}
