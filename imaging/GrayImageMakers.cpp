/*
 * Builds 8-bit grey images from 16-bit values or raw bytes. The 16-bit entry points describe their
 * input as Raw16Rows and meet in one worker, which builds a display map from all the values and
 * then looks up each pixel; raw bytes are copied or inverted directly. Both routes start from the
 * same blank image with a grey ramp palette and return null if an allocation fails. The caller
 * owns the result.
 */
#include "imaging/GrayImageMakers.h"

#include <memory>
#include <new>

#include "imaging/ColorTables.h"
#include "imaging/KIP16BitDisplayMap.h"

namespace {

using ImagePtr = std::unique_ptr<CKIPImage>;

// The image is handed on only once its palette is attached; if either step fails, the smart
// pointer frees what exists.
ImagePtr NewGray8(uint32_t width, uint32_t height, uint32_t xdpi, uint32_t ydpi) {
  ImagePtr image(new (std::nothrow) CKIPImage);
  if (!image || !image->Create("", width, height, xdpi, ydpi, 8)) return nullptr;
  PaletteArray palette = NewGrayRampPalette();
  if (!palette) return nullptr;
  image->SetPalette(256, std::move(palette));
  return image;
}

CKIPImage* MapRows16To8(const Raw16Rows& rows, uint32_t xdpi, uint32_t ydpi, uint32_t mode, uint32_t shift,
                         bool detectBits, int32_t brightness, int32_t contrast, double gamma, uint32_t peakPercent,
                         ImageProgressCallback progress) {
  const uint32_t width = rows.width, height = rows.height;
  ImagePtr image = NewGray8(width, height, xdpi, ydpi);
  if (!image) return nullptr;
  // Large (about 400 KB): on the heap, not the stack of a worker thread.
  std::unique_ptr<CKIP16BitDisplayMap> map(new (std::nothrow) CKIP16BitDisplayMap);
  if (!map) return nullptr;
  // The map has to be built before the first MapValue call, as it is derived from the values of
  // the whole image.
  map->Build(rows.values, width, height, true, rows.rowPadding, mode, rows.significantBits, shift, detectBits,
             brightness, contrast, gamma, peakPercent);
  // The padding is added as size_t, so the sum does not wrap at 32 bits in a 64-bit build.
  const size_t stride = size_t{width} + rows.rowPadding;
  for (uint32_t r = 0; r < height; ++r) {
    const uint16_t* values = rows.values + r * stride;
    BYTE* row = image->GetMemoryRow(r);
    for (uint32_t x = 0; x < width; ++x) row[x] = map->MapValue(values[x], true);
    // The last report stays below 1: four rows give 0, 0.25, 0.5 and 0.75.
    if (progress) progress(static_cast<double>(r) / static_cast<double>(height));
  }
  return image.release();
}

}  // namespace

CKIPImage* ConvertImage16To8(const CKIPImage16Bit* src, uint32_t mode, uint32_t shift, bool detectBits,
                             int32_t brightness, int32_t contrast, double gamma, uint32_t, uint32_t,
                             uint32_t peakPercent, ImageProgressCallback progress) {
  if (!src || !src->IsValid()) return nullptr;
  // The rows only point into the source's buffer, so the source must stay alive and unchanged
  // during the call.
  const Raw16Rows rows{src->GetBuffer(), src->GetWidth(), src->GetHeight(), src->GetRowPadding(),
                       src->GetSignificantBits()};
  return MapRows16To8(rows, src->GetXResolution(), src->GetYResolution(), mode, shift, detectBits, brightness,
                      contrast, gamma, peakPercent, progress);
}

CKIPImage* ConvertImage16To8Default(const CKIPImage16Bit* src) {
  return ConvertImage16To8(src, 0, 0, true, 0, 0, 0.0, 0, 0, 0, nullptr);
}

CKIPImage* ConvertRaw16To8Default(const Raw16Rows& rows, uint32_t xdpi, uint32_t ydpi) {
  // Raw rows have no IsValid to call, so the pointer and both sizes are tested here.
  if (!rows.values || rows.width == 0 || rows.height == 0) return nullptr;
  return MapRows16To8(rows, xdpi, ydpi, 0, 0, true, 0, 0, 0.0, 0, nullptr);
}

CKIPImage* CreateImageFromRaw8(const uint8_t* buffer, uint32_t width, uint32_t height, bool positive,
                               uint32_t rowPadding, uint32_t xdpi, uint32_t ydpi, bool directCopy,
                               ImageProgressCallback progress) {
  if (!buffer || width == 0 || height == 0) return nullptr;
  ImagePtr image = NewGray8(width, height, xdpi, ydpi);
  if (!image) return nullptr;
  // Padding counts in the input only: with width 5 and padding 3, input row 2 starts at byte 16.
  const size_t rowBytes = size_t{width} + rowPadding;
  for (uint32_t r = 0; r < height; ++r) {
    const uint8_t* in = buffer + r * rowBytes;
    BYTE* row = directCopy ? image->GetMemoryRow(r) : image->GetRow(r);
    // Inverting mirrors the grey scale: 0 becomes 255 and 200 becomes 55.
    for (uint32_t x = 0; x < width; ++x) row[x] = positive ? in[x] : static_cast<BYTE>(255 - in[x]);
    if (progress) progress(static_cast<double>(r) / static_cast<double>(height));
  }
  return image.release();
}
