// The 16-bit flips, turns, crop and trim.
#include <gtest/gtest.h>

#include <functional>

#include "ImageFixtures.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"

namespace {

// The abort poll runs without a delay, so an escape takes effect at the report that raised it.
// TearDown puts back the global settings even after a failed ASSERT.
class Geometry16 : public ::testing::Test {
protected:
  void SetUp() override {
    kip::SetAbortPollInterval(0);
    DrainKeyMessages();
    g_progress.clear();
    g_escapeAfter = -1;
  }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
    DrainKeyMessages();
  }
};

uint16_t At(const CKIPImage16Bit& image, UINT x, UINT y) { return *image.GetPixelPtr(x, y); }

// Pairs an operation with the inverse of its mapping, from result to source. A loop over the
// result then checks each of its pixels exactly once, and a pixel left unwritten shows up as well.
// When swapsAxes is set, the result is H wide and W high.
struct Mapping {
  const char* name;
  std::function<CKIPImage16Bit*(const CKIPImage16Bit*, ImageProgressCallback)> run;
  bool swapsAxes;
  // Source position of result (X, Y), buffer rows; W and H of the source.
  std::function<std::pair<UINT, UINT>(UINT X, UINT Y, UINT W, UINT H)> sourceOf;
};

const Mapping kMappings[] = {
    {"FlipHorizontal16", FlipHorizontal16, false,
     [](UINT X, UINT Y, UINT W, UINT) {
       return std::pair{W - 1 - X, Y};
     }},
    {"FlipVertical16", FlipVertical16, false,
     [](UINT X, UINT Y, UINT, UINT H) {
       return std::pair{X, H - 1 - Y};
     }},
    {"Rotate180Image16", Rotate180Image16, false,
     [](UINT X, UINT Y, UINT W, UINT H) {
       return std::pair{W - 1 - X, H - 1 - Y};
     }},
    // result(y, W - 1 - x) = source(x, y)
    {"Rotate90Image16", Rotate90Image16, true,
     [](UINT X, UINT Y, UINT W, UINT) {
       // Solved for the source: X = y and Y = W - 1 - x give x = W - 1 - Y and y = X. With W = 13,
       // result (0, 0) comes from source (12, 0).
       return std::pair{W - 1 - Y, X};
     }},
    // result(H - 1 - y, x) = source(x, y)
    {"Rotate90CounterClockwiseImage16", Rotate90CounterClockwiseImage16, true,
     [](UINT X, UINT Y, UINT, UINT H) {
       // Here X = H - 1 - y and Y = x, so y = H - 1 - X. With H = 7, result (0, 0) comes from
       // source (0, 6).
       return std::pair{Y, H - 1 - X};
     }},
};

TEST_F(Geometry16, EveryValueMovesAsItsMappingSays) {
  // Width first, then height. The single column and the single row turn into each other's shape
  // under the quarter turns.
  const UINT sizes[][2] = {{13, 7}, {1, 5}, {9, 1}, {70, 3}};
  // Three processors can't share 7 or 5 rows evenly, and the image of one row has fewer rows than
  // processors.
  for (unsigned processors : {1u, 3u, 0u}) {
    kip::SetParallelProcessorCount(processors);
    for (const auto& size : sizes) {
      const UINT W = size[0], H = size[1];
      Image16Ptr source = MakePattern16(W, H, W + 2, 12);
      for (const Mapping& m : kMappings) {
        SCOPED_TRACE(testing::Message() << m.name << " " << W << "x" << H << " on " << processors);
        g_progress.clear();
        Image16Ptr result(m.run(source.get(), RecordProgress));
        ASSERT_TRUE(result);
        // Fatal, because the loops below take their bounds from the result and map them back into
        // the source; a wrong size would lead outside it.
        ASSERT_EQ(result->GetWidth(), m.swapsAxes ? H : W);
        ASSERT_EQ(result->GetHeight(), m.swapsAxes ? W : H);
        EXPECT_EQ(result->GetSignificantBits(), 12u);
        for (UINT Y = 0; Y < result->GetHeight(); ++Y)
          for (UINT X = 0; X < result->GetWidth(); ++X) {
            const auto [sx, sy] = m.sourceOf(X, Y, W, H);
            ASSERT_EQ(At(*result, X, Y), At(*source, sx, sy)) << X << "," << Y;
          }
        // There is one report for each source row, also for the turns, whose results have W rows.
        // The last one is (H - 1) / H, so 6/7 for 13 x 7, and 1 is not reached.
        ASSERT_EQ(g_progress.size(), H);
        EXPECT_EQ(g_progress.back(), static_cast<double>(H - 1) / H);
        if (m.swapsAxes) {
          // The turns start a fresh image with the stride of its width and
          // the resolutions following the axes.
          EXPECT_EQ(result->GetStride(), H);
          EXPECT_EQ(result->GetXResolution(), 150u);
          EXPECT_EQ(result->GetYResolution(), 300u);
        } else {
          // Flips and the half turn keep the layout of the source, including its two padding
          // values per row.
          EXPECT_EQ(result->GetStride(), W + 2);
          EXPECT_EQ(result->GetXResolution(), 300u);
        }
      }
    }
  }
}

