/*
 * Runs each 16-bit neighbourhood filter on generated images and compares the whole result with a
 * plane from a reference function. CompareEverywhere varies image size, depth and processor count
 * over random values; CompareOnBoundaries uses images whose sums lie on rounding limits. Both take
 * the filter and its reference as callables, so a test only has to pair the two with equal
 * arguments. The later tests cover edge cases, refused arguments, progress reports and the escape
 * key. Processor count, vector switch, poll interval and recorded progress are global state, which
 * the fixture sets around each test.
 */
#include "imaging/Neighbourhood16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ImageFixtures.h"
#include "NeighbourhoodReference.h"
#include "imaging/ConvolutionPlan.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "support/Translator.h"

namespace {

// A failed ASSERT leaves the test body at once, but TearDown still runs, so switches changed in a
// test don't leak into the next one.
class Neighbourhood16 : public ::testing::Test {
protected:
  void SetUp() override {
    // The escape test expects a run to stop at the very report that raised the escape, so the
    // polls must not be spaced out in time.
    kip::SetAbortPollInterval(0);
    // A key message left over from earlier would abort the first operation of this test.
    DrainKeyMessages();
    g_progress.clear();
    // Reports are counted from 0, so -1 matches none of them and means no escape.
    g_escapeAfter = -1;
  }
  void TearDown() override {
    // 0 stands for all processors, not for none.
    kip::SetParallelProcessorCount(0);
    kip::nbh::SetWideVectorsAllowed(true);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
    DrainKeyMessages();
  }
};

struct Size {
  UINT width, height;
};
// Single rows, single columns and 2 x 2 images are smaller than a 3 x 3 mask, so the mask reaches
// past the image at every pixel. Only 37 x 23 is larger than the 15 x 15 masks in both directions
// and has an interior for them.
const Size kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 3}, {13, 5}, {37, 23}};

// A depth together with the values to draw from. M is 2^bits - 1, so 12 bits give M = 4095.
struct Values {
  UINT bits;
  std::vector<uint16_t> levels;  // empty: random 0 .. M
};
// Random values at 12 and 16 bits; the edges 0, M and values above M that
// a raw file can hold; a 1-bit image.
const Values kValues[] = {
    {12, {}}, {16, {}}, {12, {0, 4095}}, {12, {0, 4094, 4095, 4096, 65535}}, {8, {0, 1, 255, 256, 40000}}, {1, {0, 1}}};

// Makes 3 processor settings x 6 value sets x 7 sizes = 126 images per call. The run callable
// hands over a new image that is owned here; the reference gets the source's values from before
// the run and the top level M.
template <class Run, class Reference>
void CompareEverywhere(const char* name, Run run, Reference reference) {
  // Each call starts from the same seed and raises it by one per image, so all operations get the
  // same series of seeds and a failure can be repeated.
  uint32_t seed = 11;
  for (unsigned processors : {1u, 4u, 0u}) {
    kip::SetParallelProcessorCount(processors);
    for (const Values& values : kValues)
      for (const Size& size : kSizes) {
        // The stride is three values longer than the row, so code that steps by the width instead
        // of the stride reads shifted rows and fails the comparison.
        std::unique_ptr<CKIPImage16Bit> source =
            MakeRandom16(size.width, size.height, size.width + 3, values.bits, ++seed, values.levels);
        // Copied before the run, because the last check of the loop uses it to show that the
        // source was not written to.
        const RefPlane before = PlaneOfImage16(*source);
        std::unique_ptr<CKIPImage16Bit> result(run(source.get()));
        SCOPED_TRACE(testing::Message() << name << " " << values.bits << " bits, " << values.levels.size()
                                        << " levels, " << size.width << "x" << size.height << " on " << processors);
        // The checks below dereference the result. A fatal failure returns from this helper only;
        // the calling test goes on with its next operation.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetSignificantBits(), values.bits);
        EXPECT_EQ(result->GetStride(), size.width + 3);
        // Column size.width of row 0 is the first value of the padding, which lies outside the
        // planes compared below.
        EXPECT_EQ(*result->GetPixelPtr(size.width, 0), 0xABCD) << "padding";
        EXPECT_EQ(result->GetYResolution(), 200u);
        ASSERT_EQ(PlaneOfImage16(*result), reference(before, (1u << values.bits) - 1));
        EXPECT_EQ(PlaneOfImage16(*source), before);
      }
  }
}

