// Filters and lists applied to 8-bit and 16-bit images: each filter runs the
// operation of its kind with its own parameters, a list runs its filters in
// order, and a failed or aborted operation never passes silently.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filters/FilterList.h"
#include "filters/Filters.h"
#include "imaging/ConvolutionKernel.h"
#include "imaging/GeometryOperations.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/Neighbourhood16.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/OperationFrame.h"
#include "imaging/PointOperations.h"
#include "imaging/PointOperations16.h"
#include "imaging/PointOperationsPalette.h"
#include "imaging/ResizeAndPaste.h"
#include "support/Translator.h"

namespace {

using ImagePtr = std::unique_ptr<CKIPImage>;
using Image16Ptr = std::unique_ptr<CKIPImage16Bit>;
// RGB() leaves the top byte zero, so this value equals no colour that it can build.
constexpr COLORREF kNoKey = 0xFFFFFFFF;

// A grey image with a white border, so that trimming has something to cut.
ImagePtr MakeGrey(UINT width = 23, UINT height = 17) {
  // The inner pixels run from 20 to 219 and never come near the 255 of the two-pixel border, so a
  // trim tolerance of 3 cannot eat into them. At (2, 2) the sum is 74 + 22 + 4 = 100, stored as
  // 120. The pattern is fixed, so two calls with the same size give equal images.
  ImagePtr image(new CKIPImage);
  PaletteArray palette = AllocatePalette(256);
  for (UINT i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  image->SetPalette(256, std::move(palette));
  image->Create("grey", width, height, 300, 150, 8);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) {
      const bool border = x < 2 || y < 2 || x + 2 >= width || y + 2 >= height;
      image->GetRow(y)[x] = border ? 255 : BYTE((x * 37 + y * 11 + (x * y) % 7) % 200 + 20);
    }
  return image;
}

Image16Ptr MakeGrey16(UINT width = 23, UINT height = 17, UINT bits = 12) {
  Image16Ptr image(new CKIPImage16Bit);
  // Rows are three pixels longer than the image is wide, so an operation that takes the row length
  // for the width gives a different result. The loop fills these extra pixels too, with the border
  // value.
  image->Create(width, height, width + 3, bits, 300, 150);
  // With 12 bits this is 4095 and the inner pixels run from 100 to 3994. The modulus below is top
  // - 200 in unsigned arithmetic, so bits must be at least 8; above 16 the values would no longer
  // fit a pixel.
  const UINT top = (1u << bits) - 1;
  for (UINT r = 0; r < height; ++r)
    for (UINT x = 0; x < width + 3; ++x) {
      const bool border = x < 2 || r < 2 || x + 2 >= width || r + 2 >= height;
      *image->GetPixelPtr(x, r) = border ? uint16_t(top) : uint16_t((x * 613 + r * 171 + (x * r) % 29) % (top - 200) + 100);
    }
  return image;
}

bool SamePixels(const CKIPImage& a, const CKIPImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
    return false;
  // Rounded up to whole bytes, so a 9-pixel row of 24 bits compares 27 bytes and any padding after
  // them is left out. Palettes are not compared.
  const UINT rowBytes = (a.GetWidth() * a.GetBitsPerPixel() + 7) / 8;
  for (UINT y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.GetRow(y), b.GetRow(y), rowBytes) != 0) return false;
  return true;
}

// Significant bits count as part of the image, since the same values mean other brightnesses at
// another depth. Only width * 2 bytes of each row are compared, so images with different row
// lengths can still be equal.
bool SamePixels(const CKIPImage16Bit& a, const CKIPImage16Bit& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetSignificantBits() != b.GetSignificantBits())
    return false;
  for (UINT r = 0; r < a.GetHeight(); ++r)
    if (std::memcmp(a.GetRow(r), b.GetRow(r), a.GetWidth() * 2) != 0) return false;
  return true;
}

// A filter with parameters away from its defaults, and the operation it
// must run with them.
struct Wiring {
  // A function rather than a filter, so each call gives a new object that no earlier use has
  // changed.
  std::function<std::unique_ptr<CFilterBaseObject>()> make;
  // Both expected functions leave their source alone and return a new image that the caller must
  // own, or null on failure.
  std::function<CKIPImage*(const CKIPImage*)> expected8;
  std::function<CKIPImage16Bit*(const CKIPImage16Bit*)> expected16;
};

