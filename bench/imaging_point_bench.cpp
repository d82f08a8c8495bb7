// Point operations, resizing and pasting on a synthetic 2,000 x 2,500 12-bit
// plate (gradients, noise, bright spikes) and on its 8-bit grey and 24-bit
// forms, each at the filter chain's default parameters, next to one memcpy
// of the same pixels into a new block measured in the same run:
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

#include "BenchTiming.h"
#include "imaging/ColorTables.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/PointOperations.h"
#include "imaging/PointOperations16.h"
#include "imaging/PointOperationsPalette.h"
#include "imaging/ResizeAndPaste.h"

namespace {

using bench::NowMs;
using bench::Median;

constexpr UINT kWidth = 2000, kHeight = 2500;
constexpr int kRuns = 15;
constexpr COLORREF kNoKey = 0xFFFFFFFF;

double Time(const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  return bench::TimeCalls(kRuns, run, cleanup);
}

double CopyTime(const void* pixels, size_t bytes) { return bench::CopyTime(pixels, bytes, kRuns); }

void Report(const std::string& name, double ms, double copyMs) {
  std::printf("imaging_point %s %.3f %.3f\n", name.c_str(), ms, copyMs);
}

// A 12-bit plate: a diagonal gradient with a vignette, noise, and spikes of
// full-scale pixels, with a white border for the trim.
void FillPlate(CKIPImage16Bit& plate) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (UINT r = 0; r < kHeight; ++r) {
    uint16_t* row = plate.GetRow(r);
    for (UINT x = 0; x < kWidth; ++x) {
      const double dx = (x - kWidth / 2.0) / kWidth, dy = (r - kHeight / 2.0) / kHeight;
      double v = 600.0 + 2400.0 * (x + r) / (kWidth + kHeight) - 1500.0 * (dx * dx + dy * dy);
      v += static_cast<int>(next() % 241) - 120;
      if (next() % 997 == 0) v = 4095;
      if (x < 40 || r < 40 || x >= kWidth - 40 || r >= kHeight - 40) v = 4095;
      row[x] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
    }
  }
}

using Image8Ptr = std::unique_ptr<CKIPImage>;

Image8Ptr GreyForm(const CKIPImage16Bit& plate) {
  Image8Ptr image(new CKIPImage);
  image->SetPalette(256, NewGrayRampPalette());
  image->Create("bench", kWidth, kHeight, 300, 300, 8);
  for (UINT r = 0; r < kHeight; ++r)
    for (UINT x = 0; x < kWidth; ++x) image->GetMemoryRow(r)[x] = static_cast<BYTE>(plate.GetRow(r)[x] >> 4);
  return image;
}

Image8Ptr ColourForm(const CKIPImage& grey) {
  Image8Ptr image(new CKIPImage);
  image->Create("bench", kWidth, kHeight, 300, 300, 24);
  for (UINT r = 0; r < kHeight; ++r)
    for (UINT x = 0; x < kWidth; ++x) {
      const BYTE v = grey.GetMemoryRow(r)[x];
      BYTE* p = image->GetMemoryRow(r) + 3 * x;
      p[0] = v;
      p[1] = static_cast<BYTE>(v ^ (x & 3));
      p[2] = static_cast<BYTE>(v ^ (r & 3));
    }
  return image;
}

void Bench8(const CKIPImage& image, const char* form) {
  const double copy = CopyTime(image.GetBits(), image.GetImageSize());
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  const std::string f = std::string(" ") + form + " 2000x2500";
  auto op = [&](const std::string& name, std::function<void*()> run) { Report(name + f, Time(run, del), copy); };
  const CKIPImage* s = &image;
  op("InvertImage", [s] { return InvertImage(s, nullptr); });
  op("AdjustBrightnessContrast 0 0", [s] { return AdjustBrightnessContrast(s, 0, 0, kNoKey, nullptr); });
  op("AdjustBrightnessContrast 20 -10", [s] { return AdjustBrightnessContrast(s, 20, -10, kNoKey, nullptr); });
  op("ApplyGamma 1 1 1", [s] { return ApplyGamma(s, 1, 1, 1, kNoKey, nullptr); });
  op("ApplyGamma 2.2 2.2 2.2", [s] { return ApplyGamma(s, 2.2, 2.2, 2.2, kNoKey, nullptr); });
  op("ConvertToGray8", [s] { return ConvertToGray8(s, nullptr); });
  op("TrimColorCropByColorRef 255 0", [s] { return TrimColorCropByColorRef(s, 0, RGB(255, 255, 255), nullptr, nullptr); });
  if (image.GetBitsPerPixel() == 8) {
    op("EqualizeHistogram", [s] { return EqualizeHistogram(s, nullptr, nullptr); });
    op("NormalizeImage", [s] { return NormalizeImage(s, nullptr, nullptr); });
    op("NormalizeAdaptiveByPercent 2 2", [s] { return NormalizeAdaptiveByPercent(s, 2, 2, nullptr, nullptr); });
    op("AutoBrightnessContrast", [s] { return AutoBrightnessContrast(s, nullptr); });
    op("ApplyLevel 0 128 255", [s] { return ApplyLevel(s, 0, 128, 255, nullptr); });
    op("DynamicLighten 5", [s] { return DynamicLighten(s, 5, nullptr); });
    op("DynamicDarken 5", [s] { return DynamicDarken(s, 5, nullptr); });
    RGBQUAD table[256];
    Report("ComputeAutoContrastPalette 2 3 15" + f, Time([&] {
             ComputeAutoContrastPalette(s, nullptr, table, 2, 3, 15);
             return nullptr;
           }, [](void*) {}), copy);
  }
  op("ResizeImageByScale 1.0", [s] { return ResizeImageByScale(s, 1.0, kNoKey, nullptr); });
  op("ResizeImageByScale 0.5", [s] { return ResizeImageByScale(s, 0.5, kNoKey, nullptr); });
  op("ResizeImageByScale 2.0", [s] { return ResizeImageByScale(s, 2.0, kNoKey, nullptr); });
  op("ResizeImageToFit 200 200", [s] { return ResizeImageToFit(s, 200, 200, nullptr); });
  op("ResizeImage paste", [s] { return ResizeImage(s, false, kWidth, kHeight, 300, 300, kNoKey, nullptr); });
}

void Bench16(const CKIPImage16Bit& plate) {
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
  op("ResizeImage16ByScale 1.0", [s] { return ResizeImage16ByScale(s, 1.0, nullptr); });
  op("ResizeImage16ByScale 0.5", [s] { return ResizeImage16ByScale(s, 0.5, nullptr); });
  op("ResizeImage16ByScale 2.0", [s] { return ResizeImage16ByScale(s, 2.0, nullptr); });
  op("ResizeImage16 paste", [s] { return ResizeImage16(s, false, kWidth, kHeight, 300, 300, nullptr); });
}

}  // namespace

int main() {
  CKIPImage16Bit plate;
  plate.Create(kWidth, kHeight, kWidth, 12, 300, 300);
  FillPlate(plate);
  Image8Ptr grey = GreyForm(plate);
  Image8Ptr colour = ColourForm(*grey);
  Bench16(plate);
  Bench8(*grey, "8-bit");
  Bench8(*colour, "24-bit");
  return 0;
}
