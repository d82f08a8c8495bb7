// Resizing by area-averaging resampling (two separable passes, enlarging by
// linear interpolation), by scale or to fit a box, and pasting one image
// into another at an offset. The 1-, 8- and 24-bit family takes a key
// colour (a COLORREF, 0xFFFFFFFF for none) whose pixels are not copied; the
// 16-bit family has none. Resizes return a new image owned by the caller or
// null; the fill operations work on an existing destination and return
// false on bad input, no memory or Escape (a partly filled destination stays).
#pragma once

#include <windows.h>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

// resample false pastes the source unscaled at the top-left corner of a
// white image of the new size.
CKIPImage* ResizeImage(const CKIPImage* source, bool resample, UINT width, UINT height, UINT xdpi, UINT ydpi,
                       COLORREF key, ImageProgressCallback progress);
// The new size and resolutions are the old ones times scale, rounded (at
// least 1 pixel). A scale that is not a positive finite number, or a size
// past what an image can hold, gives null with a last-error text.
CKIPImage* ResizeImageByScale(const CKIPImage* source, double scale, COLORREF key, ImageProgressCallback progress);
// Scaled by the smaller of the two ratios: enlarged too when the box is larger.
CKIPImage* ResizeImageToFit(const CKIPImage* source, UINT maxWidth, UINT maxHeight, ImageProgressCallback progress);
// Fills dst, of any size, from source. A colour-palette destination gets a
// new 256-entry palette reduced from the resampled colours.
bool ResampleImage(const CKIPImage* source, CKIPImage* dst, COLORREF key, ImageProgressCallback progress);
// Source picture position (x, y) goes to (x + xOffset, y + yOffset) of dst;
// positions outside dst are skipped. Both images need one bit depth.
bool PasteImage(const CKIPImage* source, CKIPImage* dst, int xOffset, int yOffset, COLORREF key,
                ImageProgressCallback progress);

// The 16-bit forms: the result's stride is its width and its significant
// bits are the source's; the values outside a pasted source are 0.
CKIPImage16Bit* ResizeImage16(const CKIPImage16Bit* source, bool resample, UINT width, UINT height, UINT xdpi,
                              UINT ydpi, ImageProgressCallback progress);
CKIPImage16Bit* ResizeImage16ByScale(const CKIPImage16Bit* source, double scale, ImageProgressCallback progress);
// False also when the significant bits differ.
bool ResampleImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, ImageProgressCallback progress);
bool PasteImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, int xOffset, int yOffset,
                  ImageProgressCallback progress);