TEST_F(Geometry16, QuarterTurnsOfLettersAndBack) {
  // Picture rows a b c over d e f: buffer row 0 is the bottom row d e f.
  CKIPImage16Bit source;
  // The stride of 4 leaves one padding value after each row of 3, which must not turn up among the
  // letters.
  ASSERT_TRUE(source.Create(3, 2, 4, 12, 300, 150));
  const uint16_t bottom[] = {'d', 'e', 'f'}, top[] = {'a', 'b', 'c'};
  for (UINT x = 0; x < 3; ++x) {
    *source.GetPixelPtr(x, 0) = bottom[x];
    *source.GetPixelPtr(x, 1) = top[x];
  }
  Image16Ptr turned(Rotate90Image16(&source, nullptr));
  ASSERT_TRUE(turned);
  // Top to bottom the picture reads d a, e b, f c: buffer rows from 2 down.
  const uint16_t expected[3][2] = {{'d', 'a'}, {'e', 'b'}, {'f', 'c'}};
  // Picture rows count from the top and buffer rows from the bottom, hence 2 - picture. The d at
  // source (0, 0) moves to buffer position (0, 2), the top left of the picture.
  for (UINT picture = 0; picture < 3; ++picture)
    for (UINT x = 0; x < 2; ++x) EXPECT_EQ(At(*turned, x, 2 - picture), expected[picture][x]);
  Image16Ptr back(Rotate90CounterClockwiseImage16(turned.get(), nullptr));
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < 3; ++x) EXPECT_EQ(At(*back, x, y), At(source, x, y));
  // The source's stride of 4 is not carried through the turns; the result gets its own width as
  // stride.
  EXPECT_EQ(back->GetStride(), 3u);
}

TEST_F(Geometry16, CropClampsAndRefusesEmptyRectangles) {
  Image16Ptr source = MakePattern16(10, 8, 12);
  // The right and bottom edges belong to the crop. The right edge 50 is clamped to column 9, so
  // columns 2 to 9 give a width of 8, and rows 1 to 5 a height of 5.
  Image16Ptr crop(CropImage16(source.get(), RECT{2, 1, 50, 5}, RecordProgress));
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->GetWidth(), 8u);
  EXPECT_EQ(crop->GetHeight(), 5u);
  EXPECT_EQ(crop->GetStride(), 8u);
  for (UINT y = 0; y < 5; ++y)
    for (UINT x = 0; x < 8; ++x) EXPECT_EQ(At(*crop, x, y), At(*source, x + 2, y + 1));
  // The crop reports after each row, from 1/5 up to 1.0, while the flips and turns start at 0.
  EXPECT_EQ(g_progress, (std::vector<double>{1 / 5.0, 2 / 5.0, 3 / 5.0, 4 / 5.0, 1.0}));
  // The negative edges are clamped to 0, so columns 0 to 3 remain and the width is 4.
  Image16Ptr negative(CropImage16(source.get(), RECT{-4, -4, 3, 2}, nullptr));
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->GetWidth(), 4u);
  EXPECT_EQ(At(*negative, 0, 0), At(*source, 0, 0));
  // Equal left and right edges count as empty, although the edges are inclusive. The next two
  // rectangles have their edges in reverse order or begin to the right of the image.
  EXPECT_EQ(CropImage16(source.get(), RECT{3, 1, 3, 5}, nullptr), nullptr);
  EXPECT_EQ(CropImage16(source.get(), RECT{2, 5, 8, 1}, nullptr), nullptr);
  EXPECT_EQ(CropImage16(source.get(), RECT{20, 1, 30, 5}, nullptr), nullptr);
  EXPECT_EQ(CropImage16(nullptr, RECT{0, 0, 5, 5}, nullptr), nullptr);
}

