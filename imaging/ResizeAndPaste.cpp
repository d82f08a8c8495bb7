/*
 * Resizes images by resampling or by pasting onto a new canvas, and pastes one image into another
 * at an offset, for palette, 24-bit and 16-bit images. The resize functions make the result image
 * and pass it to a function that fills an existing one; the result goes to the caller only if the
 * filling succeeds. Resampling runs through a RowResampler, whose callbacks supply source rows,
 * choose where output rows are written and finish them. Each filling function resets the abort
 * state before it starts, and a paste that is stopped leaves the rows already written in the
 * destination.
 */
#include "imaging/ResizeAndPaste.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/KIPColorReduction.h"
#include "imaging/PointOperationsCommon.h"
#include "imaging/RowResampler.h"
#include "support/Translator.h"

using namespace kip::point;

namespace {

bool IsUsable(const CKIPImage* image) { return image && image->IsValid(); }
bool IsUsable(const CKIPImage16Bit* image) { return image && image->IsValid(); }

// A key colour in the byte order of 24-bit pixels: blue, green, red. Matches does not look at
// given, so callers test that first.
struct Key {
  bool given = false;
  kip::resample::KeyBytes bytes = {};
  bool Matches(const BYTE* p) const {
    return p[0] == bytes.bytes[0] && p[1] == bytes.bytes[1] && p[2] == bytes.bytes[2];
  }
};

// kNoKey has its top byte set, which a plain 0x00BBGGRR colour never has, so white (0x00FFFFFF)
// can still be a key.
Key KeyOf(COLORREF key) {
  Key k;
  k.given = key != kNoKey;
  k.bytes.bytes[0] = static_cast<BYTE>((key >> 16) & 0xFF);
  k.bytes.bytes[1] = static_cast<BYTE>((key >> 8) & 0xFF);
  k.bytes.bytes[2] = static_cast<BYTE>(key & 0xFF);
  return k;
}

enum class Kind { OneBit, Grey, ColourPalette, TrueColour };

// Any depth other than 1 and 24 is treated as a palette image of one byte a pixel; the palette
// alone decides between grey and colour, so it must be set before this is asked.
Kind KindOf(const CKIPImage& image) {
  switch (image.GetBitsPerPixel()) {
    case 1: return Kind::OneBit;
    case 24: return Kind::TrueColour;
    default: return image.IsGrayPalette() ? Kind::Grey : Kind::ColourPalette;
  }
}

bool HasThreeChannels(Kind kind) { return kind == Kind::TrueColour || kind == Kind::ColourPalette; }

// The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
inline BYTE RowBit(const BYTE* row, UINT x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The polls and reports of the three passes: rows of the source, columns of
// the result, and rows of the result unless a palette is reduced instead.
void AddResamplingPasses(kip::resample::PacedReports& reports, uint32_t sh, uint32_t dw, uint32_t dh,
                         bool thirdPass) {
  reports.AddPass(sh, 0);
  reports.AddPass(dw, 1);
  if (thirdPass) reports.AddPass(dh, 2);
}

// The resampled colours reduced to a new palette of dst.
bool ReduceIntoPalette(CKIPImage& colours, CKIPImage& dst) {
  const uint32_t dw = colours.GetWidth(), dh = colours.GetHeight();
  CKIPColorReduction reduction(5);
  RGBQUAD table[256] = {};
  uint32_t count = 0;
  if (!reduction.BuildTree(&colours, table, &count, dw, dh, nullptr)) return false;
  // Entries past the colours found repeat the first one, so the palette always has 256 defined
  // entries.
  for (uint32_t i = count; i < 256; ++i) table[i] = table[0];
  PaletteArray palette = AllocatePalette(256);
  if (!palette) return false;
  std::memcpy(palette.get(), table, sizeof table);
  // The palette is in dst before Map assigns the pixels to it. If Map then fails, dst keeps the
  // new palette, so a false result does not mean an unchanged image.
  dst.SetPalette(256, std::move(palette));
  return reduction.Map(&colours, &dst, nullptr);
}

// whitePadding: dst was made without its white fill, so the padding of a
// grey destination is written as that fill would have left it.
template <int C>
bool ResampleWith(const CKIPImage& source, CKIPImage& dst, const Key& key, bool whitePadding,
                  ImageProgressCallback progress) {
  const uint32_t sw = source.GetWidth(), sh = source.GetHeight();
  const uint32_t dw = dst.GetWidth(), dh = dst.GetHeight();
  const Kind kind = KindOf(source), dstKind = KindOf(dst);
  kip::resample::RowResampler<BYTE, C> resampler;
  if (!resampler.Prepare(sw, sh, dw, dh, key.given ? &key.bytes : nullptr, kind == Kind::TrueColour)) return false;
  // A colour-palette destination takes its palette from all the resampled
  // colours at once: they are gathered in a 24-bit image first.
  CKIPImage colours;
  // C is 3 whenever the destination has a colour palette, because ResampleInto looks at both
  // images, so the one-channel form never needs this image.
  if constexpr (C == 3)
    if (dstKind == Kind::ColourPalette && !colours.CreateForOverwrite("Temp", dw, dh, 1, 1, 24)) return false;
  // One-channel sources widened to three channels carry white in the other two.
  const BYTE* palette = reinterpret_cast<const BYTE*>(source.GetPalette());
  const UINT paletteCount = source.GetPaletteCount();
  // Returns the image's own row where its bytes already are the samples wanted. Otherwise the
  // samples are built in line, which needs room for sw x C bytes.
  auto sourceRow = [&](uint32_t r, BYTE* line) -> const BYTE* {
    if (kind == Kind::TrueColour) return source.GetMemoryRow(r);
    if (kind == Kind::Grey && C == 1) return source.GetMemoryRow(r);
    if (kind == Kind::ColourPalette) {
      const BYTE* s = source.GetMemoryRow(r);
      for (uint32_t x = 0; x < sw; ++x) {
        BYTE* d = line + static_cast<size_t>(x) * C;
        // Palette entries are four bytes, of which blue, green and red are copied. An index past
        // the end of the palette gives black instead of a read beyond it.
        if (s[x] < paletteCount)
          std::memcpy(d, palette + 4 * size_t{s[x]}, 3);
        else
          std::memset(d, 0, 3);
      }
      return line;
    }
    const BYTE* s = kind == Kind::OneBit ? source.GetRow(r) : source.GetMemoryRow(r);
    for (uint32_t x = 0; x < sw; ++x) {
      BYTE* d = line + static_cast<size_t>(x) * C;
      // A 1-bit pixel enters as 0 or 1 and a grey one as its stored byte; neither is looked up in
      // the palette.
      d[0] = kind == Kind::OneBit ? RowBit(s, x) : s[x];
      if constexpr (C == 3) d[1] = d[2] = 0xFF;
    }
    return line;
  };
  // Rows are memory rows, picture rows for a 1-bit destination. Where the
  // samples already have the destination's layout they go straight into
  // its rows.
  const bool direct = (dstKind == Kind::TrueColour && C == 3) || (dstKind == Kind::Grey && C == 1);
  // Three targets: the destination itself, the 24-bit intermediate, or the resampler's own line,
  // which finishRow then converts.
  auto outputRow = [&](uint32_t o, BYTE* line) -> BYTE* {
    if (direct) return dst.GetMemoryRow(o);
    if (dstKind == Kind::ColourPalette) return colours.GetMemoryRow(o);
    return line;
  };
  const BYTE white = WhiteFillValue(dst);
  const UINT padding = dst.GetRowPadding();
  auto finishRow = [&](uint32_t o, const BYTE* s) {
    if (dstKind == Kind::TrueColour) {
      // The padding is what lay past the width of a white intermediate.
      std::memset(dst.GetMemoryRow(o) + size_t{dw} * 3, 0xFF, padding);
    } else if (dstKind == Kind::Grey) {
      BYTE* d = dst.GetMemoryRow(o);
      // Reached with three channels, for instance when a key is given for a grey source. The grey
      // value was put in the first channel, so every third sample is taken.
      if (!direct)
        for (uint32_t x = 0; x < dw; ++x) d[x] = s[static_cast<size_t>(x) * C];
      if (whitePadding) std::memset(d + dw, white, padding);
    } else if (dstKind == Kind::OneBit) {
      for (uint32_t x = 0; x < dw; ++x) dst.SetBit(x, o, s[static_cast<size_t>(x) * C]);
    }
  };
  kip::resample::PacedReports reports(progress);
  // The passes are registered before Run. A colour-palette destination leaves out the third,
  // because its rows are not final until the reduction below.
  AddResamplingPasses(reports, sh, dw, dh, dstKind != Kind::ColourPalette);
  if (!resampler.Run(sourceRow, outputRow, finishRow, reports)) return false;
  if (dstKind != Kind::ColourPalette) return true;
  // The reduction is given no progress callback, so this is the last report although the
  // destination's pixels are still to be written.
  kip::ReportProgress(progress, 100.0);
  return ReduceIntoPalette(colours, dst);
}

bool ResampleInto(const CKIPImage* source, CKIPImage* dst, COLORREF key, bool whitePadding,
                  ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst)) return false;
  kip::ResetAbort();
  const Key k = KeyOf(key);
  // A key forces three channels even between grey images, since it is compared as three bytes.
  // Without a key, images that are both grey or 1-bit need only one channel.
  const bool threeChannels = HasThreeChannels(KindOf(*source)) || HasThreeChannels(KindOf(*dst)) || k.given;
  return threeChannels ? ResampleWith<3>(*source, *dst, k, whitePadding, progress)
                       : ResampleWith<1>(*source, *dst, k, whitePadding, progress);
}

