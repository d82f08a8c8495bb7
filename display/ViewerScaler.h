// The viewer's own stretch of an image part into a 32-bit DIB section: the
// nearest pixel when enlarging, the average of the covered pixels when
// reducing (what HALFTONE stretching gives, at a fraction of its cost under
// every GDI we run on). Rows are shared out among the processors.
#pragma once

#include <windows.h>

#include "imaging/KIPImage.h"

// Stretches the inclusive image rectangle source onto the client rectangle
// target, writing only the pixels inside clip (and the canvas). False when
// the image is of a kind this does not draw (1-bit, no pixels) or the
// reduction averages over four million pixels a pixel: the caller then
// stretches with GDI. table, when given, stands for the palette of an
// 8-bit image.
bool StretchImageToCanvas(const CKIPImage& image, const RECT& source, const RECT& target, const RECT& clip,
                          BYTE* bits, int stride, SIZE size, const RGBQUAD* table = nullptr);
