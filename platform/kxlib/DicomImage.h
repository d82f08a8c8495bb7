// The image of a dataset: a view of its Image Pixel attributes and pixel
// data, with frames rendered to and stored from bitmaps.
#pragma once

#include "kxlib/KxLib.h"

namespace Kx::Dicom {

class Dataset;

// The dataset's image; fails when the dataset holds no usable pixel data.
HRESULT OpenImage(Dataset* dataset, IImage** image);
HRESULT NewImage(Dataset* dataset, uint32_t width, uint32_t height, uint32_t format,
                 double resolutionX, double resolutionY, IImage** image);

}  // namespace Kx::Dicom
