/*
 * Checks the operations that combine a pixel with its neighbours against separately written
 * reference formulas, and checks thumbnails and embossing as well. Two templated helpers carry
 * most of the work: each takes a function that runs an operation and one that computes the
 * expected plane, and goes through image sizes, depths and processor counts. Processor count,
 * vector width, poll interval and the progress and escape records are global, so the fixture
 * resets them around its tests, while the emboss tests, which have no fixture, handle what they
 * need by hand. Comparisons with reference planes are exact, with no tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "ImageFixtures.h"
#include "NeighbourhoodReference.h"
#include "imaging/ColorTables.h"
#include "imaging/ConvolutionPlan.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "imaging/PointOperations.h"
#include "support/Translator.h"

namespace {

// Puts the global settings into a known state before each test and back to their defaults after
// it. A test may therefore change the processor count or forbid wide vectors without undoing it,
// even when an ASSERT leaves it early, since TearDown still runs.
class Neighbourhood : public ::testing::Test {
protected:
  void SetUp() override {
    // The escape tests count on an abort right after the report that asked for it, hence the
    // interval of 0. The key queue is emptied too, because an Escape left over from an earlier
    // test could abort an operation here.
    kip::SetAbortPollInterval(0);
    DrainKeyMessages();
    g_progress.clear();
    // The idle value; the escape tests set a report number and then put this back.
    g_escapeAfter = -1;
  }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::nbh::SetWideVectorsAllowed(true);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
    DrainKeyMessages();
  }
};

struct Size {
  UINT width, height;
};
// Widths below and above a vector's lanes, single rows and columns, and
// sizes smaller than the largest masks.
const Size kSizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 3}, {17, 5}, {37, 23}, {70, 4}};

// Random values, and the edges of the range only.
const std::vector<std::vector<uint8_t>> kLevels = {{}, {0, 255}, {0, 1, 254, 255}};

// Runs one operation on 144 images: three processor settings, two depths, eight sizes and three
// sets of levels. Run must return a new image that the caller owns, since the result goes into a
// unique_ptr; Reference maps the source plane to the expected one. A failed ASSERT leaves only
// this helper, so the calling test goes on with its next case.
template <class Run, class Reference>
void CompareEverywhere(const char* name, Run run, Reference reference) {
  // Counted up before each use and not reset per processor count, so each image of one call has a
  // seed of its own, from 2 upwards.
  uint32_t seed = 1;
  for (unsigned processors : {1u, 4u, 0u}) {
    kip::SetParallelProcessorCount(processors);
    for (UINT bits : {8u, 24u})
      for (const Size& size : kSizes)
        for (const auto& levels : kLevels) {
          std::unique_ptr<CKIPImage> source = MakeRandomImage(size.width, size.height, bits, ++seed, levels);
          // Taken before the run: the reference works from it, and the last check uses it to show
          // that the operation left its source alone.
          const RefPlane before = PlaneOfImage(*source);
          std::unique_ptr<CKIPImage> result(run(source.get()));
          SCOPED_TRACE(testing::Message() << name << " " << bits << "-bit " << size.width << "x" << size.height
                                          << " levels " << levels.size() << " on " << processors);
          ASSERT_TRUE(result);
          EXPECT_EQ(result->GetBitsPerPixel(), bits);
          EXPECT_EQ(result->GetWidth(), size.width);
          EXPECT_EQ(result->GetXResolution(), 300u);
          ASSERT_EQ(PlaneOfImage(*result), reference(before));
          // The row padding is what a blank copy holds.
          std::unique_ptr<CKIPImage> blank(source->Clone(false));
          // Bytes of a row that hold pixels; the rest up to the stride is padding. At 24 bits a
          // row 17 wide has 51 such bytes, and the comparison starts at byte 51.
          const UINT elements = size.width * (bits == 24 ? 3 : 1);
          for (UINT y = 0; y < size.height; ++y)
            ASSERT_EQ(0, memcmp(result->GetMemoryRow(y) + elements, blank->GetMemoryRow(y) + elements,
                                result->GetStride() - elements));
          EXPECT_EQ(result->IsGrayPalette(), bits == 8);
          EXPECT_EQ(PlaneOfImage(*source), before);
        }
  }
}

// Each kernel goes through both ConvolveImage and SharpenImage. The third argument of RefConvolve
// picks the form: false for the plain response, true for the sharpened pixel. The shapes include
// an even size, 4 x 4, a single column, 1 x 5, and oblong ones, where swapped rows and columns
// would show.
TEST_F(Neighbourhood, ConvolutionsEqualTheirFormulaForEveryKernel) {
  struct KernelCase {
    const char* name;
    std::function<bool(CKIPConvolutionKernel&)> build;
  };
  const KernelCase kernels[] = {
      {"identity", [](CKIPConvolutionKernel& k) { return k.MakeIdentity(3, 3); }},
      {"smooth 3 50", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(3, 3, 50); }},
      {"smooth 7x3 20", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(7, 3, 20); }},
      {"spatial 3 40", [](CKIPConvolutionKernel& k) { return k.MakeSharpenSpacial(3, 3, 40); }},
      {"spatial 5 100", [](CKIPConvolutionKernel& k) { return k.MakeSharpenSpacial(5, 5, 100); }},
      {"gaussian 4", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(4, 4); }},
      {"gaussian 15", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(15, 15); }},
      {"gaussian 7", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(7, 7); }},
      {"smooth 15 35", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(15, 15, 35); }},
      {"sharpen 5 8", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(5, 5, 8); }},
      {"sharpen 1x5 3", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(1, 5, 3); }},
      // Tall enough to read the pixels without the block buffers.
      {"smooth 3x601 30", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(3, 601, 30); }},
  };
  for (const KernelCase& kc : kernels) {
    CKIPConvolutionKernel kernel;
    ASSERT_TRUE(kc.build(kernel));
    // The lambdas hold the kernel by reference, which works because the comparison is over before
    // the loop makes the next kernel.
    CompareEverywhere(
        kc.name, [&](const CKIPImage* s) { return ConvolveImage(s, &kernel, nullptr); },
        [&](const RefPlane& p) { return RefConvolve(p, kernel, false, false, 255); });
    CompareEverywhere(
        kc.name, [&](const CKIPImage* s) { return SharpenImage(s, &kernel, nullptr); },
        [&](const RefPlane& p) { return RefConvolve(p, kernel, true, false, 255); });
  }
}

struct KernelCase {
  const char* name;
  std::function<bool(CKIPConvolutionKernel&)> build;
};

// Cells column[r] x row[c] as doubles round them, factor 1 / sum.
bool MakeOuterProduct(CKIPConvolutionKernel& k, const std::vector<double>& column, const std::vector<double>& row) {
  // The row gives the width and the column the height. False means that the kernel could not be
  // allocated, and the tests assert on it.
  if (!k.Allocate(static_cast<UINT>(row.size()), static_cast<UINT>(column.size()))) return false;
  for (UINT r = 0; r < column.size(); ++r)
    for (UINT c = 0; c < row.size(); ++c) k.SetCoefficient(c, r, column[r] * row[c]);
  // Read once the last cell is in, and the sum must not be 0. In the skewed case the column adds
  // up to 1.0 and the row to 0.9, so the factor is about 1.11.
  k.SetFactor(1.0 / k.Sum());
  return true;
}

// Kernels that are products of a column and a row, some up to a few cells,
// most with cells that no double holds exactly.
const KernelCase kSplitKernels[] = {
    {"smooth 5 100", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(5, 5, 100); }},
    {"smooth 7 50", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(7, 7, 50); }},
    {"smooth 15 35", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(15, 15, 35); }},
    {"smooth 15x7 20", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(15, 7, 20); }},
    {"gaussian 5", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(5, 5); }},
    {"gaussian 6", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(6, 6); }},
    {"gaussian 7", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(7, 7); }},
    {"gaussian 15", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(15, 15); }},
    {"tenths 7",
     [](CKIPConvolutionKernel& k) {
       if (!k.Allocate(7, 7)) return false;
       k.Fill(0.1);
       // 49 cells of 0.1 add up to 4.9, so this factor brings the weights to a total of 1.
       k.SetFactor(1 / 4.9);
       return true;
     }},
    {"outer symmetric",
     [](CKIPConvolutionKernel& k) {
       return MakeOuterProduct(k, {0.3, 0.7, 1.1, 0.7, 0.3}, {0.2, 0.5, 0.9, 1.3, 0.9, 0.5, 0.2});
     }},
    {"outer skewed",
     [](CKIPConvolutionKernel& k) {
       return MakeOuterProduct(k, {0.1, -0.4, 0.2, 0.8, 0.3}, {0.35, 0.05, 0.6, -0.25, 0.15});
     }},
    {"smooth 7x3 with two odd cells",
     [](CKIPConvolutionKernel& k) {
       if (!k.MakeSmooth(7, 3, 20)) return false;
       // Overwrites two opposite corners, so the kernel is a product except for these cells. The
       // split test still expects IsSeparable to hold for it.
       k.SetCoefficient(0, 0, 0.9);
       k.SetCoefficient(6, 2, -0.3);
       return true;
     }},
};

// Each run's result equals the reference on every boundary image and
// processor count.
template <class Run, class Reference>
void CompareOnBoundaries(const char* name, Run run, Reference reference) {
  // The expected plane is computed once per image and reused for the three processor settings, so
  // all of them have to meet the same values. The source is reused as well: a run that changed it
  // would spoil the next one.
  for (UINT bits : {8u, 24u})
    for (const ImagePtr& source : MakeBoundaryImages(bits, 7)) {
      const RefPlane expected = reference(PlaneOfImage(*source));
      for (unsigned processors : {1u, 4u, 0u}) {
        kip::SetParallelProcessorCount(processors);
        std::unique_ptr<CKIPImage> result(run(source.get()));
        SCOPED_TRACE(testing::Message() << name << " " << bits << "-bit " << source->GetWidth() << "x"
                                        << source->GetHeight() << " on " << processors);
        ASSERT_TRUE(result);
        ASSERT_EQ(PlaneOfImage(*result), expected);
      }
    }
}

// Both forms of the single-precision passes, where the processor has the
// wide one.
TEST_F(Neighbourhood, SplitKernelsEqualTheirFormulaOnBoundaryImages) {
  // Both vector forms are held to the same reference, so they also have to agree with each other
  // exactly. TearDown allows wide vectors again.
  for (bool wide : {true, false}) {
    kip::nbh::SetWideVectorsAllowed(wide);
    SCOPED_TRACE(wide ? "wide vectors" : "128-bit vectors");
    for (const KernelCase& kc : kSplitKernels) {
      CKIPConvolutionKernel kernel;
      ASSERT_TRUE(kc.build(kernel));
      // A match with the formula alone would not show which path a kernel qualifies for. The plan
      // is therefore built here too and asked whether the kernel splits; otherwise a kernel summed
      // cell by cell could pass and leave the split passes untested.
      kip::nbh::ConvolutionPlan plan;
      ASSERT_TRUE(plan.Make(&kernel, 255.0));
      EXPECT_TRUE(plan.IsSeparable()) << kc.name;
      CompareOnBoundaries(
          kc.name, [&](const CKIPImage* s) { return ConvolveImage(s, &kernel, nullptr); },
          [&](const RefPlane& p) { return RefConvolve(p, kernel, false, false, 255); });
      CompareOnBoundaries(
          kc.name, [&](const CKIPImage* s) { return SharpenImage(s, &kernel, nullptr); },
          [&](const RefPlane& p) { return RefConvolve(p, kernel, true, false, 255); });
    }
    // The unsharp mask takes its sizes directly and has no kernel to ask a plan about, so only the
    // values are compared. A negative amount is valid input.
    for (int size : {5, 7, 15})
      for (double amount : {0.7, -1.5})
        CompareOnBoundaries(
            "unsharp", [&](const CKIPImage* s) { return UnsharpMask(s, amount, size, size, nullptr); },
            [&](const RefPlane& p) { return RefUnsharp(p, amount, size, size, false, 255); });
  }
}

// Kernels whose cells repeat under mirror images of their rows and columns
// but are no product of a column and a row.
const KernelCase kGroupedKernels[] = {
    {"sharpen 5 8", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(5, 5, 8); }},
    {"sharpen 7 3", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(7, 7, 3); }},
    {"sharpen 15 3", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(15, 15, 3); }},
    {"spatial 7 50", [](CKIPConvolutionKernel& k) { return k.MakeSharpenSpacial(7, 7, 50); }},
    {"spatial 15 100", [](CKIPConvolutionKernel& k) { return k.MakeSharpenSpacial(15, 15, 100); }},
    // About the anchor, which keeps a cell of its own.
    {"reciprocal 7x5",
     [](CKIPConvolutionKernel& k) {
       if (!k.Allocate(7, 5)) return false;
       // A cell depends only on its distances from the centre (3, 2), so mirrored cells are equal:
       // all four corners are 1 / (1 + 9 + 2) = 1/12. It is no product: the centre is 1, its left
       // neighbour 1/2 and its neighbour in the next row 2/3, which would need 1/3 diagonally, but
       // that cell is 1/2.5 = 0.4.
       for (int r = 0; r < 5; ++r)
         for (int c = 0; c < 7; ++c) k.SetCoefficient(c, r, 1.0 / (1.0 + (c - 3) * (c - 3) + 0.5 * (r - 2) * (r - 2)));
       k.SetFactor(1.0 / k.Sum());
       return true;
     }},
};

// Both forms of the grouped sums, where the processor has the wide one.
TEST_F(Neighbourhood, GroupedKernelsEqualTheirFormula) {
  for (bool wide : {true, false}) {
    kip::nbh::SetWideVectorsAllowed(wide);
    SCOPED_TRACE(wide ? "wide vectors" : "128-bit vectors");
    for (const KernelCase& kc : kGroupedKernels) {
      CKIPConvolutionKernel kernel;
      ASSERT_TRUE(kc.build(kernel));
      kip::nbh::ConvolutionPlan plan;
      ASSERT_TRUE(plan.Make(&kernel, 255.0));
      // The comparisons below prove the values, these two checks the path, as IsSeparable does for
      // the split kernels.
      EXPECT_TRUE(plan.IsGrouped()) << kc.name;
      EXPECT_TRUE(plan.IsGroupedInFixedPoint()) << kc.name;
      // Named because each pair of run and reference serves both helpers, first on the boundary
      // images and then on the random ones.
      auto convolve = [&](const CKIPImage* s) { return ConvolveImage(s, &kernel, nullptr); };
      auto sharpen = [&](const CKIPImage* s) { return SharpenImage(s, &kernel, nullptr); };
      auto convolved = [&](const RefPlane& p) { return RefConvolve(p, kernel, false, false, 255); };
      auto sharpened = [&](const RefPlane& p) { return RefConvolve(p, kernel, true, false, 255); };
      CompareOnBoundaries(kc.name, convolve, convolved);
      CompareOnBoundaries(kc.name, sharpen, sharpened);
      CompareEverywhere(kc.name, convolve, convolved);
      CompareEverywhere(kc.name, sharpen, sharpened);
    }
  }
}

// The 5 x 3 mask is oblong, so a swap of width and height would show. An amount of 0 and a
// negative one are ordinary input here; only sizes and non-finite amounts are refused further
// down.
TEST_F(Neighbourhood, UnsharpMaskAndFivePointMedianEqualTheirFormula) {
  for (double amount : {0.0, 0.7, 3.0, -1.5})
    CompareEverywhere(
        "unsharp", [&](const CKIPImage* s) { return UnsharpMask(s, amount, 5, 3, nullptr); },
        [&](const RefPlane& p) { return RefUnsharp(p, amount, 5, 3, false, 255); });
  CompareEverywhere(
      "fast", [](const CKIPImage* s) { return RemoveNoiseFast(s, nullptr); },
      [](const RefPlane& p) { return RefFiveMedian(p); });
}

// The references get only the rows and columns of the mask, so the coefficients that MakeIdentity
// sets must not influence the result. The large masks reach far over the edges of small images: on
// a 3 x 3 image at least 216 of the 225 positions of a 15 x 15 mask lie outside.
TEST_F(Neighbourhood, MediansAndDespeckleEqualTheSortedMask) {
  const Size masks[] = {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {15, 15}, {5, 3}, {1, 7}};
  for (const Size& m : masks) {
    CKIPConvolutionKernel mask;
    ASSERT_TRUE(mask.MakeIdentity(m.width, m.height));
    // The references take rows first, while Size and MakeIdentity take the width first. The 5 x 3
    // and 1 x 7 masks would expose a mix-up.
    const int rows = static_cast<int>(m.height), columns = static_cast<int>(m.width);
    CompareEverywhere(
        "median", [&](const CKIPImage* s) { return RemoveNoiseMedian(s, &mask, nullptr); },
        [&](const RefPlane& p) { return RefMedian(p, rows, columns); });
    CompareEverywhere(
        "despeckle", [&](const CKIPImage* s) { return DespeckleImage(s, &mask, nullptr); },
        [&](const RefPlane& p) { return RefDespeckle(p, rows, columns); });
  }
}

// The single-pixel functions must give what the whole-image operations write, for each channel of
// each pixel, edges included. One bucket serves all the calls, so what one call leaves in it must
// not reach the next.
TEST_F(Neighbourhood, PixelFunctionsAgreeWithTheOperations) {
  std::unique_ptr<CKIPImage> source = MakeRandomImage(11, 7, 24, 5);
  CKIPConvolutionKernel mask;
  ASSERT_TRUE(mask.MakeIdentity(5, 5));
  CKIPConvolutionKernel sharpen;
  ASSERT_TRUE(sharpen.MakeSharpenSpacial(3, 3, 30));
  std::unique_ptr<CKIPImage> median(RemoveNoiseMedian(source.get(), &mask, nullptr));
  std::unique_ptr<CKIPImage> despeckled(DespeckleImage(source.get(), &mask, nullptr));
  std::unique_ptr<CKIPImage> convolved(ConvolveImage(source.get(), &sharpen, nullptr));
  RankBucket bucket;
  const BYTE* bits = source->GetBits();
  const int stride = static_cast<int>(source->GetStride());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        // Byte offset in memory order: y counts rows of the buffer, with the stride between them,
        // and x counts pixels of three bytes. For x = 2 and ch = 1 that is byte 7 of the row.
        const size_t at = static_cast<size_t>(y) * stride + x * 3 + ch;
        EXPECT_EQ(MedianPixel(&bucket, &mask, bits, x, y, 11, 7, stride, 3, ch), median->GetBits()[at]);
        EXPECT_EQ(DespecklePixel(&bucket, &mask, bits, x, y, 11, 7, stride, 3, ch), despeckled->GetBits()[at]);
        // The raw response, which may lie outside 0 to 255. Clamping and then cutting the fraction
        // gives the stored byte: 99.9 becomes 99, -3.2 becomes 0 and 300.5 becomes 255. Rounding
        // to the nearest value would not match.
        const double response = ConvolvePixelChannel(&sharpen, bits, x, y, 11, 7, stride, 3, ch);
        EXPECT_EQ(static_cast<int>(std::max(0.0, std::min(255.0, response))), convolved->GetBits()[at]);
      }
  // Without a bucket or a kernel the pixel functions answer 0, which a caller can't tell from a
  // real result of 0.
  EXPECT_EQ(MedianPixel(nullptr, &mask, bits, 0, 0, 11, 7, stride, 3, 0), 0);
  EXPECT_EQ(ConvolvePixel(nullptr, bits, 0, 0, 11, 7, stride), 0.0);
}

// The values 1 to 9 go in unsorted. IsWithinCentralPart has to rank a value without sorting as a
// side effect, which IsSorted shows afterwards. Once sorted, the bucket must give the same
// answers, and Median takes the middle value, rank 4 counted from 0, which is 5.
TEST_F(Neighbourhood, RankTestCountsWithoutSorting) {
  RankBucket bucket;
  for (int v : {9, 1, 8, 2, 7, 3, 6, 4, 5}) bucket.Add(v);
  // n = 9, h = 2: ranks 2 to 6 hold 3 .. 7.
  EXPECT_FALSE(bucket.IsWithinCentralPart(2, 0.5));
  EXPECT_TRUE(bucket.IsWithinCentralPart(3, 0.5));
  EXPECT_TRUE(bucket.IsWithinCentralPart(7, 0.5));
  EXPECT_FALSE(bucket.IsWithinCentralPart(8, 0.5));
  EXPECT_FALSE(bucket.IsSorted());
  bucket.Sort();
  EXPECT_TRUE(bucket.IsWithinCentralPart(7, 0.5));
  EXPECT_FALSE(bucket.IsWithinCentralPart(8, 0.5));
  EXPECT_EQ(bucket.Median(), 5);
  // An empty bucket has no central part, so even 0 is outside it, and its median of 0 stands for
  // no values at all.
  bucket.Clear();
  EXPECT_FALSE(bucket.IsWithinCentralPart(0, 0.5));
  EXPECT_EQ(bucket.Median(), 0);
  RankBuckets buckets;
  ASSERT_TRUE(MakeRankBuckets(&buckets, 4, 25));
  EXPECT_EQ(buckets.buckets.size(), 4u);
  FreeRankBuckets(&buckets);
  EXPECT_TRUE(buckets.buckets.empty());
}

TEST_F(Neighbourhood, StatedEdgeCases) {
  // A single bright pixel on a flat background goes; a flat image stays.
  std::unique_ptr<CKIPImage> flat = MakeRandomImage(9, 9, 8, 1, {40});
  // The middle pixel of the 9 x 9 image. The 3 x 3 window around it sorts to eight times 40 and
  // one 250, so 250 lies outside the central part and gives way to the median, 40. The other
  // pixels are 40 already.
  flat->GetMemoryRow(4)[4] = 250;
  CKIPConvolutionKernel mask3;
  ASSERT_TRUE(mask3.MakeIdentity(3, 3));
  std::unique_ptr<CKIPImage> despeckled(DespeckleImage(flat.get(), &mask3, nullptr));
  EXPECT_EQ(PlaneOfImage(*despeckled), PlaneOfImage(*MakeRandomImage(9, 9, 8, 1, {40})));

  // Sharpen kernels sum to 0 up to rounding: a flat level v gives v or v - 1.
  CKIPConvolutionKernel sharpen;
  // A response of, say, -1e-13 added to 100 lands just under 100 and is cut to 99, which is why
  // two values are accepted.
  ASSERT_TRUE(sharpen.MakeSharpen(5, 5, 8));
  std::unique_ptr<CKIPImage> level = MakeRandomImage(12, 6, 24, 1, {100});
  std::unique_ptr<CKIPImage> sharpened(SharpenImage(level.get(), &sharpen, nullptr));
  for (uint32_t v : PlaneOfImage(*sharpened).values) EXPECT_TRUE(v == 100 || v == 99) << v;

  // A null kernel responds 0 to the sharpen: a copy.
  std::unique_ptr<CKIPImage> noise = MakeRandomImage(10, 4, 8, 3);
  // The sharpen adds the response to the pixel, so without a kernel nothing is added.
  // ConvolveImage, where the response itself is the result, refuses a null kernel instead.
  std::unique_ptr<CKIPImage> same(SharpenImage(noise.get(), nullptr, nullptr));
  EXPECT_EQ(PlaneOfImage(*same), PlaneOfImage(*noise));
  // A fresh kernel convolves to a copy, which keeps the grey palette.
  CKIPConvolutionKernel fresh;
  std::unique_ptr<CKIPImage> copy(ConvolveImage(noise.get(), &fresh, nullptr));
  EXPECT_EQ(PlaneOfImage(*copy), PlaneOfImage(*noise));
  EXPECT_TRUE(copy->IsGrayPalette());
  EXPECT_EQ(copy->GetName(), "random");
  // A blank copy carries what Clone carries.
  noise->SetSourceFormat(3);
  noise->SetDrawFlipped(true);
  noise->SetExtraWords(5, 6);
  CKIPConvolutionKernel mask;
  mask.MakeIdentity(5, 5);
  ImagePtr results[] = {ImagePtr(ConvolveImage(noise.get(), &fresh, nullptr)),
                        ImagePtr(RemoveNoiseMedian(noise.get(), &mask, nullptr))};
  for (const ImagePtr& result : results) {
    EXPECT_EQ(result->GetSourceFormat(), 3u);
    EXPECT_TRUE(result->GetDrawFlipped());
    EXPECT_EQ(result->GetExtraWord2(), 6u);
    EXPECT_EQ(result->GetYResolution(), 200u);
  }
}

// A refusal is a null result. SharpenImage is not in the list of operations because it accepts a
// null kernel; it is tried by itself with a coloured palette.
TEST_F(Neighbourhood, RefusesWhatItCannotWorkOn) {
  std::unique_ptr<CKIPImage> grey = MakeRandomImage(8, 8, 8, 1);
  ImagePtr colourPalette = MakePatternImage(8, 8, 8);
  ImagePtr oneBit = MakePatternImage(8, 8, 1);
  CKIPConvolutionKernel kernel;
  CKIPConvolutionKernel empty;
  // A cleared kernel is refused, unlike a newly constructed one, which convolves to a copy.
  empty.Clear();
  using Op = std::function<CKIPImage*(const CKIPImage*, const CKIPConvolutionKernel*)>;
  const Op ops[] = {
      [](const CKIPImage* s, const CKIPConvolutionKernel* k) { return ConvolveImage(s, k, nullptr); },
      [](const CKIPImage* s, const CKIPConvolutionKernel* k) { return RemoveNoiseMedian(s, k, nullptr); },
      [](const CKIPImage* s, const CKIPConvolutionKernel* k) { return DespeckleImage(s, k, nullptr); },
  };
  for (const Op& op : ops) {
    EXPECT_EQ(op(nullptr, &kernel), nullptr);
    EXPECT_EQ(op(colourPalette.get(), &kernel), nullptr);
    EXPECT_EQ(op(oneBit.get(), &kernel), nullptr);
    // The marker code 0x7777 tells a refusal that reports something from one that leaves the error
    // alone: any other code afterwards means that the operation wrote its own.
    SetLastErrorText(0x7777, "unchanged");
    EXPECT_EQ(op(grey.get(), nullptr), nullptr);
    EXPECT_NE(GetLastErrorCode(), 0x7777u);
    SetLastErrorText(0x7777, "unchanged");
    EXPECT_EQ(op(grey.get(), &empty), nullptr);
    EXPECT_NE(GetLastErrorCode(), 0x7777u);
  }
  EXPECT_EQ(SharpenImage(colourPalette.get(), &kernel, nullptr), nullptr);
  EXPECT_EQ(RemoveNoiseFast(oneBit.get(), nullptr), nullptr);
  EXPECT_EQ(UnsharpMask(nullptr, 1.0, 3, 3, nullptr), nullptr);
  // One bad argument at a time, so each has to be caught by itself and not through another one.
  for (auto [amount, w, h] : {std::tuple{1.0, 0, 3}, std::tuple{1.0, 3, -1}, std::tuple{double(NAN), 3, 3},
                              std::tuple{double(INFINITY), 3, 3}}) {
    SetLastErrorText(0x7777, "unchanged");
    EXPECT_EQ(UnsharpMask(grey.get(), amount, w, h, nullptr), nullptr);
    EXPECT_NE(GetLastErrorCode(), 0x7777u);
  }
  // A mask whose per-column lists would pass 2 GB on this width.
  CKIPConvolutionKernel huge;
  // 0x2000001 rows times 64 columns is 0x80000040, 64 past the 2 GB mark of 0x80000000 and
  // negative in a signed 32-bit product. Unlike the refusals above, this one must leave the error
  // code at exactly 0.
  ASSERT_TRUE(huge.Allocate(1, 0x2000001));
  std::unique_ptr<CKIPImage> wide = MakeRandomImage(64, 2, 8, 1);
  SetLastErrorText(0x7777, "unchanged");
  EXPECT_EQ(RemoveNoiseMedian(wide.get(), &huge, nullptr), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0u);
}

// Progress is the row number divided by the height: for 6 rows it runs from 0 to 5/6 and does not
// reach 1. The lists are compared for exact equality, so adding up sixths instead of dividing
// could fail in the last bit.
TEST_F(Neighbourhood, ProgressPerRowAndEscapeGivesNull) {
  std::unique_ptr<CKIPImage> source = MakeRandomImage(40, 6, 24, 2);
  CKIPConvolutionKernel kernel;
  ASSERT_TRUE(kernel.MakeSmooth(5, 5, 50));
  CKIPConvolutionKernel mask;
  ASSERT_TRUE(mask.MakeIdentity(5, 5));
  const std::vector<double> perRow = {0, 1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0};
  using Op = std::function<CKIPImage*(ImageProgressCallback)>;
  struct Case {
    const char* name;
    Op run;
    std::vector<double> reports;
  };
  // The unsharp mask goes over the rows twice and starts again at 0, which makes 12 reports.
  std::vector<double> twice = perRow;
  twice.insert(twice.end(), perRow.begin(), perRow.end());
  // The five-point filter reports rows 1 to 4 only, since the first and last row lack a neighbour
  // above or below.
  const Case cases[] = {
      {"convolve", [&](ImageProgressCallback p) { return ConvolveImage(source.get(), &kernel, p); }, perRow},
      {"sharpen", [&](ImageProgressCallback p) { return SharpenImage(source.get(), &kernel, p); }, perRow},
      {"unsharp", [&](ImageProgressCallback p) { return UnsharpMask(source.get(), 1.0, 3, 3, p); }, twice},
      {"unsharp 7", [&](ImageProgressCallback p) { return UnsharpMask(source.get(), 1.0, 7, 7, p); }, twice},
      {"fast",
       [&](ImageProgressCallback p) { return RemoveNoiseFast(source.get(), p); },
       {1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0}},
      {"median", [&](ImageProgressCallback p) { return RemoveNoiseMedian(source.get(), &mask, p); }, perRow},
      {"despeckle", [&](ImageProgressCallback p) { return DespeckleImage(source.get(), &mask, p); }, perRow},
  };
  const RefPlane before = PlaneOfImage(*source);
  for (const Case& c : cases) {
    g_progress.clear();
    std::unique_ptr<CKIPImage> done(c.run(RecordProgress));
    ASSERT_TRUE(done) << c.name;
    EXPECT_EQ(g_progress, c.reports) << c.name;
    // Escape in the first run, and for the unsharp mask in the second.
    for (int k : {0, 2, static_cast<int>(c.reports.size()) - 2}) {
      // Done before each run, as an Escape still in the queue would end it too early. With 12
      // unsharp reports the last k is 10, which falls in the second pass; with six reports it is
      // 4.
      DrainKeyMessages();
      g_progress.clear();
      g_escapeAfter = k;
      std::unique_ptr<CKIPImage> aborted(c.run(RecordProgressAndEscape));
      EXPECT_EQ(aborted, nullptr) << c.name << " escape after report " << k;
      // Reports 0 to k and none after them: the operation has to look for the key after a report
      // and stop before the next.
      EXPECT_EQ(g_progress.size(), static_cast<size_t>(k + 1)) << c.name;
      g_escapeAfter = -1;
    }
    EXPECT_EQ(PlaneOfImage(*source), before);
  }
  // With two rows there is none that has both neighbours, so the filter gives a copy and reports
  // nothing.
  std::unique_ptr<CKIPImage> low = MakeRandomImage(9, 2, 8, 3);
  g_progress.clear();
  std::unique_ptr<CKIPImage> unchanged(RemoveNoiseFast(low.get(), RecordProgress));
  EXPECT_EQ(PlaneOfImage(*unchanged), PlaneOfImage(*low));
  EXPECT_TRUE(g_progress.empty());
}

}  // namespace

namespace {

// The longer side is brought down to the limit and the other follows: 1000 x 500 becomes 100 x 50.
// A reduced 8-bit image comes back with 24 bits, while one that fits is copied in its own depth.
TEST(NeighbourhoodThumbnail, ScalesDownToFitAndCopiesWhatFits) {
  std::unique_ptr<CKIPImage> flat = MakeRandomImage(1000, 500, 8, 1, {90});
  std::unique_ptr<CKIPImage> thumb(MakeThumbnailImage(flat.get(), 100));
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->GetWidth(), 100u);
  EXPECT_EQ(thumb->GetHeight(), 50u);
  EXPECT_EQ(thumb->GetBitsPerPixel(), 24u);
  EXPECT_EQ(thumb->GetName(), "random");
  // Steps of 7 and 9 keep the check short but still land on the last row, 49, and the last column,
  // 99. Level 90 is 0x5A in all three channels.
  for (UINT y = 0; y < 50; y += 7)
    for (UINT x = 0; x < 100; x += 9) {
      UINT colour = 0;
      ASSERT_TRUE(thumb->GetPixel(x, y, &colour));
      EXPECT_EQ(colour, 0x005A5A5Au) << x << "," << y;
    }
  ImagePtr small = MakePatternImage(80, 60, 8);
  // 80 x 60 fits into 100. A limit of 0 gives a copy as well, not an empty image.
  for (UINT size : {100u, 0u}) {
    std::unique_ptr<CKIPImage> copy(MakeThumbnailImage(small.get(), size));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetBitsPerPixel(), 8u);
    EXPECT_EQ(PicturePixels(*copy), PicturePixels(*small));
  }
  // A line far thinner than the scale still gets one pixel.
  std::unique_ptr<CKIPImage> line = MakeRandomImage(1000, 1, 24, 2);
  // At a scale of 1/10 the single row would shrink to a height of 0.1, so the height has to be
  // held at 1.
  std::unique_ptr<CKIPImage> thin(MakeThumbnailImage(line.get(), 100));
  ASSERT_TRUE(thin);
  EXPECT_EQ(thin->GetHeight(), 1u);
  EXPECT_EQ(MakeThumbnailImage(nullptr, 100), nullptr);
}

}  // namespace

namespace {

// The angles include a negative azimuth, turns of 360 and beyond, light from straight above and
// from below the horizon, and a depth of 0. Operation and reference get the same raw numbers, so
// both must wrap the turns alike. The third source has a single row and thus no neighbours above
// or below.
TEST(NeighbourhoodEmboss, ShadesTheGreyVersionAsItsFormulaSays) {
  kip::SetAbortPollInterval(0);
  struct Angles {
    double azimuth, elevation, depth;
  };
  const Angles angles[] = {{135, 45, 0.85}, {-45, 30, 0.2}, {720, 90, 0}, {400.5, -10, 1.5}, {360, 60, 1}};
  std::vector<ImagePtr> sources;
  sources.push_back(MakeRandomImage(23, 9, 8, 1));
  sources.push_back(MakeRandomImage(17, 6, 8, 2, {0, 255}));
  sources.push_back(MakeRandomImage(5, 1, 8, 3));
  for (const ImagePtr& source : sources)
    for (const Angles& a : angles) {
      std::unique_ptr<CKIPImage> result(Emboss(source.get(), a.azimuth, a.elevation, a.depth, nullptr));
      ASSERT_TRUE(result);
      EXPECT_EQ(PlaneOfImage(*result), RefEmboss(PlaneOfImage(*source), a.azimuth, a.elevation, a.depth))
          << a.azimuth << " " << a.elevation << " " << a.depth;
    }
  // Other kinds go through their grey version and give a grey image.
  for (UINT bits : {1u, 8u, 24u}) {
    ImagePtr source = MakePatternImage(13, 7, bits);
    // The reference starts from the public grey conversion, so Emboss has to reach the same grey
    // values on its own way.
    std::unique_ptr<CKIPImage> grey(ConvertToGray8(source.get(), nullptr));
    std::unique_ptr<CKIPImage> result(Emboss(source.get(), 135, 45, 0.85, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(result->IsGrayPalette());
    EXPECT_EQ(PlaneOfImage(*result), RefEmboss(PlaneOfImage(*grey), 135, 45, 0.85));
  }
  // A non-finite azimuth counts as 0.
  std::unique_ptr<CKIPImage> atZero(Emboss(sources[0].get(), 0, 45, 0.5, nullptr));
  for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    std::unique_ptr<CKIPImage> result(Emboss(sources[0].get(), bad, 45, 0.5, nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(PlaneOfImage(*result), PlaneOfImage(*atZero));
  }
  EXPECT_EQ(Emboss(nullptr, 135, 45, 0.85, nullptr), nullptr);
  kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
}

// The flat shade is 181 for a grey of 77 and also for the 200 of the second image: without a slope
// the grey level has no effect here.
TEST(NeighbourhoodEmboss, ViewerLightOnFlatAndEdgedImages) {
  std::unique_ptr<CKIPImage> flat = MakeRandomImage(8, 8, 8, 1, {77});
  std::unique_ptr<CKIPImage> lit(Emboss(flat.get(), 135, 45, 0.85, nullptr));
  for (uint32_t v : PlaneOfImage(*lit).values) EXPECT_EQ(v, 181u);
  // Darker on the right of a vertical edge: Nx > 0, shaded below the flat level.
  std::unique_ptr<CKIPImage> edge = MakeRandomImage(8, 8, 8, 1, {200});
  // Columns 0 to 3 stay at 200 and columns 4 to 7 become 50. Column 4 touches the step and must be
  // darker than 181; column 0 is too far from it and keeps 181 exactly.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 4; x < 8; ++x) edge->GetMemoryRow(y)[x] = 50;
  std::unique_ptr<CKIPImage> shaded(Emboss(edge.get(), 135, 45, 0.85, nullptr));
  EXPECT_LT(shaded->GetMemoryRow(3)[4], 181);
  EXPECT_EQ(shaded->GetMemoryRow(3)[0], 181);
}

// Without the fixture the test has to set the poll interval, empty the key queue and put the
// escape count back by itself, so that later tests are not aborted.
TEST(NeighbourhoodEmboss, ProgressPerRowAndEscape) {
  kip::SetAbortPollInterval(0);
  DrainKeyMessages();
  std::unique_ptr<CKIPImage> source = MakeRandomImage(10, 4, 24, 5);
  g_progress.clear();
  std::unique_ptr<CKIPImage> done(Emboss(source.get(), 135, 45, 0.85, RecordProgress));
  // The source has 24 bits and goes through its grey version, yet there is just one report for
  // each of the 4 rows: the conversion must not add reports of its own.
  EXPECT_EQ(g_progress, (std::vector<double>{0, 0.25, 0.5, 0.75}));
  g_progress.clear();
  g_escapeAfter = 1;
  std::unique_ptr<CKIPImage> aborted(Emboss(source.get(), 135, 45, 0.85, RecordProgressAndEscape));
  EXPECT_EQ(aborted, nullptr);
  EXPECT_EQ(g_progress.size(), 2u);
  g_escapeAfter = -1;
  DrainKeyMessages();
  kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
}

}  // namespace
