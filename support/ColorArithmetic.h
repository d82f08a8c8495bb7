// Colour arithmetic on COLORREF values (0x00BBGGRR) and on pixel values
// (0x00RRGGBB, the byte order of a 24-bit DIB pixel or a palette entry read
// as a little-endian u32), and the display checks the painters need.
#pragma once

#include <windows.h>
#include <commctrl.h>  // CLR_NONE

#include <cstdint>

#include "framework/CDC.h"
#include "framework/CWnd.h"

UINT SwapRedAndBlue(COLORREF color);
BYTE GrayLevelOfRgb(BYTE red, BYTE green, BYTE blue);
BYTE PixelValueToGray(UINT pixelValue);
BYTE ColorToGray(COLORREF color);
bool IsWithinTolerance(int a, int b, UINT tolerance);
bool ColorsMatch(COLORREF a, COLORREF b, UINT tolerance);
bool IsRedDominant(COLORREF color);
bool IsGreenDominant(COLORREF color);
bool IsBlueDominant(COLORREF color);
COLORREF ScaleRgb(BYTE red, BYTE green, BYTE blue, double factor);
COLORREF ScaleColor(COLORREF color, double factor);
COLORREF InvertColor(COLORREF color);
COLORREF BlendColors(COLORREF a, COLORREF b, double factor);
COLORREF EnsureContrastingColor(COLORREF color, COLORREF background);
COLORREF ContrastingTextColor(COLORREF background);
// Returned unsigned: (2^16 - 1) does not fit the signed 16 bits a short offers.
uint16_t ScaleByteToBitDepth(int bits, int level);
bool IsHighColorDisplay();
// 0 without a DC.
int InchesToDeviceUnits(double inches, CDC* dc, bool horizontal);
int InchesToDeviceUnits(double inches, HDC dc, bool horizontal);
// window NULL measures on the desktop window's DC; 50 when no DC can be had.
int InchesToPixels(double inches, CWnd* window, bool horizontal);
int InchesToPixels(double inches, HWND window, bool horizontal);
