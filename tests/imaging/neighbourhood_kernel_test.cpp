/*
 * Checks the sizes, cells and factors of the convolution kernels against written-out numbers,
 * without any image. Each Make call replaces the size, the cells and the factor together, so the
 * tests reuse one kernel object for several shapes. The last test covers sizes that are refused
 * and the state a kernel is left in afterwards.
 */
#include <gtest/gtest.h>

#include "imaging/ConvolutionKernel.h"
#include "support/Translator.h"

namespace {

// The cells are listed row by row, while GetCoefficient takes the column first. The default
// tolerance is half a unit in the fourth decimal, as the expected numbers are rounded to four
// places.
void ExpectCells(const CKIPConvolutionKernel& k, const std::vector<double>& cells, double tolerance = 5e-5) {
  ASSERT_EQ(k.GetRows() * k.GetColumns(), cells.size());
  for (UINT r = 0; r < k.GetRows(); ++r)
    for (UINT c = 0; c < k.GetColumns(); ++c)
      EXPECT_NEAR(k.GetCoefficient(c, r), cells[r * k.GetColumns() + c], tolerance) << "cell " << c << "," << r;
}

TEST(NeighbourhoodKernel, NewKernelIsTheThreeByThreeIdentity) {
  CKIPConvolutionKernel k;
  EXPECT_EQ(k.GetRows(), 3u);
  EXPECT_EQ(k.GetColumns(), 3u);
  EXPECT_EQ(k.GetAnchorRow(), 1u);
  EXPECT_EQ(k.GetFactor(), 1.0);
  ExpectCells(k, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0);
  k.Clear();
  EXPECT_FALSE(k.HasCoefficients());
  EXPECT_EQ(k.Sum(), 0.0);
}

TEST(NeighbourhoodKernel, AllocateMakesSizesOddAndAnchorsTheMiddle) {
  CKIPConvolutionKernel k;
  // Columns come first: 0 becomes 1 and 2 becomes 3. All cells and the factor start at 0, so a
  // caller has to set both before the kernel is of use.
  ASSERT_TRUE(k.Allocate(0, 2));
  EXPECT_EQ(k.GetColumns(), 1u);
  EXPECT_EQ(k.GetRows(), 3u);
  EXPECT_EQ(k.GetAnchorColumn(), 0u);
  EXPECT_EQ(k.GetAnchorRow(), 1u);
  EXPECT_EQ(k.Sum(), 0.0);
  EXPECT_EQ(k.GetFactor(), 0.0);
}

TEST(NeighbourhoodKernel, DistancesAreMeasuredFromHalfTheSizes) {
  CKIPConvolutionKernel k;
  ExpectCells(k, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0);
  // Distances run from the point (1.5, 1.5), not from the anchor cell. Cell (0, 0) is sqrt(4.5) =
  // 2.1213 away, and indexes 1 and 2 are both 0.5 away along their axis, so the table is not
  // symmetric about the middle.
  const double expected[3][3] = {{2.1213, 1.5811, 1.5811}, {1.5811, 0.7071, 0.7071}, {1.5811, 0.7071, 0.7071}};
  for (UINT r = 0; r < 3; ++r)
    for (UINT c = 0; c < 3; ++c) EXPECT_NEAR(k.CellDistance(c, r), expected[r][c], 5e-5);
}

TEST(NeighbourhoodKernel, TellingKernels) {
  CKIPConvolutionKernel k;
  ASSERT_TRUE(k.MakeSharpen(3, 3, 8));
  // The outer cells are -1 / distance, for example -1 / 2.1213 = -0.4714. The centre balances
  // them, so the sum is 0 and the factor stays 1.
  ExpectCells(k, {-0.4714, -0.6325, -0.6325, -0.6325, 7.2439, -1.4142, -0.6325, -1.4142, -1.4142});
  EXPECT_EQ(k.GetFactor(), 1.0);
  EXPECT_NEAR(k.Sum(), 0.0, 1e-12);

  ASSERT_TRUE(k.MakeSharpenSpacial(3, 3, 0));
  // At 0 percent the centre is twice 7.2439. That leaves a sum of 7.2439, and the factor is its
  // reciprocal, 0.13805.
  ExpectCells(k, {-0.4714, -0.6325, -0.6325, -0.6325, 14.4877, -1.4142, -0.6325, -1.4142, -1.4142}, 1e-4);
  EXPECT_NEAR(k.Sum(), 7.2439, 1e-4);
  EXPECT_NEAR(k.GetFactor(), 0.13805, 1e-5);

  ASSERT_TRUE(k.MakeSmooth(3, 3, 50));
  // Eight cells of 0.5 and the centre of 5.5 sum to 9.5, which the factor divides out again.
  ExpectCells(k, {0.5, 0.5, 0.5, 0.5, 5.5, 0.5, 0.5, 0.5, 0.5}, 0);
  EXPECT_DOUBLE_EQ(k.GetFactor(), 1 / 9.5);

  ASSERT_TRUE(k.MakeSmooth(3, 3, 0));
  EXPECT_EQ(k.GetCoefficient(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(k.GetFactor(), 0.1);
  ASSERT_TRUE(k.MakeSmooth(3, 3, 100));
  ExpectCells(k, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0);
  EXPECT_DOUBLE_EQ(k.GetFactor(), 1.0 / 9);

  ASSERT_TRUE(k.MakeGaussian(3, 3));
  const double f = k.GetFactor();
  // With the factor applied the nine cells sum to 1: 4 * 0.1070 + 4 * 0.1131 + 0.1196.
  EXPECT_NEAR(k.GetCoefficient(0, 0) * f, 0.1070, 5e-5);
  EXPECT_NEAR(k.GetCoefficient(1, 0) * f, 0.1131, 5e-5);
  EXPECT_NEAR(k.GetCoefficient(1, 1) * f, 0.1196, 5e-5);
}

TEST(NeighbourhoodKernel, EvenGaussianKeepsTheAddedRowAndColumnEmpty) {
  CKIPConvolutionKernel k;
  ASSERT_TRUE(k.MakeGaussian(4, 4));
  // Size 4 is raised to 5, but only the first four rows and columns are given weights.
  ASSERT_EQ(k.GetColumns(), 5u);
  ASSERT_EQ(k.GetRows(), 5u);
  for (UINT i = 0; i < 5; ++i) {
    EXPECT_EQ(k.GetCoefficient(4, i), 0.0);
    EXPECT_EQ(k.GetCoefficient(i, 4), 0.0);
    if (i < 4) {
      EXPECT_GT(k.GetCoefficient(i, 0), 0.0);
    }
  }
  // The peak sits at dx = dy = 0, i.e. cell (2, 2).
  EXPECT_GT(k.GetCoefficient(2, 2), k.GetCoefficient(1, 2));
  EXPECT_GT(k.GetCoefficient(2, 2), k.GetCoefficient(3, 2));
}

// From 100 percent on the spatial sharpen would sum to 0 or below; its
// factor then stays 1 instead of 0 (a black image) or a negative value.
TEST(NeighbourhoodKernel, SpatialSharpenAtFullStrengthKeepsAUsableFactor) {
  CKIPConvolutionKernel k;
  for (UINT percent : {100u, 150u, 200u}) {
    ASSERT_TRUE(k.MakeSharpenSpacial(3, 3, percent));
    EXPECT_EQ(k.GetFactor(), 1.0) << percent;
  }
  // Just below 100 percent the sum is still positive but less than 1, so its reciprocal is above
  // 1.
  ASSERT_TRUE(k.MakeSharpenSpacial(5, 5, 99));
  EXPECT_GT(k.GetFactor(), 1.0);
}

TEST(NeighbourhoodKernel, SizesFromFilesThatCannotBeHadAreRefusedWithAText) {
  CKIPConvolutionKernel k;
  struct Case {
    const char* name;
    bool (*build)(CKIPConvolutionKernel&);
  };
  // 20001 x 20001 is about 400 million cells, which a 32-bit count can hold, but at 8 bytes each
  // they take 3.2 GB.
  const Case cases[] = {
      {"product overflows 32 bits", [](CKIPConvolutionKernel& k) { return k.MakeSmooth(0x10001, 0x10001, 50); }},
      {"more than 2 GB", [](CKIPConvolutionKernel& k) { return k.MakeIdentity(20001, 20001); }},
      {"largest sizes", [](CKIPConvolutionKernel& k) { return k.MakeSharpen(0xFFFFFFFF, 0xFFFFFFFF, 1); }},
      {"negative Gaussian", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(-3, 3); }},
      {"zero Gaussian", [](CKIPConvolutionKernel& k) { return k.MakeGaussian(5, 0); }},
  };
  for (const Case& c : cases) {
    SetLastErrorText(0x7777, "unchanged");
    // Starting from a valid kernel shows that the failed build emptied it, and not the case
    // before.
    ASSERT_TRUE(k.MakeIdentity(3, 3));
    EXPECT_FALSE(c.build(k)) << c.name;
    EXPECT_FALSE(k.HasCoefficients()) << c.name;
    EXPECT_EQ(k.GetRows(), 0u) << c.name;
    EXPECT_NE(GetLastErrorCode(), 0x7777u) << c.name;
    EXPECT_NE(GetLastErrorText(), "unchanged") << c.name;
  }
}

}  // namespace