using Image8Ptr = std::unique_ptr<CKIPImage>;

// Rounds to the nearest integer, halves upward: 101 x 0.5 = 50.5 becomes 51. Results too large for
// a UINT are held at its maximum, because converting such a double is undefined.
UINT ScaledValue(UINT value, double scale) {
  const double scaled = std::trunc(static_cast<double>(value) * scale + 0.5);
  return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<UINT>(scaled);
}

// A scale that is not a positive finite number makes no image.
bool IsUsableScale(double scale) {
  // NaN fails the first comparison and infinity the second, so ScaledValue is not handed either as
  // a scale.
  if (scale > 0.0 && std::isfinite(scale)) return true;
  SetLastErrorText(0x20000001, "Invalid scale factor (%g)", scale);
  return false;
}

// Clips a paste to the destination and calls row(y, target row, x0, x1, target column) for each
// source row that lands inside, with source columns x0 up to but not including x1. The callback
// can therefore copy without bounds checks of its own.
template <class Row>
void PasteRows(UINT sw, UINT sh, UINT dw, UINT dh, int xOffset, int yOffset, ImageProgressCallback progress,
               bool* aborted, Row row) {
  *aborted = false;
  // With xOffset -3, a source 10 wide and a destination 5 wide, x0 = 3 and x1 = min(10, 8) = 8:
  // five pixels go to columns 0 to 4. The 64-bit arithmetic keeps extreme offsets from
  // overflowing.
  const int64_t x0 = std::max<int64_t>(0, -int64_t{xOffset});
  const int64_t x1 = std::min<int64_t>(sw, int64_t{dw} - xOffset);
  kip::AbortPoller poller;
  for (UINT y = 0; y < sh; ++y) {
    const int64_t target = int64_t{y} + yOffset;
    // Rows above or below the destination are passed over without a poll or a report.
    if (target < 0 || target >= dh) continue;
    if (x0 < x1) row(y, static_cast<UINT>(target), static_cast<UINT>(x0), static_cast<UINT>(x1), static_cast<UINT>(x0 + xOffset));
    // Polled after the row is written, so an abort never leaves a row half copied.
    if (poller.Poll()) {
      *aborted = true;
      return;
    }
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(sh));
  }
}

}  // namespace

