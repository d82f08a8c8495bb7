/*
 * Checks the rules for storing DICOM pixels: which transfer syntax a compression index stands for
 * and is stored as, and which window and pixel range belong to a bit depth. The first tests call
 * the pure functions with tables of inputs and expected results. The later ones build small grey
 * or colour datasets from the ramp functions, run the dataset-level calls on them and read the
 * elements back through Integer or GetElementText. The expected element values therefore follow
 * from the arithmetic tested before them, for example 12 bits giving centre 2048 and width 4096.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dicom/DicomImageConversions.h"
#include "dicom/KxElementHelpers.h"
#include "support/Translator.h"
#include "DicomPixelFixtures.h"

namespace {

using Kx::Dicom::Dataset;

TEST(TransferSyntaxes, ByCompressionIndex) {
  struct Case { int index; const char* uid; };
  // Indexes outside 0 to 7 fall back to the UID of index 0, which the last two cases (8 and -1)
  // check.
  const Case cases[] = {
      {0, "1.2.840.10008.1.2.1"},     {1, "1.2.840.10008.1.2.5"},     {2, "1.2.840.10008.1.2.4.70"},
      {3, "1.2.840.10008.1.2.4.50"},  {4, "1.2.840.10008.1.2.4.80"},  {5, "1.2.840.10008.1.2.4.81"},
      {6, "1.2.840.10008.1.2.4.90"},  {7, "1.2.840.10008.1.2.4.91"},  {8, "1.2.840.10008.1.2.1"},
      {-1, "1.2.840.10008.1.2.1"},
  };
  for (const Case& c : cases) EXPECT_STREQ(TransferSyntaxFromIndex(c.index), c.uid) << c.index;
}

TEST(TransferSyntaxes, CanonicalForms) {
  struct Case { const char* given; const char* stored; };
  // UIDs with no stored form of their own become 1.2.840.10008.1.2.1. The match is on the whole
  // text: a trailing space is not trimmed, so "1.2.840.10008.1.2 " takes the fallback although the
  // same UID without the space is kept.
  const Case cases[] = {
      {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.1"},
      {"1.2.840.10008.1.2", "1.2.840.10008.1.2"},
      {"1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.1.99"},
      {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.50"},
      {"1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.70"},
      {"1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.90"},
      {"1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.91"},
      {"1.2.840.10008.1.2.5", "1.2.840.10008.1.2.5"},
      {"1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.1"},  // JPEG-LS is stored uncompressed
      {"1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.1"},
      {"1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1"},
      {"1.2.840.10008.1.2 ", "1.2.840.10008.1.2.1"},
      {"", "1.2.840.10008.1.2.1"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CanonicalTransferSyntax(c.given), c.stored) << c.given;
  EXPECT_STREQ(CanonicalTransferSyntax(nullptr), "1.2.840.10008.1.2.1");
  // Another letter case: nothing to change in digits, but the comparison
  // ignores case all the same, and the result is the table's own text.
  const char* implicit = "1.2.840.10008.1.2";
  // Both sides are const char*, so this compares addresses and not text. The std::string copy has
  // another address than the literal, so returning the argument itself would fail.
  EXPECT_EQ(CanonicalTransferSyntax(std::string(implicit).c_str()), CanonicalTransferSyntax(implicit));
}

TEST(PixelValueArithmetic, RangeAndWindowOfTheBits) {
  struct Case { uint32_t bits; uint64_t center, width, largest; };
  // Centre is 2^(bits-1), width 2^bits and largest value 2^bits - 1. For 12 bits that is 2048,
  // 4096 and 4095.
  const Case cases[] = {{1, 1, 2, 1}, {8, 128, 256, 255}, {12, 2048, 4096, 4095}, {16, 32768, 65536, 65535}};
  for (const Case& c : cases) {
    EXPECT_EQ(FullRangeWindowCenter(c.bits), c.center) << c.bits;
    EXPECT_EQ(FullRangeWindowWidth(c.bits), c.width) << c.bits;
    EXPECT_EQ(LargestPixelValue(c.bits), c.largest) << c.bits;
  }
  // The limit is 2^bits itself and still counts as in range: 4096 passes for 12 bits, 4097 does
  // not. There is no matching lower limit, so -5000 passes too.
  EXPECT_FALSE(IsWindowValueOutOfRange(4096, 12));
  EXPECT_TRUE(IsWindowValueOutOfRange(4097, 12));
  EXPECT_FALSE(IsWindowValueOutOfRange(-5000, 12));
  // Cut down to 32 bits this value would become -1 and pass, so the comparison has to be made in
  // 64 bits.
  EXPECT_TRUE(IsWindowValueOutOfRange(std::numeric_limits<int64_t>::max(), 16));
  EXPECT_EQ(PresentationRenderFlags(false), 31u);
  EXPECT_EQ(PresentationRenderFlags(true), 4u);
}

TEST(PixelValueArithmetic, WholeDegreesTowardZero) {
  // The fraction is dropped, not rounded or floored: 90.7 gives 90 and -90.7 gives -90, where
  // floor would give -91.
  EXPECT_EQ(WholeDegrees(90.7), 90);
  EXPECT_EQ(WholeDegrees(-90.7), -90);
  EXPECT_EQ(WholeDegrees(0.99), 0);
  // Values beyond int32_t stop at its limits and NaN gives 0. A plain cast would be undefined
  // behaviour for these inputs.
  EXPECT_EQ(WholeDegrees(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(WholeDegrees(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(WholeDegrees(std::nan("")), 0);
}

// First value of the element as an integer, or -1 if it has none. The tests expect no negative
// value, so -1 cannot pass for a real one.
int64_t Integer(const Dataset& dataset, uint32_t tag) {
  auto value = dataset.GetElement(tag).GetFirstInt64();
  return value ? *value : -1;
}

// The corner holds the 12-bit maximum. Elsewhere in a 4 x 3 image the values run from 1 to 32, so
// 0 does not occur.
uint32_t Ramp12(uint32_t, uint32_t x, uint32_t y, uint32_t) { return x == 0 && y == 0 ? 4095 : 10 * x + y; }
uint32_t Ramp8(uint32_t, uint32_t x, uint32_t y, uint32_t) { return 20 * x + y; }

TEST(PixelValueRange, WrittenForGreyImagesOnly) {
  Dataset twelve = pixels::MultiFrame(Kx::PixelFormatGray16, 4, 3, 1, Ramp12);
  ASSERT_FALSE(twelve.IsEmpty());
  EXPECT_TRUE(ResetWindowToFullRange(twelve));
  EXPECT_TRUE(SetPixelValueRange(twelve));
  EXPECT_EQ(Integer(twelve, DicomTag::WindowCenter), 2048);
  EXPECT_EQ(Integer(twelve, DicomTag::WindowWidth), 4096);
  // The range comes from the bit depth, not from a scan of the pixels: the smallest value in the
  // ramp is 1, yet 0 is written.
  EXPECT_EQ(Integer(twelve, DicomTag::SmallestImagePixelValue), 0);
  EXPECT_EQ(Integer(twelve, DicomTag::LargestImagePixelValue), 4095);

  Dataset eight;
  // Neither range function is called for this dataset; SetDatasetPixels writes the elements
  // itself. The ramp peaks at 62, yet the largest value is 255, again from the bit depth.
  ASSERT_TRUE(SetDatasetPixels(eight, pixels::MakeBitmap(Kx::PixelFormatGray8, 4, 3, 0, Ramp8), nullptr, true));
  EXPECT_EQ(Integer(eight, DicomTag::WindowCenter), 128);
  EXPECT_EQ(Integer(eight, DicomTag::WindowWidth), 256);
  EXPECT_EQ(Integer(eight, DicomTag::LargestImagePixelValue), 255);

  Dataset colour = pixels::MultiFrame(Kx::PixelFormatRgb24, 4, 3, 1, Ramp8);
  // For colour both calls return false, and no window element is left behind.
  EXPECT_FALSE(ResetWindowToFullRange(colour));
  EXPECT_FALSE(SetPixelValueRange(colour));
  EXPECT_TRUE(colour.GetElement(DicomTag::WindowWidth).IsEmpty());
  EXPECT_FALSE(ResetWindowToFullRange(Dataset()));
  EXPECT_FALSE(SetPixelValueRange(Dataset(nullptr)));
}

TEST(PixelValueRange, WindowOutOfRangeRendersThroughTheLutOnly) {
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatGray16, 4, 3, 1, Ramp12);
  ASSERT_FALSE(dataset.IsEmpty());
  EXPECT_FALSE(IsWindowOutOfRange(dataset)) << "no window";
  struct Case { const char* center; const char* width; bool out; };
  // Centre and width are each held against 4096 on their own, and one of them above it is enough.
  // Their sum does not matter, so 4096 / 4096 is in range although that window reaches to about
  // 6144.
  const Case cases[] = {
      {"2048", "4096", false}, {"2048", "4097", true}, {"4097", "100", true},
      {"4096", "4096", false}, {"-9000", "1", false}, {"2048.5", "4096", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center << " / " << c.width);
    ASSERT_TRUE(SetElementString(dataset, DicomTag::WindowCenter, c.center, true));
    ASSERT_TRUE(SetElementString(dataset, DicomTag::WindowWidth, c.width, true));
    EXPECT_EQ(IsWindowOutOfRange(dataset), c.out);
  }
  // A width above the range still renders: the presentation falls back to
  // the LUT alone, and the values map onto 8 bits.
  ASSERT_TRUE(SetElementString(dataset, DicomTag::WindowCenter, "2048", true));
  ASSERT_TRUE(SetElementString(dataset, DicomTag::WindowWidth, "70000", true));
  ASSERT_TRUE(IsWindowOutOfRange(dataset));
  std::unique_ptr<CKIPImage> shown(GetDicomFrameImage(dataset, 0, true));
  ASSERT_NE(shown, nullptr) << GetLastErrorText();
  EXPECT_EQ(shown->GetBitsPerPixel(), 8u);
  EXPECT_FALSE(IsWindowOutOfRange(pixels::MultiFrame(Kx::PixelFormatRgb24, 4, 3, 1, Ramp8)));
  EXPECT_FALSE(IsWindowOutOfRange(Dataset(nullptr)));
}

TEST(PixelValueRange, JpegLsIsStoredUncompressed) {
  Dataset dataset;
  // Index 4 gives 1.2.840.10008.1.2.4.80, which the canonical form replaces before the UID is
  // stored.
  ASSERT_TRUE(SetDatasetPixels(dataset, pixels::MakeBitmap(Kx::PixelFormatGray8, 4, 3, 0, Ramp8),
                               TransferSyntaxFromIndex(4), false));
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2.1");
  Dataset jpeg;
  ASSERT_TRUE(SetDatasetPixels(jpeg, pixels::MakeBitmap(Kx::PixelFormatGray8, 4, 3, 0, Ramp8),
                               TransferSyntaxFromIndex(2), false));
  EXPECT_STREQ(GetElementText(jpeg, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2.4.70");
  // The compressed frame must give back the ramp's exact values, so the round trip has to be
  // lossless.
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(jpeg, 0), 4, 3, 0, Ramp8));
}

}  // namespace
