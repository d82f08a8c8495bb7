// Neighbourhood operations on a synthetic 2,000 x 2,500 12-bit plate image
// (gradients, noise and spikes) and on its 8-bit and 24-bit forms, each
// next to one memcpy of the same pixels into a new block, measured in the
// same run: "<name with its parameters> <median ms> <copy ms>". The
// convolution family of the 12-bit and 8-bit forms runs once more on one
// thread ("1-thread" in the name).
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
#include "imaging/ConvolutionKernel.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/Neighbourhood16.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/ParallelLoop.h"

namespace {

constexpr UINT kWidth = 2000, kHeight = 2500;
constexpr UINT kSizes[] = {3, 7, 15};
// Only lines whose name holds this text run (all when empty).
std::string g_filter;

// Median of runs of one call after a warm-up; deleting the result is not
// timed. Slow calls run fewer times.
double Time(const std::function<void*()>& run, const std::function<void(void*)>& cleanup) {
  return bench::TimeCallsAfterWarmUp([](double first) { return first > 300 ? 3 : first > 60 ? 5 : 11; }, run,
                                     cleanup);
}

double CopyTime(const void* pixels, size_t bytes) { return bench::CopyTime(pixels, bytes, 11); }

bool Wanted(const std::string& name) { return g_filter.empty() || name.find(g_filter) != std::string::npos; }

void Measure(const std::string& name, const std::function<void*()>& run, const std::function<void(void*)>& cleanup,
             double copyMs) {
  if (!Wanted(name)) return;
  std::printf("imaging_neighbourhood %s %.3f %.3f\n", name.c_str(), Time(run, cleanup), copyMs);
  std::fflush(stdout);
}

// Left-to-right and top-to-bottom gradients, noise of about +-150 levels and
// one spike (0 or 4095) in about 400 pixels.
void FillPlate(CKIPImage16Bit& image) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (UINT r = 0; r < kHeight; ++r)
    for (UINT x = 0; x < kWidth; ++x) {
      int v = static_cast<int>(x * 2000 / kWidth + r * 1500 / kHeight + 300);
      v += static_cast<int>(next() % 301) - 150;
      const uint32_t spike = next() % 400;
      if (spike == 0) v = 4095;
      if (spike == 1) v = 0;
      *image.GetPixelPtr(x, r) = static_cast<uint16_t>(std::clamp(v, 0, 4095));
    }
}

std::unique_ptr<CKIPImage> MakeForm(const CKIPImage16Bit& plate, UINT bits) {
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  if (bits == 8) image->SetPalette(256, NewGrayRampPalette());
  image->Create("bench", kWidth, kHeight, 300, 300, bits);
  for (UINT r = 0; r < kHeight; ++r) {
    BYTE* row = image->GetMemoryRow(r);
    for (UINT x = 0; x < kWidth; ++x) {
      const BYTE g = static_cast<BYTE>(*plate.GetPixelPtr(x, r) >> 4);
      if (bits == 8) {
        row[x] = g;
      } else {
        row[3 * x] = g;
        row[3 * x + 1] = static_cast<BYTE>(std::min(255, g + 10));
        row[3 * x + 2] = static_cast<BYTE>(255 - g);
      }
    }
  }
  return image;
}

// The convolution family: smooth, spacial sharpen and Gaussian through
// ConvolveImage, SharpenImage and the unsharp mask of each size.
void BenchKernels8(const CKIPImage& image, const std::string& depth, double copy) {
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  auto name = [&](const char* op, const std::string& parameters) {
    return std::string(op) + " " + depth + " 2000x2500 " + parameters;
  };
  for (UINT size : kSizes) {
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    CKIPConvolutionKernel kernel;
    kernel.MakeSmooth(size, size, 100);
    Measure(
        name("ConvolveImage", "smooth " + s + " 100%"), [&] { return ConvolveImage(&image, &kernel, nullptr); }, del,
        copy);
    kernel.MakeSharpenSpacial(size, size, 50);
    Measure(
        name("ConvolveImage", "spacial sharpen " + s + " 50%"), [&] { return ConvolveImage(&image, &kernel, nullptr); },
        del, copy);
    kernel.MakeGaussian(static_cast<int>(size), static_cast<int>(size));
    Measure(
        name("ConvolveImage", "gaussian " + s), [&] { return ConvolveImage(&image, &kernel, nullptr); }, del, copy);
    kernel.MakeSharpen(size, size, 3);
    Measure(
        name("SharpenImage", s + " strength 3"), [&] { return SharpenImage(&image, &kernel, nullptr); }, del, copy);
    Measure(
        name("UnsharpMask", s + " amount 1.0"),
        [&] { return UnsharpMask(&image, 1.0, static_cast<int>(size), static_cast<int>(size), nullptr); }, del, copy);
  }
}

