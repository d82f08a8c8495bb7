/*
 * Takes colours apart into channels, computes on each and packs them again. The grey conversions
 * all end in GrayLevelOfRgb, and the contrast choices start from that grey level. The CDC and CWnd
 * forms of the inch conversions only unwrap their handle; the HDC and HWND forms do the work and
 * handle null.
 */
#include "support/ColorArithmetic.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Red(COLORREF c) { return GetRValue(c); }
int Green(COLORREF c) { return GetGValue(c); }
int Blue(COLORREF c) { return GetBValue(c); }

BYTE ClampRoundHalfUp(double value) {
  // Clamped before rounding, so the byte cannot wrap: 300 becomes 255, and 255.5 is cut back to
  // 255.
  value = std::clamp(value, 0.0, 255.0);
  return static_cast<BYTE>(static_cast<int>(value + 0.5));
}

int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

UINT SwapRedAndBlue(COLORREF color) {
  // Its own inverse for 24-bit colours: 0x102030 becomes 0x302010. The top byte is dropped.
  return (static_cast<UINT>(Red(color)) << 16) | (static_cast<UINT>(Green(color)) << 8) |
         static_cast<UINT>(Blue(color));
}

BYTE GrayLevelOfRgb(BYTE red, BYTE green, BYTE blue) {
  // Keeps greys exact. The weights below add up to 249, not 256, so a grey of 200 would otherwise
  // come out as 194.
  if (red == green && green == blue) return red;
  const int gray = (71 * red + 150 * green + 28 * blue) >> 8;
  return static_cast<BYTE>(std::min(gray, 255));
}

BYTE PixelValueToGray(UINT pixelValue) {
  return GrayLevelOfRgb(static_cast<BYTE>(pixelValue >> 16), static_cast<BYTE>(pixelValue >> 8),
                        static_cast<BYTE>(pixelValue));
}

BYTE ColorToGray(COLORREF color) {
  return GrayLevelOfRgb(static_cast<BYTE>(Red(color)), static_cast<BYTE>(Green(color)),
                        static_cast<BYTE>(Blue(color)));
}

bool IsWithinTolerance(int a, int b, UINT tolerance) {
  return static_cast<UINT>(std::abs(a - b)) <= tolerance;
}

bool ColorsMatch(COLORREF a, COLORREF b, UINT tolerance) {
  return IsWithinTolerance(Red(a), Red(b), tolerance) &&
         IsWithinTolerance(Green(a), Green(b), tolerance) &&
         IsWithinTolerance(Blue(a), Blue(b), tolerance);
}

bool IsRedDominant(COLORREF c) { return Red(c) > Green(c) && Red(c) > Blue(c); }
bool IsGreenDominant(COLORREF c) { return Green(c) > Red(c) && Green(c) > Blue(c); }
bool IsBlueDominant(COLORREF c) { return Blue(c) > Red(c) && Blue(c) > Green(c); }

COLORREF ScaleRgb(BYTE red, BYTE green, BYTE blue, double factor) {
  return RGB(ClampRoundHalfUp(red * factor), ClampRoundHalfUp(green * factor),
             ClampRoundHalfUp(blue * factor));
}

COLORREF ScaleColor(COLORREF color, double factor) {
  if (color == CLR_NONE) return color;
  return ScaleRgb(static_cast<BYTE>(Red(color)), static_cast<BYTE>(Green(color)),
                  static_cast<BYTE>(Blue(color)), factor);
}

COLORREF InvertColor(COLORREF color) {
  if (color == CLR_NONE) return color;
  return RGB(255 - Red(color), 255 - Green(color), 255 - Blue(color));
}

// A factor of 0 gives a, 1 gives b; outside that range a channel may leave the byte. The step is
// cut toward a: a quarter of the way from 10 to 20 is 12, from 20 to 10 it is 18.
COLORREF BlendColors(COLORREF a, COLORREF b, double factor) {
  auto channel = [factor](int from, int to) {
    return static_cast<BYTE>(from + static_cast<int>((to - from) * factor));
  };
  return RGB(channel(Red(a), Red(b)), channel(Green(a), Green(b)), channel(Blue(a), Blue(b)));
}

COLORREF EnsureContrastingColor(COLORREF color, COLORREF background) {
  const bool colorDark = ColorToGray(color) <= 128;
  const bool backgroundDark = ColorToGray(background) <= 128;
  // A grey of 128 still counts as dark. When both lie on the same side the colour is inverted:
  // 0x202020 on black becomes 0xDFDFDF.
  return colorDark != backgroundDark ? color : InvertColor(color);
}

COLORREF ContrastingTextColor(COLORREF background) {
  const COLORREF yellow = 0x0000FFFF;
  const COLORREF blue = 0x00FF0000;
  const BYTE gray = ColorToGray(background);
  // The very dark and very light backgrounds are settled first, so dominance matters only between
  // 64 and 200: pure red has grey 70 and gets yellow.
  if (gray <= 64) return yellow;
  if (gray >= 200) return blue;
  if (IsRedDominant(background) || IsGreenDominant(background) || IsBlueDominant(background))
    return yellow;
  return InvertColor(background);
}

// Maps 0..255 onto the full range of the depth: at 12 bits, 128 gives 4095 * 128 / 255 = 2055.5,
// rounded to 2056. The result holds 16 bits at most.
uint16_t ScaleByteToBitDepth(int bits, int level) {
  const double top = static_cast<double>((1u << bits) - 1u);
  return static_cast<uint16_t>(RoundHalfUp(top * level / 255.0));
}

bool IsHighColorDisplay() {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return false;
  // Planes count too, as a planar display spreads a pixel's bits over them.
  const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  DeleteDC(dc);
  return depth > 8;
}

int InchesToDeviceUnits(double inches, HDC dc, bool horizontal) {
  if (!dc) return 0;
  return RoundHalfUp(inches * GetDeviceCaps(dc, horizontal ? LOGPIXELSX : LOGPIXELSY));
}

int InchesToPixels(double inches, HWND window, bool horizontal) {
  // Kept in a variable because the DC must be released for the same window it was taken from.
  HWND target = window ? window : GetDesktopWindow();
  HDC dc = GetDC(target);
  if (!dc) return 50;
  const int units = InchesToDeviceUnits(inches, dc, horizontal);
  ReleaseDC(target, dc);
  return units;
}

int InchesToDeviceUnits(double inches, CDC* dc, bool horizontal) {
  return InchesToDeviceUnits(inches, dc ? dc->GetSafeHdc() : nullptr, horizontal);
}

int InchesToPixels(double inches, CWnd* window, bool horizontal) {
  return InchesToPixels(inches, window ? window->GetSafeHwnd() : nullptr, horizontal);
}