// The expected plane uses a kernel built here with the same arguments, so this test covers the
// convolution itself; the cell values have their own tests. Size 4 covers even sizes, which the
// kernel raises to 5, and size 1 a kernel of a single cell.
TEST_F(Neighbourhood16, ConvolutionsEqualTheirFormula) {
  for (UINT size : {1u, 3u, 4u, 7u}) {
    for (UINT percent : {0u, 35u, 100u}) {
      CKIPConvolutionKernel smooth, spatial;
      smooth.MakeSmooth(size, size, percent);
      spatial.MakeSharpenSpacial(size, size, percent);
      CompareEverywhere(
          "smooth", [&](const CKIPImage16Bit* s) { return SmoothImage16(s, size, percent, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefConvolve(p, smooth, false, true, top); });
      CompareEverywhere(
          "spatial", [&](const CKIPImage16Bit* s) { return SharpenSpacial16(s, size, percent, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefConvolve(p, spatial, false, true, top); });
    }
    CKIPConvolutionKernel gauss;
    gauss.MakeGaussian(static_cast<int>(size), static_cast<int>(size));
    CompareEverywhere(
        "gaussian", [&](const CKIPImage16Bit* s) { return GaussianBlur16(s, size, nullptr); },
        [&](const RefPlane& p, UINT top) { return RefConvolve(p, gauss, false, true, top); });
  }
  // Columns come before rows, so the second case is 5 wide and 3 high. The 15 x 15 mask reaches 7
  // pixels to each side, which leaves an interior of 23 x 9 pixels in the 37 x 23 image and none
  // in the smaller ones.
  for (auto [columns, rows, strength] : {std::tuple{3u, 3u, 8u}, std::tuple{5u, 3u, 0u}, std::tuple{15u, 15u, 40u}}) {
    CKIPConvolutionKernel sharpen;
    sharpen.MakeSharpen(columns, rows, strength);
    CompareEverywhere(
        "sharpen", [&](const CKIPImage16Bit* s) { return SharpenImage16(s, columns, rows, strength, nullptr); },
        [&](const RefPlane& p, UINT top) { return RefConvolve(p, sharpen, true, true, top); });
  }
  for (double amount : {0.0, 1.25, -0.5})
    CompareEverywhere(
        "unsharp", [&](const CKIPImage16Bit* s) { return UnsharpMask16(s, amount, 5, 3, nullptr); },
        [&](const RefPlane& p, UINT top) { return RefUnsharp(p, amount, 5, 3, true, top); });
}

// The default lets {12} stand for 12 bits with raw values above 4095 in some images, while {12,
// false} keeps every sample at or below 4095, small enough for the fixed-point sums.
struct Depth {
  UINT bits;
  bool aboveTop = true;  // raw values above 2^bits - 1 in some images
};

// On images whose sums sit on the rounding boundaries (half-integers) and
// at the top, at 12 and 16 bits (or the given depths) and on 1, 4 and all
// processors.
template <class Run, class Reference>
void CompareOnBoundaries(const char* name, Run run, Reference reference,
                         std::initializer_list<Depth> depths = {{12}, {16}}) {
  for (const auto [bits, aboveTop] : depths)
    for (const std::unique_ptr<CKIPImage16Bit>& source : MakeBoundaryImages16(bits, 5, aboveTop)) {
      // The expected plane does not depend on the processor count, so it is worked out once per
      // image, outside that loop.
      const RefPlane expected = reference(PlaneOfImage16(*source), (1u << bits) - 1);
      for (unsigned processors : {1u, 4u, 0u}) {
        kip::SetParallelProcessorCount(processors);
        std::unique_ptr<CKIPImage16Bit> result(run(source.get()));
        SCOPED_TRACE(testing::Message() << name << " " << bits << " bits " << source->GetWidth() << "x"
                                        << source->GetHeight() << " on " << processors);
        ASSERT_TRUE(result);
        // The value just past the end of row 0 is compared with the source's own, since the planes
        // below cover the pixels only.
        EXPECT_EQ(*result->GetPixelPtr(source->GetWidth(), 0), *source->GetPixelPtr(source->GetWidth(), 0));
        // Fatal, so the first wrong image ends this comparison instead of printing a plane for
        // each one that follows.
        ASSERT_EQ(PlaneOfImage16(*result), expected);
      }
    }
}

// Depths where the sums of samples of the fast kernels fit 16 bits (all of
// them at 15 bits) and their fixed-point sums run, beside the usual ones.
constexpr std::initializer_list<Depth> kFixedPointDepths = {{12}, {12, false}, {15, false}, {16}};

TEST_F(Neighbourhood16, SplitKernelsEqualTheirFormulaOnBoundaryImages) {
  for (UINT size : {5u, 7u, 15u}) {
    for (UINT percent : {100u, 50u, 35u}) {
      CKIPConvolutionKernel smooth;
      smooth.MakeSmooth(size, size, percent);
      CompareOnBoundaries(
          "smooth", [&](const CKIPImage16Bit* s) { return SmoothImage16(s, size, percent, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefConvolve(p, smooth, false, true, top); });
    }
    CKIPConvolutionKernel gauss;
    gauss.MakeGaussian(static_cast<int>(size), static_cast<int>(size));
    // These checks prove that the plan takes the fixed-point path for the largest values of 12 and
    // 15 bits. Without them the comparison below could pass on another path and leave the
    // fixed-point code untested.
    for (double largest : {4095.0, 32767.0}) {
      kip::nbh::ConvolutionPlan plan;
      ASSERT_TRUE(plan.Make(&gauss, largest));
      EXPECT_TRUE(plan.IsSeparable() && plan.IsVerticalInFixedPoint()) << size << " " << largest;
    }
    // The depths {12, false} and {15, false} match the largest values 4095 and 32767 checked
    // above; the other two bring in samples beyond them.
    CompareOnBoundaries(
        "gaussian", [&](const CKIPImage16Bit* s) { return GaussianBlur16(s, size, nullptr); },
        [&](const RefPlane& p, UINT top) { return RefConvolve(p, gauss, false, true, top); }, kFixedPointDepths);
    for (double amount : {1.25, -0.5})
      CompareOnBoundaries(
          "unsharp", [&](const CKIPImage16Bit* s) { return UnsharpMask16(s, amount, size, size, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefUnsharp(p, amount, size, size, true, top); },
          kFixedPointDepths);
  }
  for (UINT size : {7u, 15u}) {
    CKIPConvolutionKernel sharpen, spatial;
    // The strength 3 and the percentage 50 are repeated in the calls below. Change them together,
    // or the reference works with a different kernel from the filter.
    sharpen.MakeSharpen(size, size, 3);
    spatial.MakeSharpenSpacial(size, size, 50);
    kip::nbh::ConvolutionPlan plan;
    ASSERT_TRUE(plan.Make(&sharpen, 65535.0));
    EXPECT_TRUE(plan.IsGrouped());
    // 12-bit values keep the group sums within 16 bits, 13-bit ones those
    // of the 7 x 7 kernels, with the largest beyond 2^15.
    for (const CKIPConvolutionKernel* kernel : {&sharpen, &spatial})
      for (double largest : {4095.0, 8191.0}) {
        // Eight samples of 8191 add up to 65528, just within 16 bits, and a ninth would overflow.
        // That bound is therefore asked of the 7 x 7 kernels only.
        if (size == 15 && largest > 4095.0) continue;
        kip::nbh::ConvolutionPlan fixed;
        ASSERT_TRUE(fixed.Make(kernel, largest));
        EXPECT_TRUE(fixed.IsGroupedInFixedPoint()) << size << (kernel == &sharpen ? " sharpen " : " spatial ") << largest;
      }
    // Both forms of the grouped sums, where the processor has the wide one.
    for (bool wide : {true, false}) {
      // The switch is global and affects the filter runs that follow. On a processor without the
      // wide vectors both passes run the same form.
      kip::nbh::SetWideVectorsAllowed(wide);
      SCOPED_TRACE(wide ? "wide vectors" : "128-bit vectors");
      CompareOnBoundaries(
          "sharpen", [&](const CKIPImage16Bit* s) { return SharpenImage16Square(s, size, 3, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefConvolve(p, sharpen, true, true, top); },
          {{12}, {12, false}, {13, false}, {16}});
      CompareOnBoundaries(
          "spatial", [&](const CKIPImage16Bit* s) { return SharpenSpacial16(s, size, 50, nullptr); },
          [&](const RefPlane& p, UINT top) { return RefConvolve(p, spatial, false, true, top); },
          {{12}, {12, false}, {13, false}, {16}});
    }
    // The loop ends with the wide vectors switched off; the next size and the kernel below should
    // run with the normal setting.
    kip::nbh::SetWideVectorsAllowed(true);
  }
  // Cells of 0.1 with factor 0.2: a patch of an odd level v responds v / 2,
  // half-way between two results, up to rounding.
  CKIPConvolutionKernel tenths;
  ASSERT_TRUE(tenths.Allocate(5, 5));
  // The 25 cells sum to 2.5, and the factor makes that 0.5, so a patch of level 7 responds 3.5.
  // Neither 0.1 nor 0.2 is exact in binary, so the computed sum may fall just beside the half, and
  // the filter must still round to the same result as the reference.
  tenths.Fill(0.1);
  // Allocate leaves the factor at 0, which would scale every response to 0.
  tenths.SetFactor(0.2);
  kip::nbh::ConvolutionPlan plan;
  ASSERT_TRUE(plan.Make(&tenths, 65535.0));
  // All cells are equal, so the kernel is the product of one column and one row.
  EXPECT_TRUE(plan.IsSeparable());
  CompareOnBoundaries(
      "tenths", [&](const CKIPImage16Bit* s) { return ConvolveImage16(s, &tenths, nullptr); },
      [&](const RefPlane& p, UINT top) { return RefConvolve(p, tenths, false, true, top); });
}

TEST_F(Neighbourhood16, MediansAndDespeckleEqualTheSortedMask) {
  // The references here ignore the top level: a median is one of the samples, so nothing has to be
  // clamped and raw values above M can come through.
  CompareEverywhere(
      "fast", [](const CKIPImage16Bit* s) { return RemoveNoiseFast16(s, nullptr); },
      [](const RefPlane& p, UINT) { return RefFiveMedian(p); });
  // Rows first; even masks take rows y - 1, y and the upper middle value.
  const Size masks[] = {{1, 1}, {3, 3}, {2, 2}, {5, 5}, {7, 7}, {15, 15}, {3, 5}, {4, 1}};
  for (const Size& m : masks) {
    // Size is reused with the rows in width and the columns in height, so {3, 5} means 3 rows by 5
    // columns.
    const UINT rows = m.width, columns = m.height;
    CompareEverywhere(
        "median", [&](const CKIPImage16Bit* s) { return RemoveNoiseMedian16(s, rows, columns, nullptr); },
        [&](const RefPlane& p, UINT) { return RefMedian(p, int(rows), int(columns)); });
    CompareEverywhere(
        "despeckle", [&](const CKIPImage16Bit* s) { return DespeckleImage16(s, rows, columns, nullptr); },
        [&](const RefPlane& p, UINT) { return RefDespeckle(p, int(rows), int(columns)); });
  }
}

TEST_F(Neighbourhood16, StatedEdgeCases) {
  std::unique_ptr<CKIPImage16Bit> source = MakeRandom16(9, 6, 9, 12, 3);
  const RefPlane values = PlaneOfImage16(*source);
  // A kernel that has just been constructed is the 3 x 3 identity, so no Make call is needed.
  CKIPConvolutionKernel identity;
  std::unique_ptr<CKIPImage16Bit> copy(ConvolveImage16(source.get(), &identity, nullptr));
  EXPECT_EQ(PlaneOfImage16(*copy), values);
  RefPlane zeros = values;
  std::fill(zeros.values.begin(), zeros.values.end(), 0u);
  // A null kernel is not refused: the result is a valid image of zeros. The median with an empty
  // mask below behaves the same way.
  std::unique_ptr<CKIPImage16Bit> none(ConvolveImage16(source.get(), nullptr, nullptr));
  EXPECT_EQ(PlaneOfImage16(*none), zeros);
  std::unique_ptr<CKIPImage16Bit> emptyMask(RemoveNoiseMedian16(source.get(), 0, 0, nullptr));
  EXPECT_EQ(PlaneOfImage16(*emptyMask), zeros);
  std::unique_ptr<CKIPImage16Bit> emptyDespeckle(DespeckleImage16(source.get(), 0, 3, nullptr));
  EXPECT_EQ(PlaneOfImage16(*emptyDespeckle), RefDespeckle(values, 0, 3));
  // A mask of one pixel holds nothing but the pixel itself, so no value can change.
  std::unique_ptr<CKIPImage16Bit> kept(DespeckleImage16Square(source.get(), 1, nullptr));
  EXPECT_EQ(PlaneOfImage16(*kept), values);
  // On a 3 x 3 image only the centre can change.
  std::unique_ptr<CKIPImage16Bit> small = MakeRandom16(3, 3, 3, 12, 4);
  std::unique_ptr<CKIPImage16Bit> fast(RemoveNoiseFast16(small.get(), nullptr));
  RefPlane expected = PlaneOfImage16(*small);
  // Index 4 is row 1, column 1 of the plane: 1 * 3 + 1. The other eight values stay as they are in
  // the source.
  expected.values[4] = RefFiveMedian(expected).values[4];
  EXPECT_EQ(PlaneOfImage16(*fast), expected);
  // The square forms are the general ones.
  std::unique_ptr<CKIPImage16Bit> square(RemoveNoiseMedian16Square(source.get(), 5, nullptr));
  EXPECT_EQ(PlaneOfImage16(*square), RefMedian(values, 5, 5));
  std::unique_ptr<CKIPImage16Bit> sharp(SharpenImage16Square(source.get(), 3, 8, nullptr));
  CKIPConvolutionKernel k;
  k.MakeSharpen(3, 3, 8);
  EXPECT_EQ(PlaneOfImage16(*sharp), RefConvolve(values, k, true, true, 4095));
  // The form for a single pixel takes the kernel before the image and returns a double. With a
  // null kernel it gives 0.0, in line with the black image above.
  EXPECT_DOUBLE_EQ(ConvolvePixel16(&identity, source.get(), 4, 2), values.At(4, 2, 0));
  EXPECT_EQ(ConvolvePixel16(nullptr, source.get(), 4, 2), 0.0);
}

TEST_F(Neighbourhood16, RefusesWhatItCannotWorkOn) {
  // Create is never called on this image, so it has no pixels; the operations must treat it like a
  // null source.
  CKIPImage16Bit invalid;
  using Op = std::function<CKIPImage16Bit*(const CKIPImage16Bit*)>;
  const Op ops[] = {
      [](const CKIPImage16Bit* s) { return ConvolveImage16(s, nullptr, nullptr); },
      [](const CKIPImage16Bit* s) { return SmoothImage16(s, 3, 50, nullptr); },
      [](const CKIPImage16Bit* s) { return SharpenSpacial16(s, 3, 50, nullptr); },
      [](const CKIPImage16Bit* s) { return GaussianBlur16(s, 3, nullptr); },
      [](const CKIPImage16Bit* s) { return SharpenImage16(s, 3, 3, 8, nullptr); },
      [](const CKIPImage16Bit* s) { return UnsharpMask16(s, 1.0, 3, 3, nullptr); },
      [](const CKIPImage16Bit* s) { return RemoveNoiseFast16(s, nullptr); },
      [](const CKIPImage16Bit* s) { return RemoveNoiseMedian16(s, 3, 3, nullptr); },
      [](const CKIPImage16Bit* s) { return DespeckleImage16(s, 3, 3, nullptr); },
  };
  for (const Op& op : ops) {
    EXPECT_EQ(op(nullptr), nullptr);
    EXPECT_EQ(op(&invalid), nullptr);
  }
  // Sizes from a filter file that cannot be had: null and a text, never a
  // black image.
  std::unique_ptr<CKIPImage16Bit> source = MakeRandom16(64, 4, 64, 12, 1);
  // The sizes fail in different ways. In 32 bits 0x10001 squared wraps to 131073 and 0x20000
  // squared to 0, so a check of the wrapped product would let them through; 0x80000000 turns
  // negative as an int; 0x1000 x 0x800 is 2^23 cells with no wrap at all. The NaN is a bad amount
  // with a good size.
  const Op refused[] = {
      [](const CKIPImage16Bit* s) { return SmoothImage16(s, 0x10001, 50, nullptr); },
      [](const CKIPImage16Bit* s) { return SharpenSpacial16(s, 0xFFFFFFFF, 50, nullptr); },
      [](const CKIPImage16Bit* s) { return GaussianBlur16(s, 0, nullptr); },
      [](const CKIPImage16Bit* s) { return GaussianBlur16(s, 0x80000000u, nullptr); },
      [](const CKIPImage16Bit* s) { return SharpenImage16(s, 0x20000, 0x20000, 8, nullptr); },
      [](const CKIPImage16Bit* s) { return UnsharpMask16(s, 1.0, 0, 3, nullptr); },
      [](const CKIPImage16Bit* s) { return UnsharpMask16(s, std::nan(""), 3, 3, nullptr); },
      [](const CKIPImage16Bit* s) { return RemoveNoiseMedian16(s, 0x10000, 0x10000, nullptr); },
      [](const CKIPImage16Bit* s) { return DespeckleImage16(s, 0x1000, 0x800, nullptr); },
  };
  for (const Op& op : refused) {
    // The marker is set again before each call, so an error left by the previous operation can't
    // count as the text of this one.
    SetLastErrorText(0x7777, "unchanged");
    EXPECT_EQ(op(source.get()), nullptr);
    EXPECT_NE(GetLastErrorCode(), 0x7777u);
  }
}

TEST_F(Neighbourhood16, ProgressPerRowAndEscapeGivesNull) {
  std::unique_ptr<CKIPImage16Bit> source = MakeRandom16(40, 5, 41, 12, 2);
  // Row y of 5 reports y / 5, and the values are compared exactly. Adding up steps of 0.2 would
  // give 0.6000000000000001 for row 3 and fail.
  const std::vector<double> perRow = {0, 0.2, 0.4, 0.6, 0.8};
  // The unsharp mask goes over the rows twice and starts again from 0 the second time, which makes
  // ten reports.
  std::vector<double> twice = perRow;
  twice.insert(twice.end(), perRow.begin(), perRow.end());
  using Op = std::function<CKIPImage16Bit*(ImageProgressCallback)>;
  struct Case {
    const char* name;
    Op run;
    std::vector<double> reports;
  };
  const Case cases[] = {
      {"smooth", [&](ImageProgressCallback p) { return SmoothImage16(source.get(), 5, 50, p); }, perRow},
      {"sharpen", [&](ImageProgressCallback p) { return SharpenImage16(source.get(), 3, 3, 8, p); }, perRow},
      {"unsharp", [&](ImageProgressCallback p) { return UnsharpMask16(source.get(), 1.0, 3, 3, p); }, twice},
      {"unsharp 7", [&](ImageProgressCallback p) { return UnsharpMask16(source.get(), 1.0, 7, 7, p); }, twice},
      {"fast", [&](ImageProgressCallback p) { return RemoveNoiseFast16(source.get(), p); }, {0.2, 0.4, 0.6}},
      {"median 3", [&](ImageProgressCallback p) { return RemoveNoiseMedian16(source.get(), 3, 3, p); }, perRow},
      {"median 5", [&](ImageProgressCallback p) { return RemoveNoiseMedian16(source.get(), 5, 5, p); }, perRow},
      {"despeckle 7", [&](ImageProgressCallback p) { return DespeckleImage16(source.get(), 7, 7, p); }, perRow},
  };
  const RefPlane before = PlaneOfImage16(*source);
  for (const Case& c : cases) {
    g_progress.clear();
    std::unique_ptr<CKIPImage16Bit> done(c.run(RecordProgress));
    ASSERT_TRUE(done) << c.name;
    EXPECT_EQ(g_progress, c.reports) << c.name;
    // Escape in the first run, and for the unsharp mask in the second.
    for (int k : {0, 1, static_cast<int>(c.reports.size()) - 2}) {
      // The escape of the previous round may still be in the queue and would stop this run too
      // early.
      DrainKeyMessages();
      g_progress.clear();
      g_escapeAfter = k;
      std::unique_ptr<CKIPImage16Bit> aborted(c.run(RecordProgressAndEscape));
      EXPECT_EQ(aborted, nullptr) << c.name << " escape after report " << k;
      // Reports count from 0, so an escape after report k means that k + 1 were recorded.
      EXPECT_EQ(g_progress.size(), static_cast<size_t>(k + 1)) << c.name;
      g_escapeAfter = -1;
    }
  }
  EXPECT_EQ(PlaneOfImage16(*source), before);
  // With two rows there is no inner row to filter: the result is a plain copy and no progress is
  // reported.
  std::unique_ptr<CKIPImage16Bit> low = MakeRandom16(9, 2, 9, 12, 3);
  g_progress.clear();
  std::unique_ptr<CKIPImage16Bit> unchanged(RemoveNoiseFast16(low.get(), RecordProgress));
  EXPECT_EQ(PlaneOfImage16(*unchanged), PlaneOfImage16(*low));
  EXPECT_TRUE(g_progress.empty());
}

}  // namespace