void BenchKernels16(const CKIPImage16Bit& image, const std::string& depth, double copy) {
  auto del = [](void* p) { delete static_cast<CKIPImage16Bit*>(p); };
  auto name = [&](const char* op, const std::string& parameters) {
    return std::string(op) + " " + depth + " 2000x2500 " + parameters;
  };
  for (UINT size : kSizes) {
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    Measure(
        name("SmoothImage16", s + " 100%"), [&] { return SmoothImage16(&image, size, 100, nullptr); }, del, copy);
    Measure(
        name("SharpenSpacial16", s + " 50%"), [&] { return SharpenSpacial16(&image, size, 50, nullptr); }, del, copy);
    Measure(
        name("GaussianBlur16", s), [&] { return GaussianBlur16(&image, size, nullptr); }, del, copy);
    Measure(
        name("SharpenImage16", s + " strength 3"), [&] { return SharpenImage16Square(&image, size, 3, nullptr); }, del,
        copy);
    Measure(
        name("UnsharpMask16", s + " amount 1.0"), [&] { return UnsharpMask16(&image, 1.0, size, size, nullptr); }, del,
        copy);
  }
}

void Bench8(const CKIPImage& image, const char* depth) {
  const double copy = CopyTime(image.GetBits(), image.GetImageSize());
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  auto name = [&](const char* op, const std::string& parameters) {
    return std::string(op) + " " + depth + " 2000x2500" + (parameters.empty() ? "" : " " + parameters);
  };
  BenchKernels8(image, depth, copy);
  for (UINT size : kSizes) {
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    CKIPConvolutionKernel kernel;
    kernel.MakeIdentity(size, size);
    Measure(
        name("RemoveNoiseMedian", s), [&] { return RemoveNoiseMedian(&image, &kernel, nullptr); }, del, copy);
    Measure(
        name("DespeckleImage", s), [&] { return DespeckleImage(&image, &kernel, nullptr); }, del, copy);
  }
  Measure(
      name("RemoveNoiseFast", ""), [&] { return RemoveNoiseFast(&image, nullptr); }, del, copy);
  Measure(
      name("Emboss", "135 45 0.85"), [&] { return Emboss(&image, 135, 45, 0.85, nullptr); }, del, copy);
  Measure(
      name("MakeThumbnailImage", "100"), [&] { return MakeThumbnailImage(&image, 100); }, del, copy);
}

void Bench16(const CKIPImage16Bit& image) {
  const double copy = CopyTime(image.GetBuffer(), size_t{kWidth} * kHeight * 2);
  auto del = [](void* p) { delete static_cast<CKIPImage16Bit*>(p); };
  auto name = [](const char* op, const std::string& parameters) {
    return std::string(op) + " 12-bit 2000x2500" + (parameters.empty() ? "" : " " + parameters);
  };
  BenchKernels16(image, "12-bit", copy);
  for (UINT size : kSizes) {
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    Measure(
        name("RemoveNoiseMedian16", s), [&] { return RemoveNoiseMedian16Square(&image, size, nullptr); }, del, copy);
    Measure(
        name("DespeckleImage16", s), [&] { return DespeckleImage16Square(&image, size, nullptr); }, del, copy);
  }
  Measure(
      name("RemoveNoiseFast16", ""), [&] { return RemoveNoiseFast16(&image, nullptr); }, del, copy);
}

// A white 8-bit image: every window sits on a boundary of the truncation,
// the worst case of the two-pass convolutions.
void BenchWhite(const CKIPImage& grey) {
  std::unique_ptr<CKIPImage> white(grey.Clone(true));
  std::memset(white->GetBits(), 255, white->GetImageSize());
  const double copy = CopyTime(white->GetBits(), white->GetImageSize());
  auto del = [](void* p) { delete static_cast<CKIPImage*>(p); };
  for (UINT size : kSizes) {
    const std::string s = std::to_string(size) + "x" + std::to_string(size);
    CKIPConvolutionKernel kernel;
    kernel.MakeGaussian(static_cast<int>(size), static_cast<int>(size));
    Measure(
        "ConvolveImage 8-bit white 2000x2500 gaussian " + s,
        [&] { return ConvolveImage(white.get(), &kernel, nullptr); }, del, copy);
  }
}

// The convolution family of the 12-bit and 8-bit forms on one thread.
void BenchOneThread(const CKIPImage16Bit& plate, const CKIPImage& grey) {
  const unsigned processors = kip::GetParallelProcessorCount();
  kip::SetParallelProcessorCount(1);
  BenchKernels16(plate, "12-bit 1-thread", CopyTime(plate.GetBuffer(), size_t{kWidth} * kHeight * 2));
  BenchKernels8(grey, "8-bit 1-thread", CopyTime(grey.GetBits(), grey.GetImageSize()));
  kip::SetParallelProcessorCount(processors);
}

}  // namespace

int main(int argc, char** argv) {
  // Optional: a text the names must hold, and a processor count.
  if (argc > 1) g_filter = argv[1];
  if (argc > 2) kip::SetParallelProcessorCount(static_cast<unsigned>(std::atoi(argv[2])));
  CKIPImage16Bit plate;
  plate.Create(kWidth, kHeight, kWidth, 12, 300, 300);
  FillPlate(plate);
  Bench16(plate);
  const std::unique_ptr<CKIPImage> grey = MakeForm(plate, 8);
  Bench8(*grey, "8-bit");
  Bench8(*MakeForm(plate, 24), "24-bit");
  BenchWhite(*grey);
  BenchOneThread(plate, *grey);
  return 0;
}
