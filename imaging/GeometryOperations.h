// Crop, trim, flips and quarter turns of 1-, 8- and 24-bit images. Each gives
// a new image owned by the caller, or null (null or invalid source, no
// memory, a 1- or 8-bit source without palette, Escape). Coordinates are
// picture coordinates, y from the top; rectangles are inclusive.
#pragma once

#include <windows.h>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

CKIPImage* CropImage(const CKIPImage* source, int left, int top, int right, int bottom,
                     ImageProgressCallback progress);
// trimColor points at blue, green, red and an ignored byte (0x00RRGGBB read
// as a u32). aborted, when given, tells an Escape apart from a found box.
RECT FindTrimRect(const CKIPImage* source, UINT tolerance, const UINT* trimColor, const RECT* start,
                  ImageProgressCallback progress, bool* aborted = nullptr);
CKIPImage* TrimColorCrop(const CKIPImage* source, UINT tolerance, const UINT* trimColor, RECT* rectangle,
                         ImageProgressCallback progress);
CKIPImage* FlipHorizontal(const CKIPImage* source, ImageProgressCallback progress);
CKIPImage* FlipVertical(const CKIPImage* source, ImageProgressCallback progress);
CKIPImage* Rotate90(const CKIPImage* source, ImageProgressCallback progress);
CKIPImage* Rotate180(const CKIPImage* source, ImageProgressCallback progress);
CKIPImage* Rotate90CounterClockwise(const CKIPImage* source, ImageProgressCallback progress);
