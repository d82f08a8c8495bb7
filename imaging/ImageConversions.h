// Conversions of any CKIPImage: to 8-bit grey by luminance and to 24 bits.
// Both run in the operation frame (Escape and progress per row).
#pragma once

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"

CKIPImage* ConvertToGray8ByLuminance(const CKIPImage* image, ImageProgressCallback progress);
// Null also when a pixel's index has no palette entry.
CKIPImage* ConvertTo24Bit(const CKIPImage* image, ImageProgressCallback progress);