TEST_F(Geometry16, TrimFindsTheContentAndRefusesWhatIsNotThere) {
  CKIPImage16Bit image;
  ASSERT_TRUE(image.Create(12, 9, 12, 12, 300, 300));
  for (UINT y = 0; y < 9; ++y)
    for (UINT x = 0; x < 12; ++x) *image.GetPixelPtr(x, y) = 4000;
  EXPECT_EQ(TrimColorCrop16(&image, 0, 4000, nullptr), nullptr);
  // When nothing differs from the background, left and top come back as the width and the height,
  // here 12 and 9.
  const RECT none = FindTrimRect16(&image, 0, 4000, nullptr);
  EXPECT_EQ(none.left, 12);
  EXPECT_EQ(none.top, 9);
  // Content in one column only is one column wide: empty.
  for (UINT y = 2; y < 6; ++y) *image.GetPixelPtr(5, y) = 100;
  EXPECT_EQ(TrimColorCrop16(&image, 0, 4000, nullptr), nullptr);
  *image.GetPixelPtr(8, 3) = 3990;
  // Within the tolerance the new value is background.
  EXPECT_EQ(TrimColorCrop16(&image, 10, 4000, nullptr), nullptr);
  g_progress.clear();
  // 3990 differs from 4000 by 10, so a tolerance of 9 makes it content. Columns 5 to 8 and rows 2
  // to 5 remain, a 4 x 4 image in which source (8, 3) lands at (3, 1).
  Image16Ptr trimmed(TrimColorCrop16(&image, 9, 4000, RecordProgress));
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->GetWidth(), 4u);
  EXPECT_EQ(trimmed->GetHeight(), 4u);
  EXPECT_EQ(At(*trimmed, 0, 0), 100);
  EXPECT_EQ(At(*trimmed, 3, 1), 3990);
  // Two halves of reports for the search, 0, then the crop's own.
  ASSERT_EQ(g_progress.size(), 12u + 9u + 1u + 4u);
  // The search reports 12 columns as x / 24 and then 9 rows as (9 + y) / 18, so the second half
  // begins at exactly 0.5. Index 21 is the single 0 between the search and the crop.
  EXPECT_EQ(g_progress[11], 11 / 24.0);
  EXPECT_EQ(g_progress[12], 9 / 18.0);
  EXPECT_EQ(g_progress[21], 0.0);
  EXPECT_EQ(g_progress.back(), 1.0);
  // One row or one column images stay inside and give empty rectangles.
  CKIPImage16Bit row;
  ASSERT_TRUE(row.Create(7, 1, 7, 12, 300, 300));
  // Columns 1 to 6 differ from the background 0, but one row alone spans no height, so there is
  // nothing to crop.
  for (UINT x = 0; x < 7; ++x) *row.GetPixelPtr(x, 0) = static_cast<uint16_t>(x);
  EXPECT_EQ(TrimColorCrop16(&row, 0, 0, nullptr), nullptr);
}

TEST_F(Geometry16, EscapeGivesNullAndTrimAnEmptyRectangle) {
  Image16Ptr source = MakePattern16(20, 6, 20);
  for (const Mapping& m : kMappings) {
    DrainKeyMessages();
    g_progress.clear();
    // The escape comes with the second report, so exactly two are recorded.
    g_escapeAfter = 1;
    EXPECT_EQ(Image16Ptr(m.run(source.get(), RecordProgressAndEscape)), nullptr) << m.name;
    EXPECT_EQ(g_progress.size(), 2u) << m.name;
  }
  DrainKeyMessages();
  g_progress.clear();
  g_escapeAfter = 0;
  EXPECT_EQ(Image16Ptr(CropImage16(source.get(), RECT{0, 0, 10, 5}, RecordProgressAndEscape)), nullptr);
  DrainKeyMessages();
  g_progress.clear();
  g_escapeAfter = 3;
  // The fourth report falls within the 20 columns that are searched first, so the search stops
  // before it reaches the rows. A RECT can't be null; an aborted search therefore returns an empty
  // one.
  const RECT r = FindTrimRect16(source.get(), 0, 0, RecordProgressAndEscape);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom, 0);
  g_escapeAfter = -1;
}

}  // namespace