CKIPImage* ResizeImage(const CKIPImage* source, bool resample, UINT width, UINT height, UINT xdpi, UINT ydpi,
                       COLORREF key, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  kip::ResetAbort();
  Image8Ptr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  result->SetName(source->GetName());
  if (source->GetBitsPerPixel() != 24) {
    // The palette goes in before the image is created, because the white fill of Create is the
    // palette index nearest to white. The resampling also needs it to tell grey from colour.
    PaletteArray palette = source->DuplicatePalette();
    if (!palette) return nullptr;
    result->SetPalette(source->GetPaletteCount(), std::move(palette));
  }
  // The resampling writes every byte of 8- and 24-bit rows (padding
  // included), so those are made without the white fill.
  const Kind kind = KindOf(*source);
  const bool whole = resample && (kind == Kind::TrueColour || kind == Kind::Grey);
  if (whole ? !result->CreateForOverwrite(source->GetName(), width, height, xdpi, ydpi, source->GetBitsPerPixel())
            : !result->Create(source->GetName(), width, height, xdpi, ydpi, source->GetBitsPerPixel()))
    return nullptr;
  // Without resampling the pixels keep their size: the source is pasted at the top left corner,
  // cut off where the new image is smaller and surrounded by the initial fill where it is larger.
  // Pixels of the key colour in 8- and 24-bit images leave that fill showing too.
  const bool filled = resample ? ResampleInto(source, result.get(), key, whole, progress)
                               : PasteImage(source, result.get(), 0, 0, key, progress);
  // The caller owns the returned image; after a failure or an abort the unfinished one is deleted
  // here.
  return filled ? result.release() : nullptr;
}

