// Thumbnails of large images by area averaging in plain code: every pixel
// of the image adds into the thumbnail pixel it falls in. The halftone
// stretch that MakeThumbnailImage uses is the slow part of a thumbnail, and
// under Wine it does not run well on many loaders at once; the averages do,
// and give the same picture at the same size.
#pragma once

#include <windows.h>

#include <memory>

#include "imaging/KIPImage.h"

// Fitted into size x size and never enlarged, at the size MakeThumbnailImage
// gives; images less than twice the size across go to MakeThumbnailImage.
// Null when the image is not valid or the thumbnail cannot be made.
std::unique_ptr<CKIPImage> MakeLoaderThumbnail(const CKIPImage* image, UINT size);
// The 24-bit area average of a 1-, 8- or 24-bit image at width x height,
// each no larger than the image's; null otherwise.
std::unique_ptr<CKIPImage> AverageDown(const CKIPImage& image, UINT width, UINT height);
