/*
 * Prepares result images and histogram counters for the point operations. The clone functions set
 * up the geometry and row padding but leave the pixels to the caller, who must write all of them.
 * Histogram counting uses several separate arrays in one block, which are added together once
 * counting has ended.
 */
#include "imaging/PointOperationsCommon.h"

#include "imaging/ParallelLoop.h"

namespace kip::point {

// In an 8-bit palette image 0xFF is an index and need not be white, so the nearest entry is looked
// up; other images keep 0xFF.
BYTE WhiteFillValue(const CKIPImage& image) {
  BYTE value = 0xFF;
  if (image.GetBitsPerPixel() == 8 && image.GetPalette()) image.FindNearestPaletteIndex(0x00FFFFFF, &value);
  return value;
}

void FillRowPadding(CKIPImage& image, BYTE value) {
  const UINT pad = image.GetRowPadding();
  if (!pad) return;
  const UINT offset = image.GetStride() - pad;
  for (UINT r = 0; r < image.GetHeight(); ++r) std::memset(image.GetMemoryRow(r) + offset, value, pad);
}

ImagePtr CloneForOverwrite(const CKIPImage& source, Padding padding) {
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  if (source.GetBitsPerPixel() != 24 && source.GetPalette() && source.GetPaletteCount()) {
    PaletteArray palette = source.DuplicatePalette();
    if (!palette) return nullptr;
    // Set before WhiteFillValue is called on the result, which searches this palette.
    result->SetPalette(source.GetPaletteCount(), std::move(palette));
  }
  if (!result->CreateForOverwrite(source.GetName(), source.GetWidth(), source.GetHeight(),
                                  source.GetXResolution(), source.GetYResolution(), source.GetBitsPerPixel()))
    return nullptr;
  result->SetSourceFormat(source.GetSourceFormat());
  result->SetDrawFlipped(source.GetDrawFlipped());
  result->SetExtraWords(source.GetExtraWord1(), source.GetExtraWord2());
  const UINT pad = result->GetRowPadding();
  if (pad) {
    const UINT offset = result->GetStride() - pad;
    const BYTE white = WhiteFillValue(*result);
    for (UINT r = 0; r < result->GetHeight(); ++r) {
      BYTE* d = result->GetMemoryRow(r) + offset;
      if (padding == Padding::White)
        std::memset(d, white, pad);
      else
        std::memcpy(d, source.GetMemoryRow(r) + offset, pad);
    }
  }
  return result;
}

Image16Ptr CopyForOverwrite16(const CKIPImage16Bit& source) {
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->CreateFrom(&source, false)) return nullptr;
  // Width and stride both count 16-bit values here, so the padding is converted to bytes for
  // memcpy.
  const UINT width = source.GetWidth(), pad = source.GetStride() - width;
  if (pad) {
    const UINT rows = source.GetHeight();
    for (UINT r = 0; r < rows; ++r)
      std::memcpy(result->GetRow(r) + width, source.GetRow(r) + width, size_t{pad} * sizeof(uint16_t));
  }
  return result;
}

std::unique_ptr<HistogramSlots> HistogramSlots::Make(uint32_t bins) {
  std::unique_ptr<HistogramSlots> slots(new (std::nothrow) HistogramSlots);
  if (!slots) return nullptr;
  slots->m_bins = bins;
  // Up to 4096 bins, each slot has four arrays, otherwise one: 4096 bins and 8 slots need 131072
  // counters, 65536 bins need 524288. The trailing parentheses zero them.
  slots->m_ways = bins <= 4096 ? 4 : 1;
  slots->m_slots = std::max(1u, GetParallelProcessorCount());
  slots->m_counts.reset(new (std::nothrow) uint32_t[size_t{bins} * slots->m_ways * slots->m_slots]());
  if (!slots->m_counts) return nullptr;
  return slots;
}

// Overwrites out, so the caller's counters may be uninitialised. Arrays that were never used add
// zeros. Call it only after all counting has finished.
void HistogramSlots::SumInto(uint32_t* out) const {
  std::fill(out, out + m_bins, 0u);
  for (uint32_t s = 0; s < m_slots * m_ways; ++s) {
    const uint32_t* counts = m_counts.get() + size_t{s} * m_bins;
    for (uint32_t i = 0; i < m_bins; ++i) out[i] += counts[i];
  }
}

}  // namespace kip::point
