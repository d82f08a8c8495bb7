/*
 * Builds new images and palettes from a source image that is only read. Both conversions clear the
 * abort state, create a result of the source's size and resolution, and fill it through
 * kip::WalkRows. The result stays in a unique_ptr until the walk reports that it finished, so each
 * early return or abort frees it and gives the caller null.
 */
#include "imaging/ImageConversions.h"

#include <atomic>
#include <memory>
#include <new>

#include "imaging/ColorTables.h"
#include "imaging/KIPColorReduction.h"
#include "imaging/OperationFrame.h"
#include "support/ColorArithmetic.h"

namespace {
using ImagePtr = std::unique_ptr<CKIPImage>;
}  // namespace

CKIPImage* ConvertToGray8ByLuminance(const CKIPImage* image, ImageProgressCallback progress) {
  if (!image || !image->IsValid()) return nullptr;
  kip::ResetAbort();
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  result->SetName(image->GetName());
  PaletteArray palette = NewGrayRampPalette();
  if (!palette) return nullptr;
  result->SetPalette(256, std::move(palette));
  if (!result->Create(image->GetName(), image->GetWidth(), image->GetHeight(), image->GetXResolution(),
                      image->GetYResolution(), 8))
    return nullptr;
  const bool done = kip::WalkRows(image->GetHeight(), 0, image->GetWidth(), progress, [&](uint32_t y, uint32_t x) {
    UINT color = 0x00FFFFFF;
    // A pixel without a colour becomes white here, whereas ConvertTo24Bit gives up the whole
    // result.
    if (!image->GetPixel(x, y, &color)) color = 0x00FFFFFF;
    result->GetRow(y)[x] = PixelValueToGray(color);
  });
  return done ? result.release() : nullptr;
}

CKIPImage* ConvertTo24Bit(const CKIPImage* image, ImageProgressCallback progress) {
  if (!image || !image->IsValid()) return nullptr;
  kip::ResetAbort();
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result || !result->Create(image->GetName(), image->GetWidth(), image->GetHeight(), image->GetXResolution(),
                                 image->GetYResolution(), 24))
    return nullptr;
  // Raised by the row callback and read once the walk has returned. Relaxed order is enough
  // because the flag guards no other data.
  std::atomic<bool> colorless{false};
  const bool done = kip::WalkRows(image->GetHeight(), 0, image->GetWidth(), progress, [&](uint32_t y, uint32_t x) {
    UINT color = 0;
    if (image->GetPixel(x, y, &color))
      result->SetPixelRGBValue(x, y, color);
    else
      colorless.store(true, std::memory_order_relaxed);
  });
  return done && !colorless.load() ? result.release() : nullptr;
}

CPalette* CreateDisplayPalette(const CKIPImage* image, UINT treeDepth, ImageProgressCallback progress) {
  if (!image) return nullptr;
  if (image->GetPalette()) return CreatePaletteFromColorTable(image->GetPalette(), image->GetPaletteCount());
  // Only a 24-bit image without a palette on a display that is not high colour goes on to the
  // reduction, which fills at most the table's 256 entries.
  if (image->GetBitsPerPixel() != 24 || IsHighColorDisplay()) return nullptr;
  CKIPColorReduction reduction(treeDepth);
  RGBQUAD table[256] = {};
  uint32_t count = 0;
  if (!reduction.Reduce(image, table, &count, progress)) return nullptr;
  return CreatePaletteFromColorTable(table, count);
}