CKIPImage* ResizeImageByScale(const CKIPImage* source, double scale, COLORREF key, ImageProgressCallback progress) {
  if (!source || !IsUsableScale(scale)) return nullptr;
  // A very small scale still gives one pixel each way. The resolution is scaled along with the
  // size, so the printed size stays about the same: 3000 pixels at 300 dpi and scale 0.5 become
  // 1500 at 150.
  const UINT width = std::max(1u, ScaledValue(source->GetWidth(), scale));
  const UINT height = std::max(1u, ScaledValue(source->GetHeight(), scale));
  return ResizeImage(source, true, width, height, ScaledValue(source->GetXResolution(), scale),
                     ScaledValue(source->GetYResolution(), scale), key, progress);
}

CKIPImage* ResizeImageToFit(const CKIPImage* source, UINT maxWidth, UINT maxHeight, ImageProgressCallback progress) {
  // Guards the two divisions below.
  if (!source || source->GetWidth() == 0 || source->GetHeight() == 0) return nullptr;
  const double across = static_cast<double>(maxWidth) / source->GetWidth();
  const double down = static_cast<double>(maxHeight) / source->GetHeight();
  // The smaller ratio makes both sides fit: 4000 x 3000 into 800 x 800 gives 0.2 and 0.267, hence
  // 800 x 600. Small images are enlarged to the limits as well, and a limit of 0 gives scale 0,
  // which is refused.
  return ResizeImageByScale(source, down < across ? down : across, kNoKey, progress);
}

bool ResampleImage(const CKIPImage* source, CKIPImage* dst, COLORREF key, ImageProgressCallback progress) {
  // The caller made dst, so the row padding of a grey destination is left as it is.
  return ResampleInto(source, dst, key, false, progress);
}

bool PasteImage(const CKIPImage* source, CKIPImage* dst, int xOffset, int yOffset, COLORREF key,
                ImageProgressCallback progress) {
  // Equal depth is required because pixels are copied as they are. Palettes are not compared: an
  // 8-bit index keeps its number and shows whatever colour dst has there.
  if (!IsUsable(source) || !IsUsable(dst) || source->GetBitsPerPixel() != dst->GetBitsPerPixel()) return false;
  kip::ResetAbort();
  const UINT sw = source->GetWidth(), sh = source->GetHeight();
  const UINT bits = source->GetBitsPerPixel();
  // Bits are copied one by one, as the offset may shift them within their bytes. The key plays no
  // part at this depth.
  if (bits == 1) {
    kip::AbortPoller poller;
    for (UINT y = 0; y < sh; ++y) {
      const int64_t ty = int64_t{y} + yOffset;
      for (UINT x = 0; x < sw; ++x) {
        const int64_t tx = int64_t{x} + xOffset;
        // The signed 64-bit positions are tested before the casts, which would turn a negative one
        // into a large column or row.
        if (tx >= 0 && ty >= 0 && tx < dst->GetWidth() && ty < dst->GetHeight())
          dst->SetBitChecked(static_cast<UINT>(tx), static_cast<UINT>(ty), source->GetBit(x, y));
      }
      if (poller.Poll()) return false;
      kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(sh));
    }
    return true;
  }
  const Key k = KeyOf(key);
  BYTE keyIndex = 0;
  // The key is looked up once in the palette of dst, and source indexes are then compared with
  // that number. This relies on both images using the same index for the key colour.
  if (bits == 8 && k.given) dst->FindNearestPaletteIndexForColorRef(key, &keyIndex);
  bool aborted = false;
  PasteRows(sw, sh, dst->GetWidth(), dst->GetHeight(), xOffset, yOffset, progress, &aborted,
                  [&](UINT y, UINT ty, UINT x0, UINT x1, UINT tx) {
                    const BYTE* s = source->GetRow(y);
                    BYTE* d = dst->GetRow(ty);
                    if (bits == 8) {
                      if (!k.given) {
                        // memcpy needs separate memory, so source and dst must not be the same
                        // image.
                        std::memcpy(d + tx, s + x0, x1 - x0);
                        return;
                      }
                      // Pixels of the key index are skipped, which keeps what dst already shows
                      // there.
                      for (UINT x = x0; x < x1; ++x)
                        if (s[x] != keyIndex) d[tx + x - x0] = s[x];
                      return;
                    }
                    if (!k.given) {
                      std::memcpy(d + size_t{tx} * 3, s + size_t{x0} * 3, size_t{x1 - x0} * 3);
                      return;
                    }
                    for (UINT x = x0; x < x1; ++x)
                      if (!k.Matches(s + size_t{x} * 3)) std::memcpy(d + size_t{tx + x - x0} * 3, s + size_t{x} * 3, 3);
                  });
  return !aborted;
}

