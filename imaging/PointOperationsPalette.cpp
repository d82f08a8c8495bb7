/*
 * Adjusts palette entries in place for brightness, contrast and gamma, and builds the grey table
 * of a contrast stretch from the histogram of an 8-bit image. The functions that take raw entries
 * do the arithmetic; those that take an image hand them its palette and then call
 * UpdateColorTable. Only the contrast stretch reads pixels here, and its result goes to the
 * caller's table, not into the image. The trim function just reorders the bytes of a colour before
 * it calls the crop.
 */
#include "imaging/PointOperationsPalette.h"

#include <algorithm>
#include <cmath>

#include "imaging/ColorTables.h"
#include "imaging/GeometryOperations.h"
#include "imaging/PointOperationsCommon.h"

using namespace kip::point;

namespace {

// Null, invalid, 1-bit and 24-bit images are all turned away here, so the image functions below
// repeat none of these tests.
bool HasOwnPalette(const CKIPImage* image) {
  return image && image->IsValid() && image->GetBitsPerPixel() != 1 && image->GetBitsPerPixel() != 24;
}

}  // namespace

void AdjustPaletteBrightnessContrast(RGBQUAD* entries, UINT count, int32_t brightness, int32_t contrast) {
  if (!entries) return;
  // Brightness 20 gives b = 51 and contrast 50 gives c = 0.5, so level 100 becomes 100 - 14 + 51 =
  // 137. Levels clamped at 0 or 255 merge, so a second call with the opposite settings does not
  // restore the entries.
  const double b = BrightnessOffset(brightness), c = ContrastFactor(contrast);
  for (UINT i = 0; i < count; ++i) {
    entries[i].rgbRed = BrightnessContrastLevel(entries[i].rgbRed, b, c);
    entries[i].rgbGreen = BrightnessContrastLevel(entries[i].rgbGreen, b, c);
    entries[i].rgbBlue = BrightnessContrastLevel(entries[i].rgbBlue, b, c);
  }
}

void ImageBrightnessContrastByPalette(CKIPImage* image, int32_t brightness, int32_t contrast) {
  if (!HasOwnPalette(image)) return;
  AdjustPaletteBrightnessContrast(image->GetPalette(), image->GetPaletteCount(), brightness, contrast);
  image->UpdateColorTable();
}

void ApplyPaletteGamma(RGBQUAD* entries, UINT count, double gammaRed, double gammaGreen, double gammaBlue) {
  // The negated test refuses a NaN gamma as well, and one bad gamma leaves all three channels
  // alone.
  if (!entries || !(gammaRed > 0.0 && gammaGreen > 0.0 && gammaBlue > 0.0)) return;
  // The exponent is the reciprocal, so a gamma above 1 brightens: with gamma 2, level 64 becomes
  // 255 x (64 / 255)^0.5 = 127.7, cut to 127.
  const double eR = 1.0 / gammaRed, eG = 1.0 / gammaGreen, eB = 1.0 / gammaBlue;
  for (UINT i = 0; i < count; ++i) {
    entries[i].rgbRed = GammaLevel(entries[i].rgbRed, eR);
    entries[i].rgbGreen = GammaLevel(entries[i].rgbGreen, eG);
    entries[i].rgbBlue = GammaLevel(entries[i].rgbBlue, eB);
  }
}

void ImageGammaByPalette(CKIPImage* image, double gammaRed, double gammaGreen, double gammaBlue) {
  if (!HasOwnPalette(image)) return;
  ApplyPaletteGamma(image->GetPalette(), image->GetPaletteCount(), gammaRed, gammaGreen, gammaBlue);
  image->UpdateColorTable();
}

