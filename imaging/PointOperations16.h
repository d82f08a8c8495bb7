// Point operations on 16-bit grey images. An image of b significant bits
// holds the values 0 .. M, M = 2^b - 1, and every operation computes in that
// range. Each returns a new image owned by the caller (the source's size,
// stride, bits and resolutions) or null for a null or invalid source, no
// memory, or Escape.
//
// Values above M (bits set above the significant ones) are mapped by the
// operation's formula where it has one; where a table built from the
// image's histogram defines the mapping, they count and map as M.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage16Bit.h"

// To 0 .. M - 1 by the cumulative histogram.
CKIPImage16Bit* EqualizeHistogram16(const CKIPImage16Bit* source, ImageProgressCallback progress);
// The source's minimum to 0 and its maximum to M.
CKIPImage16Bit* NormalizeImage16(const CKIPImage16Bit* source, ImageProgressCallback progress);
// The low and the high percentile of the values 1 .. M - 1 stretched to 0
// and M; an unchanged copy when the two meet.
CKIPImage16Bit* NormalizeAdaptive16(const CKIPImage16Bit* source, double lowFraction, double highFraction,
                                    ImageProgressCallback progress);
CKIPImage16Bit* NormalizeAdaptiveByPercent16(const CKIPImage16Bit* source, UINT lowPercent, UINT highPercent,
                                             ImageProgressCallback progress);
// An unchanged copy for a gamma of 1 or not above 0.
CKIPImage16Bit* ApplyGamma16(const CKIPImage16Bit* source, double gamma, ImageProgressCallback progress);
// Black to 0, mid to M / 2 and white to M - 1.
CKIPImage16Bit* ApplyLevel16(const CKIPImage16Bit* source, UINT black, UINT mid, UINT white,
                             ImageProgressCallback progress);
UINT LevelMap16(UINT value, UINT black, UINT mid, UINT white, UINT maxValue);
// Signed percentages of M and of the distance from the centre 2^(b-1).
CKIPImage16Bit* AdjustBrightnessContrast16(const CKIPImage16Bit* source, int32_t brightness, int32_t contrast,
                                           ImageProgressCallback progress);
CKIPImage16Bit* DynamicLighten16(const CKIPImage16Bit* source, UINT strength, ImageProgressCallback progress);
CKIPImage16Bit* DynamicDarken16(const CKIPImage16Bit* source, UINT strength, ImageProgressCallback progress);
// M - v for values up to M; the complement within the significant bits.
CKIPImage16Bit* InvertImage16(const CKIPImage16Bit* source, ImageProgressCallback progress);