CKIPImage16Bit* ResizeImage16(const CKIPImage16Bit* source, bool resample, UINT width, UINT height, UINT xdpi,
                              UINT ydpi, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  kip::ResetAbort();
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  // The stride is set to the width, so the rows follow each other without gaps and the single
  // memset below covers the whole buffer.
  if (!result || !result->Create(width, height, width, source->GetSignificantBits(), xdpi, ydpi)) return nullptr;
  // Needed only for the paste, which may leave parts of a larger result untouched; the resampling
  // writes every value.
  if (!resample) std::memset(result->GetBuffer(), 0, size_t{width} * height * sizeof(uint16_t));
  const bool filled = resample ? ResampleImage16(source, result.get(), progress)
                               : PasteImage16(source, result.get(), 0, 0, progress);
  return filled ? result.release() : nullptr;
}

CKIPImage16Bit* ResizeImage16ByScale(const CKIPImage16Bit* source, double scale, ImageProgressCallback progress) {
  if (!source || !IsUsableScale(scale)) return nullptr;
  const UINT width = std::max(1u, ScaledValue(source->GetWidth(), scale));
  const UINT height = std::max(1u, ScaledValue(source->GetHeight(), scale));
  return ResizeImage16(source, true, width, height, ScaledValue(source->GetXResolution(), scale),
                       ScaledValue(source->GetYResolution(), scale), progress);
}

bool ResampleImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, ImageProgressCallback progress) {
  // Values are carried over without rescaling, so both images must use the same number of
  // significant bits.
  if (!IsUsable(source) || !IsUsable(dst) || source->GetSignificantBits() != dst->GetSignificantBits()) return false;
  kip::ResetAbort();
  const uint32_t dw = dst->GetWidth(), dh = dst->GetHeight();
  kip::resample::RowResampler<uint16_t, 1> resampler;
  if (!resampler.Prepare(source->GetWidth(), source->GetHeight(), dw, dh, nullptr, false)) return false;
  const uint16_t* values = source->GetBuffer();
  uint16_t* out = dst->GetBuffer();
  const size_t stride = source->GetStride(), outStride = dst->GetStride();
  kip::resample::PacedReports reports(progress);
  AddResamplingPasses(reports, source->GetHeight(), dw, dh, true);
  // Rows are read from and written to the image buffers directly, so the line arguments go unused
  // and there is nothing to finish. The strides may differ between the two images.
  return resampler.Run([&](uint32_t r, uint16_t*) { return values + r * stride; },
                       [&](uint32_t o, uint16_t*) { return out + o * outStride; }, [](uint32_t, const uint16_t*) {},
                       reports);
}

bool PasteImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, int xOffset, int yOffset,
                  ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst) || source->GetSignificantBits() != dst->GetSignificantBits()) return false;
  kip::ResetAbort();
  const UINT sh = source->GetHeight(), dh = dst->GetHeight();
  bool aborted = false;
  PasteRows(source->GetWidth(), sh, dst->GetWidth(), dh, xOffset, yOffset, progress, &aborted,
                      [&](UINT y, UINT ty, UINT x0, UINT x1, UINT tx) {
                        // Rows are counted from the opposite end to GetPixelPtr, in both images.
                        // With 100 source rows, 150 destination rows and offset 0, y = 0 copies
                        // row 99 to row 149, so the images are aligned at their last rows.
                        std::memcpy(dst->GetPixelPtr(tx, dh - 1 - ty), source->GetPixelPtr(x0, sh - 1 - y),
                                    size_t{x1 - x0} * sizeof(uint16_t));
                      });
  return !aborted;
}
