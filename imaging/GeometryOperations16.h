// Crop, trim, flips and quarter turns of 16-bit images. Positions are
// (column, buffer row); buffer row 0 is the bottom row of the picture, so the
// turns are clockwise and counter-clockwise as the picture is seen.
// Rectangles are inclusive; one column or one row counts as empty.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage16Bit.h"

CKIPImage16Bit* FlipHorizontal16(const CKIPImage16Bit* source, ImageProgressCallback progress);
CKIPImage16Bit* FlipVertical16(const CKIPImage16Bit* source, ImageProgressCallback progress);
CKIPImage16Bit* Rotate90Image16(const CKIPImage16Bit* source, ImageProgressCallback progress);
CKIPImage16Bit* Rotate180Image16(const CKIPImage16Bit* source, ImageProgressCallback progress);
CKIPImage16Bit* Rotate90CounterClockwiseImage16(const CKIPImage16Bit* source, ImageProgressCallback progress);
CKIPImage16Bit* CropImage16(const CKIPImage16Bit* source, RECT rectangle, ImageProgressCallback progress);
RECT FindTrimRect16(const CKIPImage16Bit* source, UINT tolerance, uint16_t background,
                    ImageProgressCallback progress);
CKIPImage16Bit* TrimColorCrop16(const CKIPImage16Bit* source, UINT tolerance, uint16_t background,
                                ImageProgressCallback progress);