// T has to be named by the caller, because it cannot be deduced from a lambda. With no argument
// the std::function is empty, and calling it would throw, hence the test before the call.
template <class T> std::unique_ptr<CFilterBaseObject> Make(const std::function<void(T&)>& set = {}) {
  auto filter = std::make_unique<T>();
  if (set) set(*filter);
  return filter;
}

// Each entry pairs a filter with direct calls of the operations it should reach, one per pixel
// depth. Parameters are chosen so that a value dropped, swapped or left at its default changes the
// pixels. A new filter kind needs an entry here to be covered.
std::vector<Wiring> AllWirings() {
  std::vector<Wiring> w;
  w.push_back({[] { return Make<CFilter_Invert>(); }, [](auto* i) { return InvertImage(i, nullptr); },
               [](auto* i) { return InvertImage16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_FlipV>(); }, [](auto* i) { return FlipVertical(i, nullptr); },
               [](auto* i) { return FlipVertical16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_FlipH>(); }, [](auto* i) { return FlipHorizontal(i, nullptr); },
               [](auto* i) { return FlipHorizontal16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_NoiseRemovalFast>(); }, [](auto* i) { return RemoveNoiseFast(i, nullptr); },
               [](auto* i) { return RemoveNoiseFast16(i, nullptr); }});
  // The 8-bit median takes its window as a kernel and the 16-bit one as a side length, so maskSize
  // 5 must arrive as 5 x 5 in both.
  w.push_back({[] { return Make<CFilter_NoiseRemoval>([](auto& f) { f.maskSize = 5; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeIdentity(5, 5);
                 return RemoveNoiseMedian(i, &k, nullptr);
               },
               [](auto* i) { return RemoveNoiseMedian16Square(i, 5, nullptr); }});
  w.push_back({[] { return Make<CFilter_Normalize>(); }, [](auto* i) { return NormalizeImage(i, nullptr, nullptr); },
               [](auto* i) { return NormalizeImage16(i, nullptr); }});
  // The two percentages differ, so passing them in the wrong order would show in the result.
  w.push_back({[] { return Make<CFilter_NormalizeAdaptive>([](auto& f) { f.lowPercent = 10, f.highPercent = 20; }); },
               [](auto* i) { return NormalizeAdaptiveByPercent(i, 10, 20, nullptr, nullptr); },
               [](auto* i) { return NormalizeAdaptiveByPercent16(i, 10, 20, nullptr); }});
  w.push_back({[] { return Make<CFilter_Rotate90>(); }, [](auto* i) { return Rotate90(i, nullptr); },
               [](auto* i) { return Rotate90Image16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_Rotate180>(); }, [](auto* i) { return Rotate180(i, nullptr); },
               [](auto* i) { return Rotate180Image16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_Rotate90cc>(); }, [](auto* i) { return Rotate90CounterClockwise(i, nullptr); },
               [](auto* i) { return Rotate90CounterClockwiseImage16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_Equalize>(); }, [](auto* i) { return EqualizeHistogram(i, nullptr, nullptr); },
               [](auto* i) { return EqualizeHistogram16(i, nullptr); }});
  w.push_back({[] { return Make<CFilter_Sharpen>([](auto& f) { f.maskSize = 5, f.level = 7; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeSharpen(5, 5, 7.0);
                 return SharpenImage(i, &k, nullptr);
               },
               [](auto* i) { return SharpenImage16Square(i, 5, 7, nullptr); }});
  // The 8-bit operation takes three gamma values, and the single factor must fill all of them.
  w.push_back({[] { return Make<CFilter_Gamma>([](auto& f) { f.factor = 1.7; }); },
               [](auto* i) { return ApplyGamma(i, 1.7, 1.7, 1.7, kNoKey, nullptr); },
               [](auto* i) { return ApplyGamma16(i, 1.7, nullptr); }});
  w.push_back({[] { return Make<CFilter_Smooth>([](auto& f) { f.maskSize = 7, f.level = 40; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeSmooth(7, 7, 40);
                 return ConvolveImage(i, &k, nullptr);
               },
               [](auto* i) { return SmoothImage16(i, 7, 40, nullptr); }});
  // The 16-bit levels scale by value / 255 x 4095, truncated.
  w.push_back({[] { return Make<CFilter_Level>([](auto& f) { f.minimum = 30, f.pivot = 100, f.maximum = 220; }); },
               [](auto* i) { return ApplyLevel(i, 30, 100, 220, nullptr); },
               [](auto* i) { return ApplyLevel16(i, 481, 1605, 3532, nullptr); }});
  // Brightness and contrast share one operation. Each filter sets its own argument and leaves the
  // other at 0, and the negative level here checks that the sign survives.
  w.push_back({[] { return Make<CFilter_Brightness>([](auto& f) { f.level = -40; }); },
               [](auto* i) { return AdjustBrightnessContrast(i, -40, 0, kNoKey, nullptr); },
               [](auto* i) { return AdjustBrightnessContrast16(i, -40, 0, nullptr); }});
  w.push_back({[] { return Make<CFilter_Contrast>([](auto& f) { f.level = 35; }); },
               [](auto* i) { return AdjustBrightnessContrast(i, 0, 35, kNoKey, nullptr); },
               [](auto* i) { return AdjustBrightnessContrast16(i, 0, 35, nullptr); }});
  w.push_back({[] { return Make<CFilter_DynamicLighten>([](auto& f) { f.level = 60; }); },
               [](auto* i) { return DynamicLighten(i, 60, nullptr); },
               [](auto* i) { return DynamicLighten16(i, 60, nullptr); }});
  w.push_back({[] { return Make<CFilter_DynamicDarken>([](auto& f) { f.level = 60; }); },
               [](auto* i) { return DynamicDarken(i, 60, nullptr); },
               [](auto* i) { return DynamicDarken16(i, 60, nullptr); }});
  // The trim colour is scaled with the depth, 255 becoming white in 8 bits and 4095 in 12 bits,
  // but the tolerance is passed on as 3 in both.
  w.push_back({[] { return Make<CFilter_TrimColor>([](auto& f) { f.trimColor = 255, f.tolerance = 3; }); },
               [](auto* i) { return TrimColorCropByColorRef(i, 3, RGB(255, 255, 255), nullptr, nullptr); },
               [](auto* i) { return TrimColorCrop16(i, 3, 4095, nullptr); }});
  // Half of 23 x 17 is not a whole number of pixels, so the size comparison in SamePixels also
  // covers how the new size is rounded.
  w.push_back({[] { return Make<CFilter_Resize>([](auto& f) { f.factor = 0.5; }); },
               [](auto* i) { return ResizeImageByScale(i, 0.5, kNoKey, nullptr); },
               [](auto* i) { return ResizeImage16ByScale(i, 0.5, nullptr); }});
  // This kind goes through the general convolution with a kernel of its own, unlike
  // CFilter_Sharpen, which has a separate operation.
  w.push_back({[] { return Make<CFilter_SharpenSpacial>([](auto& f) { f.maskSize = 5, f.level = 30; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeSharpenSpacial(5, 5, 30);
                 return ConvolveImage(i, &k, nullptr);
               },
               [](auto* i) { return SharpenSpacial16(i, 5, 30, nullptr); }});
  w.push_back({[] { return Make<CFilter_GaussianBlur>([](auto& f) { f.maskSize = 7; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeGaussian(7, 7);
                 return ConvolveImage(i, &k, nullptr);
               },
               [](auto* i) { return GaussianBlur16(i, 7, nullptr); }});
  // The level is a percentage, so 150 becomes the factor 1.5, and maskSize serves as both width
  // and height.
  w.push_back({[] { return Make<CFilter_UnsharpMask>([](auto& f) { f.maskSize = 5, f.level = 150; }); },
               [](auto* i) { return UnsharpMask(i, 1.5, 5, 5, nullptr); },
               [](auto* i) { return UnsharpMask16(i, 1.5, 5, 5, nullptr); }});
  w.push_back({[] { return Make<CFilter_Despeckle>([](auto& f) { f.maskSize = 5; }); },
               [](auto* i) {
                 CKIPConvolutionKernel k;
                 k.MakeIdentity(5, 5);
                 return DespeckleImage(i, &k, nullptr);
               },
               [](auto* i) { return DespeckleImage16Square(i, 5, nullptr); }});
  return w;
}

TEST(FilterApply, EachFilterRunsItsOperationWithItsParameters) {
  for (const Wiring& wiring : AllWirings()) {
    auto filter = wiring.make();
    // Adds the filter kind to any failure message, which otherwise would not tell which pass of
    // the loop failed.
    SCOPED_TRACE(filter->GetKind());

    ImagePtr source = MakeGrey();
    ImagePtr expected(wiring.expected8(source.get()));
    ASSERT_TRUE(expected);
    // The filter replaces the pointer with its result, so the image is given up as a raw pointer
    // and owned again only after the call. A unique_ptr held across it would keep the old address
    // and delete the wrong image.
    CKIPImage* image = MakeGrey().release();
    EXPECT_EQ(filter->ApplyTo8Bit(&image, "", "", nullptr), FilterOutcome::Applied);
    ImagePtr result(image);
    EXPECT_TRUE(SamePixels(*result, *expected));

    Image16Ptr source16 = MakeGrey16();
    Image16Ptr expected16(wiring.expected16(source16.get()));
    ASSERT_TRUE(expected16);
    CKIPImage16Bit* image16 = MakeGrey16().release();
    EXPECT_EQ(filter->ApplyTo16Bit(&image16, "", "", nullptr), FilterOutcome::Applied);
    Image16Ptr result16(image16);
    EXPECT_TRUE(SamePixels(*result16, *expected16));
  }
}

TEST(FilterApply, DefaultLevelsOnTwelveBitsAreZeroTo4095WithPivot2055) {
  // The pivot is 128 / 255 x 4095 = 2055.53, truncated to 2055. The null texts must act as no
  // restriction, as the empty ones do elsewhere.
  CFilter_Level level;
  CKIPImage16Bit* image = MakeGrey16().release();
  ASSERT_EQ(level.ApplyTo16Bit(&image, nullptr, nullptr, nullptr), FilterOutcome::Applied);
  Image16Ptr result(image);
  Image16Ptr source = MakeGrey16();
  Image16Ptr expected(ApplyLevel16(source.get(), 0, 2055, 4095, nullptr));
  EXPECT_TRUE(SamePixels(*result, *expected));
}

// Record is a plain function and carries no state, so the fractions go to a global that a test
// must clear before it uses them.
std::vector<double> g_reports;
void Record(double fraction) { g_reports.push_back(fraction); }

TEST(FilterApply, RestrictionsNullImagesAndProgress) {
  CFilter_Invert invert;
  invert.SetModality("DX");
  CKIPImage* image = MakeGrey().release();
  CKIPImage* const original = image;
  // A filter that does not apply must leave the caller's pointer alone, so the same image can go
  // on to the next call.
  EXPECT_EQ(invert.ApplyTo8Bit(&image, "IO", "", nullptr), FilterOutcome::NotApplicable);
  EXPECT_EQ(image, original);
  // From here both restrictions are in force: the call with "DX" and "Sample1" is applied because
  // it meets the modality and avoids the excluded keyword.
  invert.SetExcludedKeywords("Sample2");
  EXPECT_EQ(invert.ApplyTo8Bit(&image, "dx", "Sample2", nullptr), FilterOutcome::NotApplicable);
  EXPECT_EQ(image, original);

  g_reports.clear();
  EXPECT_EQ(invert.ApplyTo8Bit(&image, "DX", "Sample1", Record), FilterOutcome::Applied);
  // After Applied the caller owns only the new image, so that alone is deleted below, and original
  // serves as an address to compare.
  EXPECT_NE(image, original);
  // Must stop the test when nothing was reported, because front() on an empty vector is undefined.
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.front(), 0.0);
  delete image;

  CKIPImage* none = nullptr;
  // A pointer to a null image and a null pointer are separate cases, and neither counts as a
  // failure.
  EXPECT_EQ(invert.ApplyTo8Bit(&none, "", "", nullptr), FilterOutcome::NotApplicable);
  EXPECT_EQ(invert.ApplyTo8Bit(nullptr, "", "", nullptr), FilterOutcome::NotApplicable);
  CKIPImage16Bit* none16 = nullptr;
  EXPECT_EQ(invert.ApplyTo16Bit(&none16, "", "", nullptr), FilterOutcome::NotApplicable);

  // An invalid 16-bit image is not passed on as if it had been filtered.
  Image16Ptr invalid = MakeGrey16();
  invalid->SetSignificantBits(0);
  // Ownership stays with invalid, since a failed filter must neither free nor replace the image.
  CKIPImage16Bit* raw = invalid.get();
  EXPECT_EQ(invert.ApplyTo16Bit(&raw, "", "", nullptr), FilterOutcome::Failed);
  EXPECT_EQ(raw, invalid.get());
}

TEST(FilterListApply, FiltersRunInOrderOnEachOthersOutput) {
  FilterList list;
  // Turning and mirroring do not commute, so running these two in the opposite order would give a
  // different picture and fail the comparison.
  list.CreateFilter(kFilterRotate90);
  list.CreateFilter(kFilterFlipH);
  CKIPImage* image = MakeGrey().release();
  ASSERT_TRUE(list.ApplyTo8Bit(&image, "", "", nullptr));
  ImagePtr result(image);
  ImagePtr source = MakeGrey();
  ImagePtr turned(Rotate90(source.get(), nullptr));
  ImagePtr expected(FlipHorizontal(turned.get(), nullptr));
  EXPECT_TRUE(SamePixels(*result, *expected));

  CKIPImage16Bit* image16 = MakeGrey16().release();
  ASSERT_TRUE(list.ApplyTo16Bit(&image16, "", "", nullptr));
  Image16Ptr result16(image16);
  Image16Ptr source16 = MakeGrey16();
  Image16Ptr turned16(Rotate90Image16(source16.get(), nullptr));
  Image16Ptr expected16(FlipHorizontal16(turned16.get(), nullptr));
  EXPECT_TRUE(SamePixels(*result16, *expected16));

  // An empty list and a missing image change nothing.
  FilterList empty;
  CKIPImage* kept = MakeGrey().release();
  CKIPImage* const before = kept;
  EXPECT_TRUE(empty.ApplyTo8Bit(&kept, "", "", nullptr));
  EXPECT_EQ(kept, before);
  delete kept;
  CKIPImage* none = nullptr;
  // One filter answers NotApplicable for a missing image, but the list still returns TRUE, because
  // only failures make it FALSE.
  EXPECT_TRUE(list.ApplyTo8Bit(&none, "", "", nullptr));
}

TEST(FilterListApply, AFailedFilterIsReportedAndTheRestStillRun) {
  // Equalisation takes grey images only: a 24-bit image makes it fail.
  FilterList list;
  // The failing filter comes first, so an inverted result proves that the list carried on after
  // it.
  list.CreateFilter(kFilterEqualize);
  list.CreateFilter(kFilterInvert);
  ImagePtr colour(new CKIPImage);
  ASSERT_TRUE(colour->CreateSized(9, 7, 24));
  colour->GetRow(3)[5] = 40;
  // Computed while colour still owns the image, which is released to the list below.
  ImagePtr inverted(InvertImage(colour.get(), nullptr));
  // Cleared so that the name found at the end can only come from this run.
  AssignLastErrorText("");
  CKIPImage* image = colour.release();
  EXPECT_FALSE(list.ApplyTo8Bit(&image, "", "", nullptr));
  ImagePtr result(image);
  EXPECT_TRUE(SamePixels(*result, *inverted));
  EXPECT_NE(std::string(GetLastErrorText()).find("'Equalize'"), std::string::npos);
}

TEST(FilterListApply, AnAbortedOperationIsReported) {
  FilterList list;
  list.CreateFilter(kFilterInvert);
  Image16Ptr source = MakeGrey16(300, 300);
  // The list gets a borrowed pointer: an aborted filter must leave it in place, and source then
  // frees the image.
  CKIPImage16Bit* image = source.get();
  // Escape typed before the chain starts is seen by its first poll.
  kip::SetAbortPollInterval(0);
  // The keystroke goes to the queue of this same thread, so it waits there until the operation
  // polls for messages.
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
  AssignLastErrorText("");
  // The result is kept so that the poll interval, which is shared by the whole process, is back at
  // its default before anything is checked.
  const BOOL applied = list.ApplyTo16Bit(&image, "", "", nullptr);
  kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  EXPECT_FALSE(applied);
  EXPECT_EQ(image, source.get());
  EXPECT_NE(std::string(GetLastErrorText()).find("'Invert Image'"), std::string::npos);
}

}  // namespace
