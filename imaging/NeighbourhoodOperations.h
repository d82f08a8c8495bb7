// Neighbourhood operations on grey (8-bit with a grey palette) and 24-bit
// images: convolution, sharpening, unsharp masking, five-point and mask
// medians, despeckle, emboss, and thumbnails. Rows are memory rows (0 is the
// bottom row of the picture); neighbours outside the image repeat the
// nearest edge pixel. 24-bit images are worked channel by channel.
//
// Each operation returns a new image owned by the caller, or null for a
// null, invalid or unaccepted source, an unusable kernel or mask, a failed
// allocation or Escape. Refused parameters leave a last-error text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "imaging/ConvolutionKernel.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/RankSelection.h"

// The kernel response at column x of memory row y (sum x factor).
double ConvolvePixel(const CKIPConvolutionKernel* kernel, const BYTE* bits, int x, int y, int width, int height,
                     int stride);
double ConvolvePixelChannel(const CKIPConvolutionKernel* kernel, const BYTE* bits, int x, int y, int width, int height,
                            int stride, int bytesPerPixel, int channel);
// The value at count / 2 of the mask neighbourhood, through the bucket.
BYTE MedianPixel(RankBucket* bucket, const CKIPConvolutionKernel* mask, const BYTE* bits, int x, int y, int width,
                 int height, int stride, int bytesPerPixel, int channel);
// The centre when it passes the rank test of its mask, else the five-point
// cross median.
BYTE DespecklePixel(RankBucket* bucket, const CKIPConvolutionKernel* mask, const BYTE* bits, int x, int y, int width,
                    int height, int stride, int bytesPerPixel, int channel);

// trunc(clamp(response, 0, 255)).
CKIPImage* ConvolveImage(const CKIPImage* source, const CKIPConvolutionKernel* kernel, ImageProgressCallback progress);
// trunc(clamp(v + response, 0, 255)); a null kernel responds 0.
CKIPImage* SharpenImage(const CKIPImage* source, const CKIPConvolutionKernel* kernel, ImageProgressCallback progress);
// v + (v - blurred) x amount with a Gaussian of width x height; progress
// runs twice from 0.
CKIPImage* UnsharpMask(const CKIPImage* source, double amount, int width, int height, ImageProgressCallback progress);
// Five-point cross median of the inner pixels; the outer ones stay.
CKIPImage* RemoveNoiseFast(const CKIPImage* source, ImageProgressCallback progress);
CKIPImage* RemoveNoiseMedian(const CKIPImage* source, const CKIPConvolutionKernel* mask,
                             ImageProgressCallback progress);
CKIPImage* DespeckleImage(const CKIPImage* source, const CKIPConvolutionKernel* mask, ImageProgressCallback progress);
// Shades an 8-bit grey version of any image as lit from azimuth and
// elevation (degrees), with depth 0 to 1. Runs on the calling thread alone.
CKIPImage* Emboss(const CKIPImage* source, double azimuth, double elevation, double depth,
                  ImageProgressCallback progress);

// A copy scaled to fit size x size, never enlarged; a scaled one is 24-bit.
CKIPImage* MakeThumbnailImage(const CKIPImage* image, UINT size);
