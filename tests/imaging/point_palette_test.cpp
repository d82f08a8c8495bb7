/*
 * Checks the palette-side point operations (brightness and contrast, gamma, automatic contrast)
 * against plain double-precision formulas kept here, and trimming by COLORREF against its sibling
 * that takes the colour in another byte order. Seeded random entries or images go through the
 * library call and the reference, and the results must agree to the byte. Each test builds its own
 * data, so the tests can run in any order. Several calls pass null pointers, where coming back at
 * all is part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ImageFixtures.h"
#include "PointFixtures.h"
#include "imaging/ColorTables.h"
#include "imaging/GeometryOperations.h"
#include "imaging/PointOperationsPalette.h"

namespace {

using pointfx::Kind;

// The clamp comes after both terms are summed, so brightness can take back an overshoot from
// contrast: 200 with brightness -100 and contrast 300 gives 200 + 216 - 255 = 161, where clamping
// in between would give 0. The 0.5 is added after the clamp; 255.5 still truncates to 255.
BYTE RefBrightness(double v, int32_t brightness, int32_t contrast) {
  const double b = brightness / 100.0 * 255.0, c = contrast / 100.0;
  return static_cast<BYTE>(std::trunc(std::clamp((v + (v - 128) * c) + b, 0.0, 255.0) + 0.5));
}

BYTE RefGamma(double v, double e) { return static_cast<BYTE>(std::trunc(std::min(255.0, 255.0 * std::pow(v / 255.0, e)))); }

std::vector<RGBQUAD> RandomEntries(uint32_t seed) {
  pointfx::Random random(seed);
  std::vector<RGBQUAD> entries(256);
  for (auto& q : entries) q = RGBQUAD{BYTE(random.Next()), BYTE(random.Next()), BYTE(random.Next()), BYTE(random.Next())};
  // Black and white are present whatever the seed, so both ends of the value range are met. Their
  // non-zero reserved bytes would reveal a function that clears that byte.
  entries[0] = RGBQUAD{0, 0, 0, 1};
  entries[1] = RGBQUAD{255, 255, 255, 2};
  return entries;
}

TEST(PointPalette, EntriesFollowTheValueFunctionsAndKeepTheirReservedByte) {
  const int32_t bc[][2] = {{0, 0}, {25, -40}, {-100, 300}, {100, 100}};
  for (auto& p : bc) {
    std::vector<RGBQUAD> entries = RandomEntries(7);
    const std::vector<RGBQUAD> before = entries;
    // The count is 200 although 256 entries exist: the last 56 must come back untouched.
    AdjustPaletteBrightnessContrast(entries.data(), 200, p[0], p[1]);
    for (UINT i = 0; i < 256; ++i) {
      const RGBQUAD& q = before[i];
      const bool inside = i < 200;
      EXPECT_EQ(entries[i].rgbRed, inside ? RefBrightness(q.rgbRed, p[0], p[1]) : q.rgbRed) << i;
      EXPECT_EQ(entries[i].rgbGreen, inside ? RefBrightness(q.rgbGreen, p[0], p[1]) : q.rgbGreen) << i;
      EXPECT_EQ(entries[i].rgbBlue, inside ? RefBrightness(q.rgbBlue, p[0], p[1]) : q.rgbBlue) << i;
      EXPECT_EQ(entries[i].rgbReserved, q.rgbReserved);
    }
  }
  std::vector<RGBQUAD> entries = RandomEntries(8);
  const std::vector<RGBQUAD> before = entries;
  ApplyPaletteGamma(entries.data(), 256, 0.5, 1.0, 2.5);
  for (UINT i = 0; i < 256; ++i) {
    EXPECT_EQ(entries[i].rgbRed, RefGamma(before[i].rgbRed, 2.0));
    EXPECT_EQ(entries[i].rgbGreen, before[i].rgbGreen);
    EXPECT_EQ(entries[i].rgbBlue, RefGamma(before[i].rgbBlue, 0.4));
  }
}

TEST(PointPalette, UnusableInputChangesNothing) {
  std::vector<RGBQUAD> entries = RandomEntries(9);
  const std::vector<RGBQUAD> before = entries;
  // One bad gamma, here the green one, must stop the whole call: red and blue get a usable 1.5 and
  // would change if the channels were judged one by one.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    ApplyPaletteGamma(entries.data(), 256, 1.5, bad, 1.5);
  AdjustPaletteBrightnessContrast(entries.data(), 0, 50, 50);
  EXPECT_EQ(std::memcmp(entries.data(), before.data(), 256 * sizeof(RGBQUAD)), 0);
  ApplyPaletteGamma(nullptr, 256, 2, 2, 2);
  AdjustPaletteBrightnessContrast(nullptr, 256, 2, 2);

  for (Kind kind : {Kind::OneBit, Kind::TrueColour}) {
    ImagePtr image = pointfx::MakeRandomImage(5, 4, kind, 1);
    ImagePtr before(image->Clone(true));
    ImageBrightnessContrastByPalette(image.get(), 50, 50);
    ImageGammaByPalette(image.get(), 2, 2, 2);
    EXPECT_TRUE(pointfx::SamePalette(*image, *before));
    EXPECT_TRUE(pointfx::SameMemory(*image, *before));
  }
  ImageBrightnessContrastByPalette(nullptr, 1, 1);
  ImageGammaByPalette(nullptr, 1, 1, 1);
}

// The viewer's live adjustment: the palette and the drawn colour table
// change, the pixels do not.
TEST(PointPalette, ImageFormsChangeThePaletteAndTheColourTableOnly) {
  ImagePtr image = pointfx::MakeRandomImage(6, 3, Kind::Grey, 2);
  const std::vector<uint32_t> pixels = PicturePixels(*image);
  ImageBrightnessContrastByPalette(image.get(), 20, 0);
  ImageGammaByPalette(image.get(), 2, 2, 2);
  // Entry 100 passes through both steps in the order of the calls: 100 + 51 = 151, then 255 *
  // sqrt(151 / 255) = 196.2, stored as 196. The middle value is a byte because the second call
  // starts from the palette the first one left.
  const BYTE expected = RefGamma(RefBrightness(100, 20, 0), 0.5);
  EXPECT_EQ(image->GetPalette()[100].rgbGreen, expected);
  EXPECT_EQ(PicturePixels(*image), pixels);
  RGBQUAD table[256];
  HDC dc = CreateCompatibleDC(nullptr);
  // GDI reads a DIB section's colour table through a device context that has the bitmap selected;
  // the old object goes back in before the context is deleted.
  HGDIOBJ old = SelectObject(dc, image->GetBitmapHandle());
  ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 256u);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(table[100].rgbGreen, expected);
}

// Plainly from the formula, for the whole image or a clamped rectangle whose
// right column and bottom row are left out.
void RefAutoContrast(const CKIPImage* image, const RECT& rect, RGBQUAD* table, double clip, int ignoreLow,
                     int ignoreHigh) {
  // The levels counted into the total run from ignoreLow to upper - 1: 3 and 15 give 3..240. When
  // the margins cross, one level remains: 100 and 200 give 56, below 100, so upper becomes 101.
  // The pairs tested keep upper within 101..255, so the downward scan starts inside the histogram.
  int upper = 256 - ignoreHigh;
  if (upper < ignoreLow) upper = ignoreLow + 1;
  BuildGrayRampPalette(table);
  if (!image->IsGrayPalette()) return;
  const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
  const LONG right = std::min<LONG>(rect.right, image->GetWidth() - 1);
  const LONG bottom = std::min<LONG>(rect.bottom, image->GetHeight() - 1);
  std::vector<double> hist(256);
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) ++hist[image->GetRow(y)[x]];
  double total = 0;
  for (int i = ignoreLow; i < upper; ++i) total += hist[i];
  // Only an occupied level can stop a scan, so a target of 0 still finds the first level that has
  // pixels.
  const double target = std::trunc(total * clip);
  int low = 0, high = -1;
  double cum = 0;
  for (int i = ignoreLow; i <= 255; ++i)
    if (hist[i] && (cum += hist[i]) >= target) {
      low = i;
      break;
    }
  cum = 0;
  for (int i = upper; i >= 1; --i)
    if (hist[i] && (cum += hist[i]) >= target) {
      high = i;
      break;
    }
  // An area without pixels leaves high at -1 and a single level makes low equal high; the ramp
  // built above then stands, and the division below never sees a zero span.
  if (high < 0 || low >= high) return;
  for (int i = 0; i < 256; ++i) {
    // With low 60 and high 149, level 100 becomes 40 / 89 * 255 = 114.6, truncated to 114.
    const BYTE v = i < low ? 0 : i > high ? 255 : BYTE(std::min(255.0, std::trunc(double(i - low) / (high - low) * 255)));
    table[i] = RGBQUAD{v, v, v, 0};
  }
}

TEST(PointPalette, AutoContrastTableMatchesItsReference) {
  ImagePtr image = pointfx::MakeRandomImage(23, 17, Kind::Grey, 4);
  // Narrow the levels so that the stretch shows.
  for (UINT y = 0; y < 17; ++y)
    for (UINT x = 0; x < 23; ++x) image->GetRow(y)[x] = BYTE(60 + image->GetRow(y)[x] % 90);
  // On this 23 x 17 image the second rectangle clamps to the same area as the first, and the last
  // one has no columns.
  const RECT rects[] = {{0, 0, 22, 16}, {-5, -5, 100, 100}, {3, 2, 9, 12}, {5, 5, 5, 9}};
  const int ignores[][2] = {{3, 15}, {0, 1}, {100, 200}};
  for (const RECT& rect : rects)
    for (auto& ig : ignores)
      for (double clip : {0.0, 0.02, 0.3}) {
        RGBQUAD fast[256], expected[256];
        AutoContrastPalette(image.get(), &rect, fast, clip, ig[0], ig[1]);
        RefAutoContrast(image.get(), rect, expected, clip, ig[0], ig[1]);
        EXPECT_EQ(std::memcmp(fast, expected, sizeof fast), 0)
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << " ignore " << ig[0] << "/"
            << ig[1] << " clip " << clip;
      }
  RGBQUAD byPercent[256], byFraction[256];
  ComputeAutoContrastPalette(image.get(), nullptr, byPercent, 2, 3, 15);
  AutoContrastPalette(image.get(), nullptr, byFraction, 0.02, 3, 15);
  EXPECT_EQ(std::memcmp(byPercent, byFraction, sizeof byPercent), 0);
  // Level 60 is the lowest the picture can hold, so a stretch sends it to 0; a table left as the
  // ramp would have 60 here.
  EXPECT_EQ(byPercent[60].rgbRed, 0);
}

// Ignore counts outside the histogram are held inside it; a colour image
// or none leaves the grey ramp.
TEST(PointPalette, AutoContrastStaysInsideTheHistogramAndFallsBackToTheRamp) {
  ImagePtr grey = pointfx::MakeRandomImage(9, 9, Kind::Grey, 5);
  ImagePtr colour = pointfx::MakeRandomImage(9, 9, Kind::ColourPalette, 5);
  RGBQUAD ramp[256];
  BuildGrayRampPalette(ramp);
  RGBQUAD table[256];
  for (auto ig : {std::pair{-50, 0}, std::pair{255, -3}, std::pair{900, 1}, std::pair{0, 100000}}) {
    AutoContrastPalette(grey.get(), nullptr, table, 0.1, ig.first, ig.second);
    EXPECT_EQ(table[0].rgbReserved, 0);
  }
  AutoContrastPalette(colour.get(), nullptr, table, 0.1, 3, 15);
  EXPECT_EQ(std::memcmp(table, ramp, sizeof ramp), 0);
  AutoContrastPalette(nullptr, nullptr, table, 0.1, 3, 15);
  EXPECT_EQ(std::memcmp(table, ramp, sizeof ramp), 0);
  AutoContrastPalette(grey.get(), nullptr, nullptr, 0.1, 3, 15);
}

TEST(PointPalette, TrimByColorRefTurnsTheColourAround) {
  ImagePtr image(new CKIPImage);
  image->Create("t", 6, 5, 1, 1, 24);
  const COLORREF background = RGB(10, 20, 30);
  for (UINT y = 0; y < 5; ++y)
    for (UINT x = 0; x < 6; ++x) image->SetPixelColorRef(x, y, background);
  image->SetPixelColorRef(2, 1, RGB(200, 20, 30));
  image->SetPixelColorRef(3, 3, RGB(10, 20, 31));
  RECT found{};
  ImagePtr trimmed(TrimColorCropByColorRef(image.get(), 0, background, &found, nullptr));
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(found.left, 2);
  EXPECT_EQ(found.top, 1);
  EXPECT_EQ(found.right, 3);
  EXPECT_EQ(found.bottom, 3);
  RECT direct{};
  // The same colour with red in the high byte; as a COLORREF it is 0x001E140A. Without the swap no
  // pixel would match the background.
  const UINT rgb = 0x000A141E;
  ImagePtr expected(TrimColorCrop(image.get(), 0, &rgb, &direct, nullptr));
  EXPECT_TRUE(pointfx::SameMemory(*trimmed, *expected));
}

}  // namespace