void AutoContrastPalette(const CKIPImage* image, const RECT* rect, RGBQUAD* table, double clipFraction,
                         int32_t ignoreLow, int32_t ignoreHigh) {
  if (!table) return;
  // Both level scans must stay inside the histogram.
  ignoreLow = std::clamp(ignoreLow, 0, 255);
  // ignoreLow 10 and ignoreHigh 5 give upper = 251. Where the limits cross, as with 200 and 100
  // (upper 156), upper becomes 201; the cap at 255 keeps it a valid index when ignoreLow is 255.
  ignoreHigh = std::max(ignoreHigh, 1);
  int32_t upper = 256 - ignoreHigh;
  if (upper < ignoreLow) upper = ignoreLow + 1;
  upper = std::min(upper, 255);
  // The ramp is written before the image is checked, so each early return below leaves a filled
  // table.
  BuildGrayRampPalette(table);
  if (!image || !image->IsValid() || image->GetBitsPerPixel() != 8 || !image->IsGrayPalette()) return;
  const LONG width = static_cast<LONG>(image->GetWidth()), height = static_cast<LONG>(image->GetHeight());
  const RECT area = rect ? *rect : RECT{0, 0, width - 1, height - 1};
  const LONG left = std::max<LONG>(area.left, 0), top = std::max<LONG>(area.top, 0);
  const LONG right = std::min<LONG>(area.right, width - 1), bottom = std::min<LONG>(area.bottom, height - 1);
  uint32_t hist[256] = {};
  for (LONG y = top; y < bottom; ++y) {
    const BYTE* row = image->GetRow(static_cast<UINT>(y));
    for (LONG x = left; x < right; ++x) ++hist[row[x]];
  }
  uint64_t total = 0;
  for (int32_t i = ignoreLow; i < upper; ++i) total += hist[i];
  // Pixels to pass from each end: 1000 counted pixels and a fraction of 0.02 give 20. With a
  // target of 0 each scan stops at the first occupied level it meets, since empty levels are
  // skipped.
  const double target = std::trunc(static_cast<double>(total) * clipFraction);
  int32_t low = 0, high = 0;
  bool foundHigh = false;
  uint64_t cum = 0;
  for (int32_t i = ignoreLow; i <= 255; ++i) {
    if (!hist[i]) continue;
    cum += hist[i];
    if (static_cast<double>(cum) >= target) {
      low = i;
      break;
    }
  }
  cum = 0;
  for (int32_t i = upper; i >= 1; --i) {
    if (!hist[i]) continue;
    cum += hist[i];
    if (static_cast<double>(cum) >= target) {
      high = i;
      foundHigh = true;
      break;
    }
  }
  // Equal levels, as in an image of a single grey, would make the division below divide by zero.
  // An empty histogram also ends here, because no high level was found.
  if (!foundHigh || low >= high) return;
  // With low 50 and high 200, level 125 becomes 75 / 150 x 255 = 127.5, cut to 127.
  for (int32_t i = 0; i < 256; ++i) {
    BYTE level;
    if (i < low)
      level = 0;
    else if (i > high)
      level = 255;
    else
      level = static_cast<BYTE>(
          std::min(255, TruncToInt(static_cast<double>(i - low) / static_cast<double>(high - low) * 255.0)));
    table[i] = RGBQUAD{level, level, level, 0};
  }
}

void ComputeAutoContrastPalette(const CKIPImage* image, const RECT* rect, RGBQUAD* table, UINT clipPercent,
                                int32_t ignoreLow, int32_t ignoreHigh) {
  AutoContrastPalette(image, rect, table, static_cast<double>(clipPercent) / 100.0, ignoreLow, ignoreHigh);
}

CKIPImage* TrimColorCropByColorRef(const CKIPImage* image, UINT tolerance, COLORREF background, RECT* foundRect,
                                   ImageProgressCallback progress) {
  // A COLORREF has red in its low byte, but the trim colour is built with blue there: 0x00112233
  // becomes 0x00332211.
  const UINT blue = (background >> 16) & 0xFF, green = (background >> 8) & 0xFF, red = background & 0xFF;
  const UINT trim = (red << 16) | (green << 8) | blue;
  return TrimColorCrop(image, tolerance, &trim, foundRect, progress);
}
