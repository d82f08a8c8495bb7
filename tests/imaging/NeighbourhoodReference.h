// Plain forms of the neighbourhood operations, written straight from their
// formulas, one pixel at a time with sorts and clamped reads. The fast
// operations must give exactly these values. Images are flattened to their
// pixel elements in memory-row order (x * channels + channel within a row).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/ConvolutionKernel.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

struct RefPlane {
  int width = 0, height = 0, channels = 1;
  std::vector<uint32_t> values;  // memory row y, element x * channels + ch
  uint32_t At(int x, int y, int ch) const;
  bool operator==(const RefPlane&) const = default;
};

RefPlane PlaneOfImage(const CKIPImage& image);
RefPlane PlaneOfImage16(const CKIPImage16Bit& image);

// Random grey (8-bit, grey palette) or 24-bit image with values 0 .. 255
// drawn from `levels` (all when empty).
std::unique_ptr<CKIPImage> MakeRandomImage(UINT width, UINT height, UINT bits, uint32_t seed,
                                           const std::vector<uint8_t>& levels = {});
// Random 16-bit image; values from `levels`, or 0 .. 2^bits - 1 when empty.
std::unique_ptr<CKIPImage16Bit> MakeRandom16(UINT width, UINT height, UINT stride, UINT bits, uint32_t seed,
                                             const std::vector<uint16_t>& levels = {});

// Images whose kernel sums sit on or right next to the boundaries where the
// conversion changes: flat patches wider than the largest kernel at random
// levels (0 and the top included), and linear ramps, whose mean under a
// symmetric kernel is the centre value. Widths leave row padding.
std::vector<std::unique_ptr<CKIPImage>> MakeBoundaryImages(UINT bits, uint32_t seed);
// The same at 2^bits - 1 as the top; below 16 bits the patches also hold raw
// values above it unless aboveTop is false, and every row carries three
// values of padding.
std::vector<std::unique_ptr<CKIPImage16Bit>> MakeBoundaryImages16(UINT bits, uint32_t seed, bool aboveTop = true);

// 8-bit rules: trunc(clamp(x, 0, 255)); 16-bit: trunc(clamp(x, 0, M) + 0.5).
RefPlane RefConvolve(const RefPlane& source, const CKIPConvolutionKernel& kernel, bool addSource, bool sixteen,
                     uint32_t top);
RefPlane RefUnsharp(const RefPlane& source, double amount, int columns, int rows, bool sixteen, uint32_t top);
RefPlane RefFiveMedian(const RefPlane& source);
// Mask of rows x columns with anchor rows / 2, columns / 2 (the 16-bit
// shift gives the same).
RefPlane RefMedian(const RefPlane& source, int rows, int columns);
RefPlane RefDespeckle(const RefPlane& source, int rows, int columns);
// The emboss shade of a grey plane; the azimuth brought into range by steps
// of 360.
RefPlane RefEmboss(const RefPlane& grey, double azimuth, double elevation, double depth);
