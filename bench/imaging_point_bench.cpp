// Point operations on a synthetic 2,000 x 2,500 12-bit plate (gradients,
// noise, bright spikes) and on its 8-bit grey and 24-bit forms, each at the
// filter chain's default parameters, next to one memcpy of the same pixels
// into a new block measured in the same run:
// "<name with its parameters> <median ms> <copy ms>".
#include <windows.h>

#include <algorithm>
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
#include "imaging/PointOperations.h"
#include "imaging/PointOperations16.h"
#include "imaging/PointOperationsPalette.h"

namespace {

using bench::NowMs;
using bench::Median;

// The labels below spell out 2000x2500 as text, so they have to be edited by hand when the plate
// size changes.
constexpr UINT kWidth = bench::kPlateWidth, kHeight = bench::kPlateHeight;
constexpr int kRuns = 15;
// Ordinary RGB values leave the top byte of a COLORREF zero, so no pixel colour can equal this
// value.
constexpr COLORREF kNoKey = 0xFFFFFFFF;

// The result travels as void*, which loses its type: cleanup has to cast back to the same class
// that run returned before deleting it.
double Time(const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  return bench::TimeCalls(kRuns, run, cleanup);
}

double CopyTime(const void* pixels, size_t bytes) { return bench::CopyTime(pixels, bytes, kRuns); }

void Report(const std::string& name, double ms, double copyMs) {
  std::printf("imaging_point %s %.3f %.3f\n", name.c_str(), ms, copyMs);
}

using Image8Ptr = std::unique_ptr<CKIPImage>;

// Serves both the 8-bit and the 24-bit form. The memcpy is timed once per form, so every line of
// that form is printed against the same copy figure.
void Bench8(const CKIPImage& image, const char* form) {
  const double copy = CopyTime(image.GetBits(), image.GetImageSize());
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  const std::string f = std::string(" ") + form + " 2000x2500";
  // op captures the local label, deleter and copy time by reference, so it must not outlive this
  // call. The operations capture only the pointer s, by value.
  auto op = [&](const std::string& name, std::function<void*()> run) { Report(name + f, Time(run, del), copy); };
  const CKIPImage* s = &image;
  op("InvertImage", [s] { return InvertImage(s, nullptr); });
  // Brightness and gamma are each timed at two settings. A shortcut for the first would show up as
  // a gap between its two lines.
  op("AdjustBrightnessContrast 0 0", [s] { return AdjustBrightnessContrast(s, 0, 0, kNoKey, nullptr); });
  op("AdjustBrightnessContrast 20 -10", [s] { return AdjustBrightnessContrast(s, 20, -10, kNoKey, nullptr); });
  op("ApplyGamma 1 1 1", [s] { return ApplyGamma(s, 1, 1, 1, kNoKey, nullptr); });
  op("ApplyGamma 2.2 2.2 2.2", [s] { return ApplyGamma(s, 2.2, 2.2, 2.2, kNoKey, nullptr); });
  op("ConvertToGray8", [s] { return ConvertToGray8(s, nullptr); });
  // The label gives the colour level first and the 0 second, the reverse of the argument order.
  op("TrimColorCropByColorRef 255 0", [s] { return TrimColorCropByColorRef(s, 0, RGB(255, 255, 255), nullptr, nullptr); });
  // The 24-bit form stops here with 7 lines, while the 8-bit form goes on to 15.
  if (image.GetBitsPerPixel() == 8) {
    op("EqualizeHistogram", [s] { return EqualizeHistogram(s, nullptr, nullptr); });
    op("NormalizeImage", [s] { return NormalizeImage(s, nullptr, nullptr); });
    op("NormalizeAdaptiveByPercent 2 2", [s] { return NormalizeAdaptiveByPercent(s, 2, 2, nullptr, nullptr); });
    op("AutoBrightnessContrast", [s] { return AutoBrightnessContrast(s, nullptr); });
    op("ApplyLevel 0 128 255", [s] { return ApplyLevel(s, 0, 128, 255, nullptr); });
    op("DynamicLighten 5", [s] { return DynamicLighten(s, 5, nullptr); });
    op("DynamicDarken 5", [s] { return DynamicDarken(s, 5, nullptr); });
    // This call fills the caller's table, one entry for each 8-bit value, and yields no image. It
    // therefore bypasses op and its deleter, returning nullptr with a cleanup that does nothing.
    RGBQUAD table[256];
    Report("ComputeAutoContrastPalette 2 3 15" + f, Time([&] {
             ComputeAutoContrastPalette(s, nullptr, table, 2, 3, 15);
             return nullptr;
           }, [](void*) {}), copy);
  }
}

void Bench16(const CKIPImage16Bit& plate) {
  // Two bytes per pixel make 2000 * 2500 * 2 = 10,000,000 bytes. The leading size_t keeps the
  // whole product in that type.
  const double copy = CopyTime(plate.GetBuffer(), size_t{kWidth} * kHeight * 2);
  auto del = [](void* p) { delete static_cast<CKIPImage16Bit*>(p); };
  const std::string f = " 12-bit 2000x2500";
  auto op = [&](const std::string& name, std::function<void*()> run) { Report(name + f, Time(run, del), copy); };
  const CKIPImage16Bit* s = &plate;
  op("InvertImage16", [s] { return InvertImage16(s, nullptr); });
  op("EqualizeHistogram16", [s] { return EqualizeHistogram16(s, nullptr); });
  op("NormalizeImage16", [s] { return NormalizeImage16(s, nullptr); });
  op("NormalizeAdaptiveByPercent16 2 2", [s] { return NormalizeAdaptiveByPercent16(s, 2, 2, nullptr); });
  op("ApplyGamma16 1.0", [s] { return ApplyGamma16(s, 1.0, nullptr); });
  op("ApplyGamma16 2.2", [s] { return ApplyGamma16(s, 2.2, nullptr); });
  op("ApplyLevel16 0 2055 4095", [s] { return ApplyLevel16(s, 0, 2055, 4095, nullptr); });
  op("AdjustBrightnessContrast16 0 0", [s] { return AdjustBrightnessContrast16(s, 0, 0, nullptr); });
  op("AdjustBrightnessContrast16 20 -10", [s] { return AdjustBrightnessContrast16(s, 20, -10, nullptr); });
  op("DynamicLighten16 5", [s] { return DynamicLighten16(s, 5, nullptr); });
  op("DynamicDarken16 5", [s] { return DynamicDarken16(s, 5, nullptr); });
}

}  // namespace

int main() {
  CKIPImage16Bit plate;
  plate.Create(kWidth, kHeight, kWidth, 12, 300, 300);
  bench::FillPlate(plate);
  // Grey is derived from the plate and colour from grey, so the three forms show one picture. The
  // plate must therefore be filled before this point.
  Image8Ptr grey = bench::GreyForm(plate);
  Image8Ptr colour = bench::ColourForm(*grey);
  Bench16(plate);
  Bench8(*grey, "8-bit");
  Bench8(*colour, "24-bit");
  return 0;
}
