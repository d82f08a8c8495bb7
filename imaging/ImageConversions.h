// Conversions of any CKIPImage: to 8-bit grey by luminance and to 24 bits.
// Both run in the operation frame (Escape and progress per row).
#pragma once

#include "framework/GdiObjects.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

CKIPImage* ConvertToGray8ByLuminance(const CKIPImage* image, ImageProgressCallback progress);
// Null also when a pixel's index has no palette entry.
CKIPImage* ConvertTo24Bit(const CKIPImage* image, ImageProgressCallback progress);
// A palette to show the image on a display of 8 bits or fewer, owned by the
// caller: the image's own palette, or for a 24-bit image a colour reduction
// of the given tree depth. Null on deeper displays.
CPalette* CreateDisplayPalette(const CKIPImage* image, UINT treeDepth, ImageProgressCallback progress);
