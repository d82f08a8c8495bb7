// Geometry operations on a 2,000 x 2,500 image at 8 and 16 bits, each next to
// one memcpy of the same pixels into a new block, measured in the same run:
// "<name with its parameters> <median ms> <copy ms>". The memcpy into memory
// already touched is printed on its own line for the bare bandwidth.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "imaging/ColorTables.h"
#include "imaging/GeometryOperations.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

namespace {

using bench::NowMs;
using bench::Median;

// The border is taken off both sides, so 2000 - 2 * 100 = 1800 columns and 2500 - 2 * 100 = 2300
// rows of content remain, the size named in the crop lines.
constexpr UINT kWidth = 2000, kHeight = 2500, kBorder = 100;
constexpr int kRuns = 15;

// The result travels as a plain void pointer, so the cleanup passed in must cast it back to the
// very type that the operation returned before deleting it.
double Time(const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  return bench::TimeCalls(kRuns, run, cleanup);
}

double CopyTime(const void* pixels, size_t bytes) { return bench::CopyTime(pixels, bytes, kRuns); }

// The same memcpy into a block already touched: the bare bandwidth.
double WarmCopyTime(const void* pixels, size_t bytes) {
  // Filling the block with ones writes to every page before the first copy, so page faults on new
  // memory stay out of the figures.
  std::vector<BYTE> target(bytes, 1);
  std::vector<double> times;
  for (int i = 0; i < kRuns + 1; ++i) {
    const double start = NowMs();
    std::memcpy(target.data(), pixels, bytes);
    times.push_back(NowMs() - start);
  }
  return Median(times);
}

// Content in the middle, a white border round it for the trims.
bool IsBorder(UINT x, UINT y) {
  // Columns 0 to 99 and 1900 to 1999 are border, as are rows 0 to 99 and 2400 to 2499. Content
  // therefore runs from 100 to 1899 across and from 100 to 2399 down.
  return x < kBorder || y < kBorder || x >= kWidth - kBorder || y >= kHeight - kBorder;
}

void Report(const char* name, double ms, double copyMs) { std::printf("%s %.3f %.3f\n", name, ms, copyMs); }
void ReportAlone(const char* name, double ms) { std::printf("%s %.3f -\n", name, ms); }

void Bench8() {
  CKIPImage image;
  image.SetPalette(256, NewGrayRampPalette());
  image.Create("bench", kWidth, kHeight, 300, 300, 8);
  // The remainder keeps content between 0 and 250, so no content pixel can equal the border's 255
  // and be mistaken for it by the trim. At x = 100, y = 100 the sum is 1000, which leaves 247.
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x)
      image.GetRow(y)[x] = IsBorder(x, y) ? 255 : static_cast<BYTE>((x * 7 + y * 3) % 251);
  // Measured once and printed beside every operation below as their common yardstick, including
  // the crop and the trim, although those produce a smaller image.
  const double copy = CopyTime(image.GetBits(), image.GetImageSize());
  ReportAlone("imaging_geometry memcpy into touched memory 8-bit 2000x2500",
              WarmCopyTime(image.GetBits(), image.GetImageSize()));
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  const UINT white = 0x00FFFFFF;
  Report("imaging_geometry Rotate90 8-bit 2000x2500", Time([&] { return Rotate90(&image, nullptr); }, del), copy);
  Report("imaging_geometry Rotate90CounterClockwise 8-bit 2000x2500",
         Time([&] { return Rotate90CounterClockwise(&image, nullptr); }, del), copy);
  Report("imaging_geometry Rotate180 8-bit 2000x2500", Time([&] { return Rotate180(&image, nullptr); }, del), copy);
  Report("imaging_geometry FlipHorizontal 8-bit 2000x2500", Time([&] { return FlipHorizontal(&image, nullptr); }, del),
         copy);
  Report("imaging_geometry FlipVertical 8-bit 2000x2500", Time([&] { return FlipVertical(&image, nullptr); }, del),
         copy);
  // The corners are inclusive: 100 to 1899 is 1800 columns and 100 to 2399 is 2300 rows, exactly
  // the content inside the border.
  Report("imaging_geometry CropImage 8-bit 2000x2500 to 1800x2300",
         Time([&] { return CropImage(&image, 100, 100, 1899, 2399, nullptr); }, del), copy);
  // The trim is given the border colour as an RGB value through a pointer, whereas the 16-bit trim
  // takes a raw pixel level.
  Report("imaging_geometry TrimColorCrop 8-bit 2000x2500 border 100",
         Time([&] { return TrimColorCrop(&image, 0, &white, nullptr, nullptr); }, del), copy);
}

void Bench16() {
  CKIPImage16Bit image;
  image.Create(kWidth, kHeight, kWidth, 12, 300, 300);
  // Here the remainder tops out at 4000, below the border's 4095, so content and border stay
  // distinct at 12 bits too. The largest sum, at x = 1899, y = 2399, is 20490 and leaves 485.
  for (UINT r = 0; r < kHeight; ++r)
    for (UINT x = 0; x < kWidth; ++x)
      *image.GetPixelPtr(x, r) = IsBorder(x, r) ? 4095 : static_cast<uint16_t>((x * 7 + r * 3) % 4001);
  // Two bytes a pixel make 10,000,000 bytes. The 12-bit samples occupy full 16-bit words, so the
  // unused bits are copied as well.
  const double copy = CopyTime(image.GetBuffer(), size_t{kWidth} * kHeight * 2);
  ReportAlone("imaging_geometry memcpy into touched memory 16-bit 2000x2500",
              WarmCopyTime(image.GetBuffer(), size_t{kWidth} * kHeight * 2));
  // Not interchangeable with the deleter in Bench8: these operations return the 16-bit image
  // class, and deleting through the wrong type would be undefined behaviour.
  auto del = [](void* p) { delete static_cast<CKIPImage16Bit*>(p); };
  Report("imaging_geometry Rotate90Image16 16-bit 2000x2500", Time([&] { return Rotate90Image16(&image, nullptr); }, del),
         copy);
  Report("imaging_geometry Rotate90CounterClockwiseImage16 16-bit 2000x2500",
         Time([&] { return Rotate90CounterClockwiseImage16(&image, nullptr); }, del), copy);
  Report("imaging_geometry Rotate180Image16 16-bit 2000x2500",
         Time([&] { return Rotate180Image16(&image, nullptr); }, del), copy);
  Report("imaging_geometry FlipHorizontal16 16-bit 2000x2500",
         Time([&] { return FlipHorizontal16(&image, nullptr); }, del), copy);
  Report("imaging_geometry FlipVertical16 16-bit 2000x2500", Time([&] { return FlipVertical16(&image, nullptr); }, del),
         copy);
  // Right and bottom count as part of the crop, unlike the usual Windows rectangle, where 1899
  // would end the width at 1799 columns.
  Report("imaging_geometry CropImage16 16-bit 2000x2500 to 1800x2300",
         Time([&] { return CropImage16(&image, RECT{100, 100, 1899, 2399}, nullptr); }, del), copy);
  Report("imaging_geometry TrimColorCrop16 16-bit 2000x2500 border 100",
         Time([&] { return TrimColorCrop16(&image, 0, 4095, nullptr); }, del), copy);
}

}  // namespace

int main() {
  // Each call owns its test image as a local, so the 8-bit image is gone before the 16-bit one is
  // created.
  Bench8();
  Bench16();
  return 0;
}
