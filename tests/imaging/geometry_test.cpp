/*
 * Checks flips, turns, crops and colour trims of 1-, 8- and 24-bit images by comparing each result
 * with the source pixel it should have come from. A table pairs each flip and turn with its
 * coordinate formula, and one test runs that table over depths, sizes and processor counts. The
 * others cover fixed pictures, copied attributes, refused input, progress values and Escape.
 * Results are new images held by ImagePtr, or null when an operation refuses or is stopped.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ImageFixtures.h"
#include "imaging/GeometryOperations.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"

namespace {

// The formula runs backwards, from result to source, so a loop over the result checks each of its
// pixels once and none can be left unwritten unnoticed.
struct Mapping {
  const char* name;
  std::function<CKIPImage*(const CKIPImage*)> run;
  // True for quarter turns, whose result is H wide and W high.
  bool swapsAxes;
  // Source picture position of result pixel (X, Y), W and H of the source.
  std::function<std::pair<UINT, UINT>(UINT X, UINT Y, UINT W, UINT H)> sourceOf;
};

// Picture coordinates count from the top left. For a source 3 wide and 2 high, Rotate90 fills
// result (0, 0) from (0, 1), the bottom left, and Rotate90CounterClockwise fills it from (2, 0),
// the top right.
const Mapping kMappings[] = {
    {"FlipHorizontal", [](const CKIPImage* s) { return FlipHorizontal(s, nullptr); }, false,
     [](UINT X, UINT Y, UINT W, UINT) { return std::pair{W - 1 - X, Y}; }},
    {"FlipVertical", [](const CKIPImage* s) { return FlipVertical(s, nullptr); }, false,
     [](UINT X, UINT Y, UINT, UINT H) { return std::pair{X, H - 1 - Y}; }},
    {"Rotate90", [](const CKIPImage* s) { return Rotate90(s, nullptr); }, true,
     [](UINT X, UINT Y, UINT, UINT H) { return std::pair{Y, H - 1 - X}; }},
    {"Rotate180", [](const CKIPImage* s) { return Rotate180(s, nullptr); }, false,
     [](UINT X, UINT Y, UINT W, UINT H) { return std::pair{W - 1 - X, H - 1 - Y}; }},
    {"Rotate90CounterClockwise", [](const CKIPImage* s) { return Rotate90CounterClockwise(s, nullptr); }, true,
     [](UINT X, UINT Y, UINT W, UINT) { return std::pair{W - 1 - Y, X}; }},
};

// Restores the global loop settings that tests change. It does not clear g_progress, so a test
// that reads the reports clears them itself.
class Geometry : public ::testing::Test {
protected:
  // Every row polls, exactly as the frame is written; the default spacing
  // of the polls is tested on its own.
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

// Every operation, at every depth, on odd sizes and on as many processors
// as there are columns or fewer: 1-bit rows share bytes between chunks.
TEST_F(Geometry, EveryOperationMovesEveryPixelAsItsMappingSays) {
  // No width or height here is a multiple of 8, so 1-bit rows end in a partly used byte before and
  // after a turn. The sizes of one column and one row cover the degenerate walks.
  const UINT sizes[][2] = {{13, 7}, {37, 23}, {1, 5}, {9, 1}, {70, 3}};
  for (unsigned processors : {1u, 3u, 8u}) {
    kip::SetParallelProcessorCount(processors);
    for (UINT bits : {1u, 8u, 24u}) {
      for (const auto& size : sizes) {
        ImagePtr source = MakePatternImage(size[0], size[1], bits);
        // Compared again after all the operations, to show that they only read their source.
        const std::vector<uint32_t> before = PicturePixels(*source);
        for (const Mapping& m : kMappings) {
          SCOPED_TRACE(testing::Message() << m.name << " " << bits << "-bit " << size[0] << "x" << size[1]
                                          << " on " << processors);
          ImagePtr result(m.run(source.get()));
          ASSERT_TRUE(result);
          const UINT W = size[0], H = size[1];
          ASSERT_EQ(result->GetWidth(), m.swapsAxes ? H : W);
          ASSERT_EQ(result->GetHeight(), m.swapsAxes ? W : H);
          EXPECT_EQ(result->GetBitsPerPixel(), bits);
          for (UINT Y = 0; Y < result->GetHeight(); ++Y)
            for (UINT X = 0; X < result->GetWidth(); ++X) {
              const auto [sx, sy] = m.sourceOf(X, Y, W, H);
              // Raw values are compared, which for palette images are indexes. They mean the same
              // colours only if the palettes match, so those are compared below.
              ASSERT_EQ(RawPixel(*result, X, Y), RawPixel(*source, sx, sy)) << "at " << X << "," << Y;
            }
          if (bits != 24) {
            ASSERT_EQ(result->GetPaletteCount(), source->GetPaletteCount());
            EXPECT_EQ(0, memcmp(result->GetPalette(), source->GetPalette(), 4 * source->GetPaletteCount()));
          }
        }
        EXPECT_EQ(PicturePixels(*source), before);
      }
    }
  }
}

TEST_F(Geometry, QuarterTurnsOfLettersAndTheirResolutions) {
  // Rows (a b c) over (d e f).
  ImagePtr source(new CKIPImage);
  // An 8-bit image needs a palette here, since the turns return null without one.
  PaletteArray palette = AllocatePalette(16);
  source->SetPalette(16, std::move(palette));
  // The two resolutions differ so that their exchange in a quarter turn can be seen.
  source->Create("letters", 3, 2, 300, 150, 8);
  // Letters are stored as indexes 0 to 5, inside the 16-entry palette, and rows() adds 'a' back
  // for reading.
  const BYTE letters[2][3] = {{'a' - 'a', 'b' - 'a', 'c' - 'a'}, {'d' - 'a', 'e' - 'a', 'f' - 'a'}};
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < 3; ++x) source->SetIndex(x, y, letters[y][x]);
  auto rows = [](const CKIPImage& image) {
    std::vector<std::vector<int>> out(image.GetHeight());
    for (UINT y = 0; y < image.GetHeight(); ++y)
      for (UINT x = 0; x < image.GetWidth(); ++x) out[y].push_back('a' + image.GetRow(y)[x]);
    return out;
  };
  using Rows = std::vector<std::vector<int>>;
  ImagePtr cw(Rotate90(source.get(), nullptr));
  EXPECT_EQ(rows(*cw), (Rows{{'d', 'a'}, {'e', 'b'}, {'f', 'c'}}));
  EXPECT_EQ(cw->GetXResolution(), 150u);
  EXPECT_EQ(cw->GetYResolution(), 300u);
  EXPECT_EQ(cw->GetName(), "letters");
  ImagePtr ccw(Rotate90CounterClockwise(source.get(), nullptr));
  EXPECT_EQ(rows(*ccw), (Rows{{'c', 'f'}, {'b', 'e'}, {'a', 'd'}}));
  ImagePtr half(Rotate180(source.get(), nullptr));
  EXPECT_EQ(rows(*half), (Rows{{'f', 'e', 'd'}, {'c', 'b', 'a'}}));
  ImagePtr back(Rotate90CounterClockwise(cw.get(), nullptr));
  EXPECT_EQ(PicturePixels(*back), PicturePixels(*source));
}

// Flips keep the flag, source format and extra words, as a clone does. Rotate180 keeps the size
// too, yet starts with these at their defaults.
TEST_F(Geometry, FlipsCarryWhatCloneCarriesAndTurnsStartFresh) {
  ImagePtr source = MakePatternImage(5, 4, 8);
  source->SetDrawFlipped(true);
  source->SetSourceFormat(1);
  source->SetExtraWords(7, 9);
  ImagePtr flipped(FlipHorizontal(source.get(), nullptr));
  EXPECT_TRUE(flipped->GetDrawFlipped());
  EXPECT_EQ(flipped->GetSourceFormat(), 1u);
  EXPECT_EQ(flipped->GetExtraWord2(), 9u);
  ImagePtr turned(Rotate180(source.get(), nullptr));
  EXPECT_FALSE(turned->GetDrawFlipped());
  EXPECT_EQ(turned->GetSourceFormat(), 0u);
  EXPECT_EQ(turned->GetExtraWord1(), 0u);
}

TEST_F(Geometry, PaletteImagesWithoutPaletteAndInvalidSourcesGiveNull) {
  CKIPImage empty;
  CKIPImage noPalette;
  // This image has pixels but no palette, unlike the empty one, so it reaches the palette check
  // rather than the validity check.
  noPalette.CreateSized(4, 4, 8);
  for (const Mapping& m : kMappings) EXPECT_EQ(m.run(nullptr), nullptr) << m.name;
  for (const Mapping& m : kMappings) EXPECT_EQ(m.run(&empty), nullptr) << m.name;
  EXPECT_EQ(Rotate90(&noPalette, nullptr), nullptr);
  EXPECT_EQ(CropImage(&noPalette, 0, 0, 2, 2, nullptr), nullptr);
  EXPECT_EQ(FlipHorizontal(&noPalette, nullptr), nullptr) << "its clone fails";
  EXPECT_EQ(FlipVertical(&noPalette, nullptr), nullptr);
  EXPECT_EQ(noPalette.Clone(true), nullptr);
}

TEST_F(Geometry, CropBringsTheRectangleIntoTheImage) {
  ImagePtr source = MakePatternImage(100, 80, 8);
  ImagePtr crop(CropImage(source.get(), 10, 20, 30, 40, nullptr));
  ASSERT_TRUE(crop);
  // Both corners belong to the rectangle: 30 - 10 + 1 = 21 columns and 40 - 20 + 1 = 21 rows.
  EXPECT_EQ(crop->GetWidth(), 21u);
  EXPECT_EQ(crop->GetHeight(), 21u);
  for (UINT y = 0; y < 21; ++y)
    for (UINT x = 0; x < 21; ++x) ASSERT_EQ(RawPixel(*crop, x, y), RawPixel(*source, x + 10, y + 20));
  // Corners given in the wrong order are exchanged, not refused.
  ImagePtr swapped(CropImage(source.get(), 30, 40, 10, 20, nullptr));
  EXPECT_EQ(PicturePixels(*swapped), PicturePixels(*crop));

  source->SetDrawFlipped(true);
  // The corners are clamped to (0, 0) and (99, 79), which gives the whole picture.
  ImagePtr whole(CropImage(source.get(), -5, -5, 200, 200, nullptr));
  EXPECT_EQ(whole->GetWidth(), 100u);
  EXPECT_EQ(whole->GetHeight(), 80u);
  EXPECT_EQ(PicturePixels(*whole), PicturePixels(*source));
  EXPECT_FALSE(whole->GetDrawFlipped());
  EXPECT_EQ(whole->GetXResolution(), 300u);
  EXPECT_EQ(whole->GetPaletteCount(), 16u);

  // Equal left and right count as empty, although inclusive corners would make that one column.
  // The next rectangle lies wholly to the right of the image.
  EXPECT_EQ(CropImage(source.get(), 10, 20, 10, 50, nullptr), nullptr);
  EXPECT_EQ(CropImage(source.get(), 150, 0, 160, 50, nullptr), nullptr);
}

TEST_F(Geometry, OneBitCropTakesTheSameRectangleAsEightBits) {
  kip::SetParallelProcessorCount(5);
  ImagePtr source = MakePatternImage(41, 19, 1);
  // The left edge at 3 is not on a byte boundary, so the bits of each row must be shifted as they
  // are copied.
  ImagePtr crop(CropImage(source.get(), 3, 2, 36, 17, nullptr));
  ASSERT_TRUE(crop);
  for (UINT y = 0; y < crop->GetHeight(); ++y)
    for (UINT x = 0; x < crop->GetWidth(); ++x) ASSERT_EQ(crop->GetBit(x, y), source->GetBit(x + 3, y + 2));
}

TEST_F(Geometry, CropReportsFromItsFirstRowToExactlyOne) {
  ImagePtr source = MakePatternImage(6, 5, 24);
  g_progress.clear();
  ImagePtr all(CropImage(source.get(), 0, 0, 5, 4, RecordProgress));
  EXPECT_EQ(g_progress, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
  g_progress.clear();
  ImagePtr part(CropImage(source.get(), 1, 1, 3, 2, RecordProgress));
  // The reports fit memory row over last memory row, and memory rows count from the bottom. In a
  // 5-row image, picture rows 2 and 1 are memory rows 2 and 3, giving 2/3 and 3/3. The full crop
  // above runs from 0/4 to 4/4.
  EXPECT_EQ(g_progress, (std::vector<double>{2.0 / 3.0, 1.0}));
}

TEST_F(Geometry, FlipProgressFollowsTheirRowWalks) {
  ImagePtr narrow = MakePatternImage(1, 4, 8);
  g_progress.clear();
  ImagePtr a(FlipHorizontal(narrow.get(), RecordProgress));
  EXPECT_EQ(PicturePixels(*a), PicturePixels(*narrow));
  EXPECT_EQ(g_progress, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));

  ImagePtr flat = MakePatternImage(6, 1, 8);
  g_progress.clear();
  ImagePtr b(FlipVertical(flat.get(), RecordProgress));
  EXPECT_EQ(PicturePixels(*b), PicturePixels(*flat));
  // A single row has no partner to change places with, so there is nothing to walk or report.
  EXPECT_TRUE(g_progress.empty());

  ImagePtr tall = MakePatternImage(3, 5, 8);
  g_progress.clear();
  ImagePtr c(FlipVertical(tall.get(), RecordProgress));
  // Five rows make two pairs around a middle row that stays, hence two reports: 0 and 1 / 2.5 =
  // 0.4.
  EXPECT_EQ(g_progress, (std::vector<double>{0.0, 0.4}));
}

TEST_F(Geometry, TrimCutsToTheBoxOfDifferingPixels) {
  const UINT white = 0x00FFFFFF;
  ImagePtr plain(new CKIPImage);
  plain->CreateSized(100, 100, 24);
  // A new 24-bit image is white, so nothing differs from the background and there is no box.
  EXPECT_EQ(TrimColorCrop(plain.get(), 0, &white, nullptr, nullptr), nullptr);

  plain->SetPixelRGBValue(5, 7, 0);
  RECT r{};
  ImagePtr small(TrimColorCrop(plain.get(), 0, &white, &r, nullptr));
  ASSERT_TRUE(small);
  // One differing pixel gives a box with equal edges, which a crop would refuse. The box is
  // widened by one to the right and down: (5, 7) to (6, 8).
  EXPECT_EQ(small->GetWidth(), 2u);
  EXPECT_EQ(small->GetHeight(), 2u);
  EXPECT_EQ(RawPixel(*small, 0, 0), 0u);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 8);
  // At tolerance 255 even black counts as background.
  EXPECT_EQ(TrimColorCrop(plain.get(), 255, &white, nullptr, nullptr), nullptr);

  plain->SetPixelRGBValue(5, 7, white);
  plain->SetPixelRGBValue(99, 99, 0);
  ImagePtr corner(TrimColorCrop(plain.get(), 0, &white, &r, nullptr));
  ASSERT_TRUE(corner);
  // At the last column and row there is no room to widen outwards, so the box grows to the left
  // and up. The black pixel is then at (1, 1).
  EXPECT_EQ(r.left, 98);
  EXPECT_EQ(r.top, 98);
  EXPECT_EQ(RawPixel(*corner, 1, 1), 0u);

  ImagePtr box = MakePatternImage(30, 20, 24);
  for (UINT y = 0; y < 20; ++y)
    for (UINT x = 0; x < 30; ++x)
      if (x < 4 || x > 25 || y < 3 || y > 16) box->SetPixelRGBValue(x, y, 0x00102030);
  const UINT background = 0x00112233;
  // The border 0x102030 differs from the background by 1, 2 and 3 in its channels, well within
  // 0x23 = 35, so it is cut away although it is not an exact match.
  RECT found = FindTrimRect(box.get(), 0x23, &background, nullptr, nullptr);
  EXPECT_EQ(found.left, 4);
  EXPECT_EQ(found.top, 3);
  EXPECT_EQ(found.right, 25);
  EXPECT_EQ(found.bottom, 16);
}

TEST_F(Geometry, TrimStaysInsideOnePixelHighImages) {
  const UINT white = 0x00FFFFFF;
  for (auto [w, h] : {std::pair{1u, 9u}, std::pair{9u, 1u}}) {
    ImagePtr line(new CKIPImage);
    line->CreateSized(w, h, 24);
    line->SetPixelRGBValue(w - 1, h - 1, 0);
    RECT found = FindTrimRect(line.get(), 0, &white, nullptr, nullptr);
    EXPECT_LE(found.right, static_cast<LONG>(w));
    // Along an axis of one pixel the box cannot be widened inside the image, so no crop results.
    EXPECT_EQ(TrimColorCrop(line.get(), 0, &white, nullptr, nullptr), nullptr);
  }
}

TEST_F(Geometry, EscapeBetweenRowsLeavesNoResult) {
  ImagePtr source = MakePatternImage(40, 10, 8);
  DrainKeyMessages();
  g_progress.clear();
  g_escapeAfter = 3;
  // The steps of 0.1 show that the walk goes over the ten source rows, not the forty rows of the
  // result.
  EXPECT_EQ(Rotate90(source.get(), RecordProgressAndEscape), nullptr);
  g_escapeAfter = -1;
  // Row 4 ran with Escape waiting; its report never came.
  EXPECT_EQ(g_progress, (std::vector<double>{0.0, 0.1, 0.2, 0.3}));
  // The next operation starts afresh.
  ImagePtr again(Rotate90(source.get(), nullptr));
  EXPECT_TRUE(again);
}

TEST_F(Geometry, EscapeDuringTheTrimSearchGivesNullWithoutTheCropsReport) {
  ImagePtr source = MakePatternImage(20, 20, 24);
  const UINT white = 0x00FFFFFF;
  DrainKeyMessages();
  g_progress.clear();
  g_escapeAfter = 2;
  EXPECT_EQ(TrimColorCrop(source.get(), 0, &white, nullptr, RecordProgressAndEscape), nullptr);
  g_escapeAfter = -1;
  ASSERT_EQ(g_progress.size(), 3u);
  // The crop phase would open with a report of 0.0. A last report other than that shows the stop
  // came during the search.
  EXPECT_NE(g_progress.back(), 0.0);
}

}  // namespace
