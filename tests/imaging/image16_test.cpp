/*
 * Checks the 16-bit image class and its flips, turns, crop and trim, mostly by the same plan as
 * the 8-bit operations: a table of result-to-source formulas run over sizes, strides and processor
 * counts. Rows here are buffer rows counted from the bottom, so the turn formulas look different
 * from those in picture coordinates. Rows may be longer than the width, and results come back as
 * new images or null.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ImageFixtures.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "support/Translator.h"

namespace {

TEST(Image16, CreateChecksItsArguments) {
  CKIPImage16Bit image;
  // Clears the text, so what is read below must come from the refused Create.
  AssignLastErrorText("");
  // A stride of 4 cannot hold 5 values.
  EXPECT_FALSE(image.Create(5, 3, 4, 12, 0, 0));
  EXPECT_STREQ(GetLastErrorText(), "Invalid image parameter specified.");
  EXPECT_FALSE(image.Create(5, 3, 5, 17, 0, 0));
  // 0x10000 * 0x10000 is 2^32 values, one more than 32 bits can count.
  EXPECT_FALSE(image.Create(0x10000, 0x10000, 0x10000, 12, 0, 0));
  EXPECT_TRUE(image.Create(5, 3, 5, 12, 0, 0));
  // A resolution of zero is kept here, whereas CKIPImage raises it to 1.
  EXPECT_EQ(image.GetXResolution(), 0u);
  // Twelve significant bits give 2^12 = 4096 values, 0 to 4095.
  EXPECT_EQ(image.GetMaxValue(), 4095u);
  EXPECT_EQ(image.GetValueCount(), 4096u);
  image.SetResolutionFromPelsPerMeter(0, 0);
  EXPECT_EQ(image.GetYResolution(), 0u);
}

TEST(Image16, MoveLeavesTheSourceReadingButNotOwning) {
  Image16Ptr source = MakePattern16(4, 3, 4);
  uint16_t* buffer = source->GetBuffer();
  CKIPImage16Bit target;
  target.MoveFrom(source.get());
  EXPECT_EQ(target.GetBuffer(), buffer);
  // The source still points to the buffer but no longer owns it, so it may be read only while the
  // target lives. Deleting the source must leave the pixels intact, which the read after reset()
  // checks.
  EXPECT_EQ(source->GetBuffer(), buffer);
  EXPECT_FALSE(source->GetOwnsBuffer());
  source.reset();
  EXPECT_EQ(*target.GetPixelPtr(1, 1), (97 + 13 + 1) & 0xFFF);
  Image16Ptr clone(target.Clone());
  ASSERT_TRUE(clone);
  EXPECT_EQ(*clone->GetPixelPtr(3, 2), *target.GetPixelPtr(3, 2));
  CKIPImage16Bit empty;
  EXPECT_EQ(empty.Clone(), nullptr) << "an empty clone is no image";
}

struct Mapping16 {
  const char* name;
  std::function<CKIPImage16Bit*(const CKIPImage16Bit*)> run;
  bool swapsAxes;
  // Source (column, buffer row) of result value (X, R).
  std::function<std::pair<UINT, UINT>(UINT X, UINT R, UINT W, UINT H)> sourceOf;
};

// With 3 columns and 2 rows, result (0, 0) of Rotate90Image16 comes from source (2, 0): the bottom
// right goes to the bottom left, which is a clockwise turn as seen.
const Mapping16 kMappings16[] = {
    {"FlipHorizontal16", [](auto* s) { return FlipHorizontal16(s, nullptr); }, false,
     [](UINT X, UINT R, UINT W, UINT) { return std::pair{W - 1 - X, R}; }},
    {"FlipVertical16", [](auto* s) { return FlipVertical16(s, nullptr); }, false,
     [](UINT X, UINT R, UINT, UINT H) { return std::pair{X, H - 1 - R}; }},
    {"Rotate180Image16", [](auto* s) { return Rotate180Image16(s, nullptr); }, false,
     [](UINT X, UINT R, UINT W, UINT H) { return std::pair{W - 1 - X, H - 1 - R}; }},
    // result(y, W - 1 - x) = source(x, y)
    {"Rotate90Image16", [](auto* s) { return Rotate90Image16(s, nullptr); }, true,
     [](UINT X, UINT R, UINT W, UINT) { return std::pair{W - 1 - R, X}; }},
    // result(H - 1 - y, x) = source(x, y)
    {"Rotate90CounterClockwiseImage16", [](auto* s) { return Rotate90CounterClockwiseImage16(s, nullptr); }, true,
     [](UINT X, UINT R, UINT, UINT H) { return std::pair{R, H - 1 - X}; }},
};

class Geometry16 : public ::testing::Test {
protected:
  // Polls at every row, so the tests with Escape can count the exact number of reports.
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

TEST_F(Geometry16, EveryOperationMovesEveryValueAsItsMappingSays) {
  // Width, height and stride. Strides of 16 for 13 columns and 71 for 70 leave unused values at
  // the row ends, which an operation must skip.
  const UINT sizes[][3] = {{13, 7, 13}, {13, 7, 16}, {1, 5, 2}, {9, 1, 9}, {70, 3, 71}};
  for (unsigned processors : {1u, 4u, 9u}) {
    kip::SetParallelProcessorCount(processors);
    for (const auto& size : sizes) {
      Image16Ptr source = MakePattern16(size[0], size[1], size[2]);
      for (const Mapping16& m : kMappings16) {
        SCOPED_TRACE(testing::Message() << m.name << " " << size[0] << "x" << size[1] << " stride " << size[2]);
        Image16Ptr result(m.run(source.get()));
        ASSERT_TRUE(result);
        const UINT W = size[0], H = size[1];
        ASSERT_EQ(result->GetWidth(), m.swapsAxes ? H : W);
        ASSERT_EQ(result->GetHeight(), m.swapsAxes ? W : H);
        EXPECT_EQ(result->GetSignificantBits(), 12u);
        for (UINT R = 0; R < result->GetHeight(); ++R)
          for (UINT X = 0; X < result->GetWidth(); ++X) {
            const auto [sx, sr] = m.sourceOf(X, R, W, H);
            ASSERT_EQ(*result->GetPixelPtr(X, R), *source->GetPixelPtr(sx, sr)) << X << "," << R;
          }
        // The turns follow the axes with the resolutions, as the 8-bit ones do.
        EXPECT_EQ(result->GetXResolution(), m.swapsAxes ? 150u : 300u);
      }
    }
  }
}

TEST_F(Geometry16, TurnsOfLettersAsThePictureIsSeen) {
  // Picture rows top to bottom: (a b c) over (d e f); buffer row 0 is the bottom.
  CKIPImage16Bit source;
  source.Create(3, 2, 3, 12, 300, 300);
  const uint16_t top[] = {'a', 'b', 'c'}, bottom[] = {'d', 'e', 'f'};
  // Buffer row 1 is the upper of the two rows.
  std::copy(top, top + 3, source.GetRow(1));
  std::copy(bottom, bottom + 3, source.GetRow(0));
  Image16Ptr cw(Rotate90Image16(&source, nullptr));
  ASSERT_EQ(cw->GetHeight(), 3u);
  // Top to bottom: d a, e b, f c.
  const char* rows[] = {"da", "eb", "fc"};
  // 2 - y turns a picture row into a buffer row of the three-row result.
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 2; ++x) EXPECT_EQ(*cw->GetPixelPtr(x, 2 - y), rows[y][x]);
  Image16Ptr back(Rotate90CounterClockwiseImage16(cw.get(), nullptr));
  for (UINT r = 0; r < 2; ++r)
    for (UINT x = 0; x < 3; ++x) EXPECT_EQ(*back->GetPixelPtr(x, r), *source.GetPixelPtr(x, r));
}

TEST_F(Geometry16, CropClampsAndRefusesEmptyRectangles) {
  Image16Ptr source = MakePattern16(10, 8, 12);
  // Left equal to right is empty, and the next rectangle begins beyond column 9.
  EXPECT_EQ(CropImage16(source.get(), RECT{3, 1, 3, 5}, nullptr), nullptr);
  EXPECT_EQ(CropImage16(source.get(), RECT{20, 1, 30, 5}, nullptr), nullptr);
  g_progress.clear();
  Image16Ptr crop(CropImage16(source.get(), RECT{2, 1, 40, 3}, RecordProgress));
  ASSERT_TRUE(crop);
  // Right is clamped from 40 to 9, so columns 2 to 9 make 8. The result gets its own tight stride,
  // not the source's 12.
  EXPECT_EQ(crop->GetWidth(), 8u);
  EXPECT_EQ(crop->GetHeight(), 3u);
  EXPECT_EQ(crop->GetStride(), 8u);
  EXPECT_EQ(*crop->GetPixelPtr(0, 0), *source->GetPixelPtr(2, 1));
  EXPECT_EQ(*crop->GetPixelPtr(7, 2), *source->GetPixelPtr(9, 3));
  // Each report is the source row over the last row of the crop: 1/3, 2/3, 3/3.
  EXPECT_EQ(g_progress, (std::vector<double>{1.0 / 3.0, 2.0 / 3.0, 1.0}));
}

TEST_F(Geometry16, TrimFindsTheBoxAndRefusesOneColumn) {
  CKIPImage16Bit image;
  image.Create(12, 9, 12, 12, 0, 0);
  std::fill(image.GetBuffer(), image.GetBuffer() + 12 * 9, 4000);
  EXPECT_EQ(TrimColorCrop16(&image, 10, 4000, nullptr), nullptr);
  *image.GetPixelPtr(4, 2) = 100;
  // The 8-bit trim widens a single pixel to two, but this one refuses it.
  EXPECT_EQ(TrimColorCrop16(&image, 10, 4000, nullptr), nullptr) << "one column wide counts as empty";
  *image.GetPixelPtr(7, 6) = 3980;
  // 3980 is 20 away from 4000, under the tolerance of 30, so only column 4 still differs.
  EXPECT_EQ(TrimColorCrop16(&image, 30, 4000, nullptr), nullptr) << "within the tolerance";
  *image.GetPixelPtr(7, 6) = 5;
  const RECT box = FindTrimRect16(&image, 30, 4000, nullptr);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(box.bottom, 6);
  g_progress.clear();
  Image16Ptr trimmed(TrimColorCrop16(&image, 30, 4000, RecordProgress));
  ASSERT_TRUE(trimmed);
  // The edges are inclusive: columns 4 to 7 and rows 2 to 6.
  EXPECT_EQ(trimmed->GetWidth(), 4u);
  EXPECT_EQ(trimmed->GetHeight(), 5u);
  // Two halves of the search, then 0.0, then the crop from its first row.
  ASSERT_EQ(g_progress.size(), 12u + 9u + 1u + 5u);
  // The second half of the search covers 9 rows and runs from 9/18 to 17/18. Index 12 is its first
  // report, after one for each of the 12 columns.
  EXPECT_EQ(g_progress[12], 9.0 / 18.0);
  EXPECT_EQ(g_progress[21], 0.0);
  EXPECT_EQ(g_progress.back(), 1.0);
  CKIPImage16Bit line;
  line.Create(1, 6, 1, 12, 0, 0);
  std::fill(line.GetBuffer(), line.GetBuffer() + 6, 7);
  // All six values differ from background 0, but the box is one column wide and so refused.
  EXPECT_EQ(TrimColorCrop16(&line, 0, 0, nullptr), nullptr);
}

TEST_F(Geometry16, EscapeLeavesNoResult) {
  Image16Ptr source = MakePattern16(30, 10, 30);
  DrainKeyMessages();
  g_progress.clear();
  g_escapeAfter = 4;
  EXPECT_EQ(Rotate90CounterClockwiseImage16(source.get(), RecordProgressAndEscape), nullptr);
  g_escapeAfter = -1;
  // Reports 0 to 4 arrive, and the Escape posted with the last one stops the walk before a sixth.
  EXPECT_EQ(g_progress.size(), 5u);
  EXPECT_EQ(FlipHorizontal16(nullptr, nullptr), nullptr);
  CKIPImage16Bit empty;
  EXPECT_EQ(Rotate90Image16(&empty, nullptr), nullptr);
}

}  // namespace
