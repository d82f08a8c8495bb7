// Makers of 8-bit grey images (grey ramp palette) from 16-bit images and raw bytes.
#pragma once

#include <cstdint>

#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

// Buffer row r becomes memory row r. reserved1 and reserved2 have no effect.
CKIPImage* ConvertImage16To8(const CKIPImage16Bit* src, uint32_t mode, uint32_t shift, bool detectBits,
                             int32_t brightness, int32_t contrast, double gamma, uint32_t reserved1,
                             uint32_t reserved2, uint32_t peakPercent, ImageProgressCallback progress);
// The default display mapping: the top 8 of the bits the values actually use.
CKIPImage* ConvertImage16To8Default(const CKIPImage16Bit* src);
// 16-bit values in rows of width + rowPadding, first row first.
struct Raw16Rows {
  const uint16_t* values = nullptr;
  uint32_t width = 0, height = 0, rowPadding = 0, significantBits = 16;
};
// As ConvertImage16To8Default on an image of these rows, without copying them
// into one.
CKIPImage* ConvertRaw16To8Default(const Raw16Rows& rows, uint32_t xdpi, uint32_t ydpi);
// Rows of width + rowPadding bytes; positive false inverts. directCopy puts
// buffer row r into memory row r, otherwise into picture row r.
CKIPImage* CreateImageFromRaw8(const uint8_t* buffer, uint32_t width, uint32_t height, bool positive,
                               uint32_t rowPadding, uint32_t xdpi, uint32_t ydpi, bool directCopy,
                               ImageProgressCallback progress);
