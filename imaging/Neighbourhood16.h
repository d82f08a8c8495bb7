// Neighbourhood operations on 16-bit grey images: convolution, smoothing,
// sharpening, Gaussian blur, unsharp masking, five-point and mask medians
// and despeckle. Values are worked in 0 .. M, M = 2^bits - 1 of the
// source's significant bits, and converted by trunc(clamp(v, 0, M) + 0.5).
// Positions are (column, buffer row); neighbours outside the image repeat
// the nearest edge value.
//
// Each returns a new image owned by the caller, or null for a null or
// invalid source, refused parameters (with a last-error text), a failed
// allocation or Escape.
#pragma once

#include <windows.h>

#include "imaging/ConvolutionKernel.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage16Bit.h"

// The clamped weighted sum at (x, y) times the factor, unclamped.
double ConvolvePixel16(const CKIPConvolutionKernel* kernel, const CKIPImage16Bit* image, int x, int y);

// A null or empty kernel responds 0, giving an image of zeros.
CKIPImage16Bit* ConvolveImage16(const CKIPImage16Bit* source, const CKIPConvolutionKernel* kernel,
                                ImageProgressCallback progress);
CKIPImage16Bit* SmoothImage16(const CKIPImage16Bit* source, UINT size, UINT percent, ImageProgressCallback progress);
CKIPImage16Bit* SharpenSpacial16(const CKIPImage16Bit* source, UINT size, UINT percent, ImageProgressCallback progress);
CKIPImage16Bit* GaussianBlur16(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress);
// v + response of the sharpen kernel of the given size and strength.
CKIPImage16Bit* SharpenImage16(const CKIPImage16Bit* source, UINT columns, UINT rows, UINT strength,
                               ImageProgressCallback progress);
CKIPImage16Bit* SharpenImage16Square(const CKIPImage16Bit* source, UINT size, UINT strength,
                                     ImageProgressCallback progress);
// v + (v - blurred) x amount; progress runs twice from 0.
CKIPImage16Bit* UnsharpMask16(const CKIPImage16Bit* source, double amount, UINT columns, UINT rows,
                              ImageProgressCallback progress);
CKIPImage16Bit* RemoveNoiseFast16(const CKIPImage16Bit* source, ImageProgressCallback progress);
// Mask rows first. The value at n / 2 of the sorted mask (the upper middle
// for even n); an empty mask gives zeros.
CKIPImage16Bit* RemoveNoiseMedian16(const CKIPImage16Bit* source, UINT maskRows, UINT maskColumns,
                                    ImageProgressCallback progress);
CKIPImage16Bit* RemoveNoiseMedian16Square(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress);
CKIPImage16Bit* DespeckleImage16(const CKIPImage16Bit* source, UINT maskRows, UINT maskColumns,
                                 ImageProgressCallback progress);
CKIPImage16Bit* DespeckleImage16Square(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress);
