// Point operations on 1-, 8- and 24-bit images: each pixel value (or each
// palette entry) becomes a function of itself, through a 256-entry table
// where the table is built from the parameters or from the image's own
// statistics. Every operation returns a new image owned by the caller and
// leaves the source unchanged; null for a null or invalid source, a kind it
// does not take, a result that cannot be made, or Escape.
//
// Kinds: 1-bit; grey (8-bit with a grey palette); colour palette (any other
// 8-bit image); 24-bit. A key colour is a COLORREF, 0xFFFFFFFF for none;
// pixels of the key colour are left as they are. A sample image, when given,
// supplies the statistics in place of the source (8-bit samples only).
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

// A new 8-bit grey-ramp image of the luminance of every pixel (an index
// without a palette entry counts as black).
CKIPImage* ConvertToGray8(const CKIPImage* source, ImageProgressCallback progress);

// 24-bit and grey images have their bytes complemented; 1-bit images every
// byte of every row; colour-palette images their palette instead.
CKIPImage* InvertImage(const CKIPImage* source, ImageProgressCallback progress);
// The in-place steps of InvertImage; false for another kind or on Escape.
bool InvertImage1Bit(CKIPImage* image, ImageProgressCallback progress);
bool InvertPalette(CKIPImage* image, ImageProgressCallback progress);

// Brightness and contrast in signed percent; 8- and 24-bit images. A
// colour-palette image keeps its pixels and has its palette adjusted.
CKIPImage* AdjustBrightnessContrast(const CKIPImage* source, int32_t brightness, int32_t contrast, COLORREF key,
                                    ImageProgressCallback progress);

// The statistics operations take grey images only.
CKIPImage* EqualizeHistogram(const CKIPImage* source, const CKIPImage* sample, ImageProgressCallback progress);
CKIPImage* NormalizeImage(const CKIPImage* source, const CKIPImage* sample, ImageProgressCallback progress);
// Stretches the levels between the low and the high percentile (fractions
// of the pixels of levels 1 to 254) to the whole range; an unchanged copy
// when the two meet.
CKIPImage* NormalizeAdaptive(const CKIPImage* source, double lowFraction, double highFraction,
                             const CKIPImage* sample, ImageProgressCallback progress);
CKIPImage* NormalizeAdaptiveByPercent(const CKIPImage* source, UINT lowPercent, UINT highPercent,
                                      const CKIPImage* sample, ImageProgressCallback progress);
// The viewer's automatic brightness and contrast: 2 % clipped at each end.
CKIPImage* AutoBrightnessContrast(const CKIPImage* source, ImageProgressCallback progress);

// Per-channel gamma; a gamma not above 0, or a 1-bit source, gives an
// unchanged copy. Grey images take the mean of the three inverse gammas;
// colour-palette images have their palette changed.
CKIPImage* ApplyGamma(const CKIPImage* source, double gammaRed, double gammaGreen, double gammaBlue, COLORREF key,
                      ImageProgressCallback progress);

// Maps black to 0, mid to 128 and white to 255 (grey images only).
CKIPImage* ApplyLevel(const CKIPImage* source, UINT black, UINT mid, UINT white, ImageProgressCallback progress);
UINT LevelMap(UINT value, UINT black, UINT mid, UINT white);

// Logarithmic lightening and its inverse, strength 1 to 100 (grey images).
CKIPImage* DynamicLighten(const CKIPImage* source, UINT strength, ImageProgressCallback progress);
CKIPImage* DynamicDarken(const CKIPImage* source, UINT strength, ImageProgressCallback progress);
