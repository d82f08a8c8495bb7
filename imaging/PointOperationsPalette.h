// Point operations on palettes: the viewer adjusts brightness, contrast and
// gamma of an 8-bit image live by changing at most 256 entries and no pixel,
// and builds the stretched table of its enhanced spot view. None of them
// polls Escape or reports progress; input they do not take changes nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

void AdjustPaletteBrightnessContrast(RGBQUAD* entries, UINT count, int32_t brightness, int32_t contrast);
// For a valid image that is neither 1- nor 24-bit: its own palette, then
// its colour table.
void ImageBrightnessContrastByPalette(CKIPImage* image, int32_t brightness, int32_t contrast);

// Nothing changes when a gamma is not above 0 or entries is null.
void ApplyPaletteGamma(RGBQUAD* entries, UINT count, double gammaRed, double gammaGreen, double gammaBlue);
void ImageGammaByPalette(CKIPImage* image, double gammaRed, double gammaGreen, double gammaBlue);

// Fills table[256] with the grey ramp stretched between the levels where
// clipFraction of the pixels of rect (right and bottom exclusive, null for
// the whole image) lies below and above, levels below ignoreLow and the top
// ignoreHigh levels left out. The plain ramp when the image is not grey or
// the levels meet. ignoreLow is held to 0 .. 255 and ignoreHigh to at least 1.
void AutoContrastPalette(const CKIPImage* image, const RECT* rect, RGBQUAD* table, double clipFraction,
                         int32_t ignoreLow, int32_t ignoreHigh);
void ComputeAutoContrastPalette(const CKIPImage* image, const RECT* rect, RGBQUAD* table, UINT clipPercent,
                                int32_t ignoreLow, int32_t ignoreHigh);

// The filter chain's trim: background is a COLORREF (0x00BBGGRR).
CKIPImage* TrimColorCropByColorRef(const CKIPImage* image, UINT tolerance, COLORREF background, RECT* foundRect,
                                   ImageProgressCallback progress);
