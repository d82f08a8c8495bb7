/*
 * Makes new images, or changes one in place, by replacing pixel values or palette entries one by
 * one, mostly through a table of 256 bytes. What a pixel byte means decides the route: grey bytes
 * are mapped as levels, 24-bit pixels channel by channel, and colour palettes are changed in their
 * entries while the indices stay. The statistics operations first count a histogram, of the source
 * or of a sample, and derive the table from it. Operations check their input, make the result,
 * reset the abort state and then run the pass. A pass that returns false makes them return null,
 * and the owning pointer frees the unfinished result.
 */
#include "imaging/PointOperations.h"

#include <cmath>

#include "imaging/ColorTables.h"
#include "imaging/PointOperationsCommon.h"

using namespace kip::point;

namespace {

// Tells what a pixel's bits stand for, and so whether they can go through a level table or the
// palette has to change instead.
enum class Kind { OneBit, Grey, ColourPalette, TrueColour };

Kind KindOf(const CKIPImage& image) {
  // The depth is looked at first, so a 1-bit image is OneBit even when its two palette entries are
  // grey.
  switch (image.GetBitsPerPixel()) {
    case 1: return Kind::OneBit;
    case 24: return Kind::TrueColour;
    default: return image.IsGrayPalette() ? Kind::Grey : Kind::ColourPalette;
  }
}

// The null test comes first and stops the evaluation, so callers may pass their pointer on
// unchecked.
bool IsUsable(const CKIPImage* image) { return image && image->IsValid(); }

// The luminance of PixelValueToGray, inlined for the per-pixel loop.
inline BYTE Luminance(BYTE red, BYTE green, BYTE blue) {
  // Equal channels are returned as they are because the weights add up to 249, not 256: white
  // would otherwise come out as 249 * 255 >> 8 = 248.
  if (red == green && green == blue) return red;
  return static_cast<BYTE>(std::min((71u * red + 150u * green + 28u * blue) >> 8, 255u));
}

// Gives one index, that of the nearest entry, so a key colour missing from the palette still
// selects some entry, and a second entry of the same colour is not covered.
BYTE KeyIndexOf(const CKIPImage& image, COLORREF key) {
  BYTE index = 0;
  image.FindNearestPaletteIndexForColorRef(key, &index);
  return index;
}

struct KeyBytes {
  bool given;
  BYTE blue, green, red;
};

// The key's bytes as the 24-bit operations compare them with a pixel.
KeyBytes KeyBytesOf(COLORREF key) {
  // A COLORREF holds red in its lowest byte: 0x00102030 gives blue 0x10, green 0x20 and red 0x30.
  // The comparison with kNoKey uses the whole value, before it is split into bytes.
  return {key != kNoKey, static_cast<BYTE>((key >> 16) & 0xFF), static_cast<BYTE>((key >> 8) & 0xFF),
          static_cast<BYTE>(key & 0xFF)};
}

// 24-bit rows through one table per channel; pixels of the key are copied.
template <class Fraction>
bool MapTrueColour(const CKIPImage& source, CKIPImage& result, const BYTE* blue, const BYTE* green, const BYTE* red,
                   KeyBytes key, ImageProgressCallback progress, Fraction fraction) {
  const UINT width = source.GetWidth();
  return kip::WalkRowBands(
      source.GetHeight(), 0, 1, TableBandRows(3ull * width), progress, fraction,
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        // A call writes only the result rows from r0 up to r1 and reads the tables without
        // changing them, so calls for different bands do not depend on each other.
        for (uint32_t r = r0; r < r1; ++r) {
          const BYTE* s = source.GetMemoryRow(r);
          BYTE* d = result.GetMemoryRow(r);
          for (UINT x = 0; x < width; ++x, s += 3, d += 3) {
            if (key.given && s[0] == key.blue && s[1] == key.green && s[2] == key.red) {
              d[0] = s[0];
              d[1] = s[1];
              d[2] = s[2];
            } else {
              d[0] = blue[s[0]];
              d[1] = green[s[1]];
              d[2] = red[s[2]];
            }
          }
        }
      },
      kip::Split::Rows);
}

// Palette entries one after the other: Escape before, progress after each.
template <class Change>
bool ChangePaletteEntries(CKIPImage& image, ImageProgressCallback progress, Change change) {
  const UINT count = image.GetPaletteCount();
  RGBQUAD* entries = image.GetPalette();
  kip::AbortPoller poller;
  for (UINT i = 0; i < count; ++i) {
    // The entry is changed in the image itself before the abort poll, so false leaves a palette
    // changed in part. The callers pass a clone and drop it in that case.
    change(i, entries[i]);
    if (poller.Poll()) return false;
    kip::ReportProgress(progress, RowFraction(i, count));
  }
  return true;
}

// The checks and the statistics source shared by the three statistics
// operations. A sample is read one byte per pixel, so only an 8-bit sample
// stays inside its rows.
const CKIPImage* StatisticsSource(const CKIPImage* source, const CKIPImage* sample) {
  // Returns the image to count, or null when the operation must refuse. The source has to be grey
  // because its bytes go through the table as levels; a sample needs 8 bits only, and its bytes
  // are counted whatever its palette holds.
  if (!IsUsable(source)) return nullptr;
  if (sample && (!sample->IsValid() || sample->GetBitsPerPixel() != 8)) return nullptr;
  if (KindOf(*source) != Kind::Grey) return nullptr;
  return sample ? sample : source;
}

// hist[256] of the statistics source, first half of the two-pass report.
bool SampleHistogram(const CKIPImage& statistics, uint32_t* hist, ImageProgressCallback progress) {
  const uint32_t rows = statistics.GetHeight();
  // Stays local: the callers see only false, whether the count was aborted or ran out of memory.
  bool outOfMemory = false;
  return CountBytes(statistics, hist, progress, [rows](uint32_t r) { return FirstHalfFraction(r, rows); },
                    &outOfMemory);
}

bool MapGreyMappingPass(const CKIPImage& source, CKIPImage& result, const BYTE* table,
                        ImageProgressCallback progress) {
  const uint32_t rows = source.GetHeight();
  return MapRowsThroughTable(source, result, source.GetWidth(), table, progress,
                             [rows](uint32_t r) { return SecondHalfFraction(r, rows); });
}

// count is the number of bytes mapped in a row: the width for grey, PixelBytesPerRow when 24-bit
// rows share one table, or the full stride when the padding is to change too.
bool MapOnePass(const CKIPImage& source, CKIPImage& result, UINT count, const BYTE* table,
                ImageProgressCallback progress) {
  const uint32_t rows = source.GetHeight();
  return MapRowsThroughTable(source, result, count, table, progress,
                             [rows](uint32_t r) { return RowFraction(r, rows); });
}

enum class Dynamic { Lighten, Darken };

CKIPImage* ApplyDynamic(const CKIPImage* source, UINT strength, Dynamic kind, ImageProgressCallback progress) {
  if (!IsUsable(source) || KindOf(*source) != Kind::Grey) return nullptr;
  ImagePtr result = CloneForOverwrite(*source, Padding::White);
  if (!result) return nullptr;
  kip::ResetAbort();
  // Kept within 1 to 100. A strength of 0 would make s zero, and its logarithm below would not be
  // finite.
  strength = std::min(strength, 100u);
  if (strength == 0) strength = 1;
  double s = static_cast<double>(strength) / 50.0;
  // The scale jumps above the middle: strength 50 gives s = 1, 51 gives 5.1 and 100 gives 10.
  if (s > 1.0) s *= 5.0;
  // Chosen so that level 255 maps to 255 on both curves. The smallest s is 0.02, where 256 * s is
  // still above 1, so the logarithm is positive and k is finite.
  const double k = 255.0 / std::log10(256.0 * s);
  BYTE table[256];
  for (int i = 0; i < 256; ++i) {
    // The two curves are inverse to each other apart from rounding and clamping. At strength 50 k
    // is about 105.9: Lighten takes 63 to 191, and Darken takes 191 back to 63.
    const double t = kind == Dynamic::Lighten ? std::log10((i + 1) * s) * k : std::pow(10.0, i / k) / s - 1.0;
    // With s below 1 the logarithm is negative for dark levels, which max turns into 0 before the
    // cast to a byte.
    table[i] = static_cast<BYTE>(TruncToInt(std::max(0.0, t) + 0.5));
  }
  const uint32_t rows = source->GetHeight();
  const bool done = MapRowsThroughTable(*source, *result, source->GetWidth(), table, progress,
                                        [rows](uint32_t r) { return SecondHalfFraction(r, rows); });
  return done ? result.release() : nullptr;
}

}  // namespace

CKIPImage* ConvertToGray8(const CKIPImage* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  kip::ResetAbort();
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  result->SetName(source->GetName());
  PaletteArray ramp = NewGrayRampPalette();
  if (!ramp) return nullptr;
  result->SetPalette(256, std::move(ramp));
  if (!result->CreateForOverwrite(source->GetName(), source->GetWidth(), source->GetHeight(),
                                  source->GetXResolution(), source->GetYResolution(), 8))
    return nullptr;
  // The loops below write just the width of each row, so the padding gets its value here.
  FillRowPadding(*result, WhiteFillValue(*result));
  // Palette images: the grey of each index, black where it has no entry.
  BYTE table[256] = {};
  if (source->GetBitsPerPixel() != 24) {
    for (UINT i = 0; i < 256; ++i) {
      UINT colour = 0;
      if (source->GetPaletteEntry(i, &colour))
        table[i] = Luminance(static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8),
                             static_cast<BYTE>(colour));
    }
  }
  const UINT width = source->GetWidth(), bits = source->GetBitsPerPixel(), rows = source->GetHeight();
  const bool done = kip::WalkRowBands(
      rows, 0, 1, TableBandRows(width * 3ull), progress, [rows](uint32_t r) { return RowFraction(r, rows); },
      [&](uint32_t y0, uint32_t y1, uint32_t, uint32_t) {
        for (uint32_t y = y0; y < y1; ++y) {
          const BYTE* s = source->GetRow(y);
          BYTE* d = result->GetRow(y);
          if (bits == 24) {
            // Pixels are stored blue, green, red, hence the reversed order of the arguments.
            for (UINT x = 0; x < width; ++x, s += 3) d[x] = Luminance(s[2], s[1], s[0]);
          } else if (bits == 8) {
            for (UINT x = 0; x < width; ++x) d[x] = table[s[x]];
          } else {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
            for (UINT x = 0; x < width; ++x) d[x] = table[(s[x >> 3] >> (7 - (x & 7))) & 1];
          }
        }
      },
      kip::Split::Rows);
  return done ? result.release() : nullptr;
}

CKIPImage* InvertImage(const CKIPImage* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  const Kind kind = KindOf(*source);
  // Both helpers work in place, so they get a clone and the source stays as it was. InvertPalette
  // refuses a palette without entries, and the result is then null.
  if (kind == Kind::OneBit || kind == Kind::ColourPalette) {
    ImagePtr copy(source->Clone(true));
    if (!copy) return nullptr;
    const bool done = kind == Kind::OneBit ? InvertImage1Bit(copy.get(), progress) : InvertPalette(copy.get(), progress);
    return done ? copy.release() : nullptr;
  }
  ImagePtr result = CloneForOverwrite(*source, Padding::FromSource);
  if (!result) return nullptr;
  kip::ResetAbort();
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(255 - i);
  // One table serves grey and 24-bit rows alike, since every channel byte is inverted in the same
  // way.
  return MapOnePass(*source, *result, PixelBytesPerRow(*source), table, progress) ? result.release() : nullptr;
}

// Works on the image's own rows, so a pass that stops early can leave some of them inverted and
// others not. The palette is not touched.
bool InvertImage1Bit(CKIPImage* image, ImageProgressCallback progress) {
  if (!IsUsable(image) || image->GetBitsPerPixel() != 1) return false;
  kip::ResetAbort();
  BYTE table[256];
  // One lookup inverts eight pixels: 0xF0 becomes 0x0F. The cast keeps the low byte of the
  // complemented int.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(~i);
  // The padding bytes are complemented too, as every byte of the row is.
  return MapOnePass(*image, *image, image->GetStride(), table, progress);
}

bool InvertPalette(CKIPImage* image, ImageProgressCallback progress) {
  if (!IsUsable(image) || KindOf(*image) != Kind::ColourPalette || image->GetPaletteCount() == 0) return false;
  kip::ResetAbort();
  const UINT count = image->GetPaletteCount();
  // The new entries are collected apart and installed only after the loop, so an abort leaves the
  // image's palette unchanged.
  PaletteArray inverted = AllocatePalette(count);
  if (!inverted) return false;
  kip::AbortPoller poller;
  for (UINT i = 0; i < count; ++i) {
    UINT value = 0;
    image->GetPaletteEntry(i, &value);
    // RGBQUAD lists blue first, and blue is the lowest byte of value. The reserved byte is carried
    // over from the old entry.
    inverted[i] = RGBQUAD{static_cast<BYTE>(255 - (value & 0xFF)), static_cast<BYTE>(255 - ((value >> 8) & 0xFF)),
                          static_cast<BYTE>(255 - ((value >> 16) & 0xFF)), image->GetPalette()[i].rgbReserved};
    if (poller.Poll()) return false;
    kip::ReportProgress(progress, RowFraction(i, count));
  }
  image->SetPalette(count, std::move(inverted));
  return true;
}

CKIPImage* AdjustBrightnessContrast(const CKIPImage* source, int32_t brightness, int32_t contrast, COLORREF key,
                                    ImageProgressCallback progress) {
  // A 1-bit image is refused: its bytes hold eight pixels each and are no levels.
  if (!IsUsable(source) || source->GetBitsPerPixel() == 1) return nullptr;
  const double b = BrightnessOffset(brightness), c = ContrastFactor(contrast);
  const Kind kind = KindOf(*source);
  if (kind == Kind::ColourPalette) {
    // Index bytes of a colour palette are no levels: the entries change.
    ImagePtr copy(source->Clone(true));
    if (!copy) return nullptr;
    kip::ResetAbort();
    const bool keyed = key != kNoKey;
    const BYTE keyIndex = keyed ? KeyIndexOf(*source, key) : 0;
    const bool done = ChangePaletteEntries(*copy, progress, [&](UINT i, RGBQUAD& q) {
      if (keyed && i == keyIndex) return;
      q.rgbRed = BrightnessContrastLevel(q.rgbRed, b, c);
      q.rgbGreen = BrightnessContrastLevel(q.rgbGreen, b, c);
      q.rgbBlue = BrightnessContrastLevel(q.rgbBlue, b, c);
    });
    if (!done) return nullptr;
    // Comes after the last change, because ChangePaletteEntries writes straight into the entries.
    copy->UpdateColorTable();
    return copy.release();
  }
  ImagePtr result = CloneForOverwrite(*source, Padding::White);
  if (!result) return nullptr;
  kip::ResetAbort();
  BYTE table[256];
  for (int i = 0; i < 256; ++i) table[i] = BrightnessContrastLevel(i, b, c);
  const uint32_t rows = source->GetHeight();
  bool done;
  if (kind == Kind::TrueColour) {
    done = MapTrueColour(*source, *result, table, table, table, KeyBytesOf(key), progress,
                         [rows](uint32_t r) { return RowFraction(r, rows); });
  } else {
    if (key != kNoKey) {
      const BYTE keyIndex = KeyIndexOf(*source, key);
      // Mapping the key's level to itself exempts every pixel of that level without a test per
      // pixel. It must follow the loop that fills the table, which would overwrite it.
      table[keyIndex] = keyIndex;
    }
    done = MapOnePass(*source, *result, source->GetWidth(), table, progress);
  }
  return done ? result.release() : nullptr;
}

CKIPImage* EqualizeHistogram(const CKIPImage* source, const CKIPImage* sample, ImageProgressCallback progress) {
  const CKIPImage* statistics = StatisticsSource(source, sample);
  if (!statistics) return nullptr;
  ImagePtr result = CloneForOverwrite(*source, Padding::White);
  if (!result) return nullptr;
  kip::ResetAbort();
  uint32_t hist[256];
  if (!SampleHistogram(*statistics, hist, progress)) return nullptr;
  // Multiplied as doubles, so that a large image does not overflow a 32-bit product.
  const double total = static_cast<double>(statistics->GetWidth()) * static_cast<double>(statistics->GetHeight());
  BYTE table[256];
  double cum = 0.0;
  for (int i = 0; i < 256; ++i) {
    // The table is the running share of pixels up to each level, scaled to 255. With half the
    // pixels at 10 and half at 200, levels below 10 map to 0, levels 10 to 199 to 128 and the rest
    // to 255.
    cum += static_cast<double>(hist[i]) / total;
    // Adding 256 rounded shares can end slightly above 1.
    if (cum > 1.0) cum = 1.0;
    table[i] = static_cast<BYTE>(std::min(255, TruncToInt(cum * 255.0 + 0.5)));
  }
  return MapGreyMappingPass(*source, *result, table, progress) ? result.release() : nullptr;
}

CKIPImage* NormalizeImage(const CKIPImage* source, const CKIPImage* sample, ImageProgressCallback progress) {
  const CKIPImage* statistics = StatisticsSource(source, sample);
  if (!statistics) return nullptr;
  ImagePtr result = CloneForOverwrite(*source, Padding::White);
  if (!result) return nullptr;
  kip::ResetAbort();
  uint32_t hist[256];
  if (!SampleHistogram(*statistics, hist, progress)) return nullptr;
  // Starts with the ends reversed, so that the first level found sets both of them.
  int low = 255, high = 0;
  for (int i = 0; i < 256; ++i) {
    if (!hist[i]) continue;
    low = std::min(low, i);
    high = std::max(high, i);
  }
  // A sample's range need not hold the source's levels: those outside it
  // are clamped to the ends, not wrapped.
  BYTE table[256] = {};
  // With a single level in the histogram the division would be by zero; the table then stays all
  // zero and the result is black.
  if (high != low) {
    for (int v = 0; v < 256; ++v) {
      // With low 50 and high 150, level 100 gives 127.5 and is cut to 127, while level 200 gives
      // 382.5 and is clamped to 255.
      const double x = static_cast<double>(v - low) / static_cast<double>(high - low) * 255.0;
      table[v] = static_cast<BYTE>(TruncToInt(std::clamp(x, 0.0, 255.0)));
    }
  }
  return MapGreyMappingPass(*source, *result, table, progress) ? result.release() : nullptr;
}

CKIPImage* NormalizeAdaptive(const CKIPImage* source, double lowFraction, double highFraction,
                             const CKIPImage* sample, ImageProgressCallback progress) {
  const CKIPImage* statistics = StatisticsSource(source, sample);
  if (!statistics) return nullptr;
  ImagePtr result = CloneForOverwrite(*source, Padding::White);
  if (!result) return nullptr;
  kip::ResetAbort();
  uint32_t hist[256];
  if (!SampleHistogram(*statistics, hist, progress)) return nullptr;
  uint64_t total = 0;
  // Levels 0 and 255 are left out, so large pure black or white areas do not shift the cut-off
  // counts.
  for (int i = 1; i <= 254; ++i) total += hist[i];
  // Kept as doubles: a fraction from a file may be huge, negative or NaN.
  const double lowCount = std::trunc(static_cast<double>(total) * lowFraction);
  const double highCount = std::trunc(static_cast<double>(total) * highFraction);
  int low = 0, high = 0;
  uint64_t cum = 0;
  for (int i = 1; i <= 255; ++i) {
    // Empty levels are skipped so that a count of 0 selects the lowest level that occurs, not
    // simply level 1.
    if (!hist[i]) continue;
    cum += hist[i];
    // For a total of 1000 and a fraction of 0.02, low becomes the first level at which at least 20
    // pixels have been passed. A NaN count never compares true, so low then stays 0.
    if (static_cast<double>(cum) >= lowCount) {
      low = i;
      break;
    }
  }
  cum = 0;
  for (int i = 254; i >= 1; --i) {
    if (!hist[i]) continue;
    cum += hist[i];
    if (static_cast<double>(cum) >= highCount) {
      high = i;
      break;
    }
  }
  // Also reached when highCount was never met and high is still 0. The pixels are then copied
  // unchanged, padding included; past this point high - low is above 0 and may divide.
  if (low >= high) {
    std::memcpy(result->GetBits(), source->GetBits(), source->GetImageSize());
    return result.release();
  }
  BYTE table[256];
  for (int v = 0; v < 256; ++v) {
    if (v < low)
      table[v] = 0;
    else if (v > high)
      table[v] = 255;
    else
      table[v] = static_cast<BYTE>(TruncToInt(static_cast<double>(v - low) / static_cast<double>(high - low) * 255.0));
  }
  return MapGreyMappingPass(*source, *result, table, progress) ? result.release() : nullptr;
}

CKIPImage* NormalizeAdaptiveByPercent(const CKIPImage* source, UINT lowPercent, UINT highPercent,
                                      const CKIPImage* sample, ImageProgressCallback progress) {
  // Percent become fractions, so 2 is passed on as 0.02; values above 100 are not cut here.
  return NormalizeAdaptive(source, static_cast<double>(lowPercent) / 100.0, static_cast<double>(highPercent) / 100.0,
                           sample, progress);
}

CKIPImage* AutoBrightnessContrast(const CKIPImage* source, ImageProgressCallback progress) {
  // Cuts 2 percent at each end, measured on the source's own histogram as no sample is given.
  return NormalizeAdaptiveByPercent(source, 2, 2, nullptr, progress);
}

CKIPImage* ApplyGamma(const CKIPImage* source, double gammaRed, double gammaGreen, double gammaBlue, COLORREF key,
                      ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  const Kind kind = KindOf(*source);
  // Written as "not above 0" so that a NaN gamma also leaves the image alone.
  const bool usable = gammaRed > 0.0 && gammaGreen > 0.0 && gammaBlue > 0.0;
  if (!usable || kind == Kind::OneBit || kind == Kind::ColourPalette) {
    ImagePtr copy(source->Clone(true));
    // When the clone failed, release gives null, so this line serves both that failure and the
    // unchanged copy for an unusable gamma.
    if (!copy || !usable) return copy.release();
    kip::ResetAbort();
    if (kind == Kind::OneBit) return copy.release();
    // Only colour palettes get this far, and the gammas are known to be above 0, so the divisions
    // are defined.
    const double eR = 1.0 / gammaRed, eG = 1.0 / gammaGreen, eB = 1.0 / gammaBlue;
    const bool keyed = key != kNoKey;
    const BYTE keyIndex = keyed ? KeyIndexOf(*source, key) : 0;
    const bool done = ChangePaletteEntries(*copy, progress, [&](UINT i, RGBQUAD& q) {
      if (keyed && i == keyIndex) return;
      q.rgbRed = GammaLevel(q.rgbRed, eR);
      q.rgbGreen = GammaLevel(q.rgbGreen, eG);
      q.rgbBlue = GammaLevel(q.rgbBlue, eB);
    });
    if (!done) return nullptr;
    copy->WritePaletteToColorTable();
    return copy.release();
  }
  ImagePtr result = CloneForOverwrite(*source, Padding::FromSource);
  if (!result) return nullptr;
  kip::ResetAbort();
  const double eR = 1.0 / gammaRed, eG = 1.0 / gammaGreen, eB = 1.0 / gammaBlue;
  const uint32_t rows = source->GetHeight();
  bool done;
  if (kind == Kind::Grey) {
    // Grey has one channel, so the three exponents are averaged: gammas of 1, 2 and 2 give (1 +
    // 0.5 + 0.5) / 3, about 0.67. This is not the inverse of the average gamma.
    const double e = ((eG + eR) + eB) / 3.0;
    BYTE table[256];
    for (int i = 0; i < 256; ++i) table[i] = GammaLevel(i, e);
    if (key != kNoKey) {
      const BYTE keyIndex = KeyIndexOf(*source, key);
      table[keyIndex] = keyIndex;
    }
    done = MapOnePass(*source, *result, source->GetWidth(), table, progress);
  } else {
    BYTE red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
      red[i] = GammaLevel(i, eR);
      green[i] = GammaLevel(i, eG);
      blue[i] = GammaLevel(i, eB);
    }
    // The tables are passed blue first, in the order of the bytes in a pixel. The key is compared
    // per pixel here, as no single table entry stands for a whole colour.
    done = MapTrueColour(*source, *result, blue, green, red, KeyBytesOf(key), progress,
                         [rows](uint32_t r) { return RowFraction(r, rows); });
  }
  return done ? result.release() : nullptr;
}

// Two straight lines meet at mid, which maps to 128. With black 20, mid 100 and white 228, value
// 60 gives 40 * 128 / 80 = 64, and value 164 gives 128 + 64 = 192.
UINT LevelMap(UINT value, UINT black, UINT mid, UINT white) {
  if (value < mid) {
    // Past this test black <= value < mid holds, so the unsigned differences cannot wrap and the
    // divisor is above 0.
    if (value < black || mid < black) return 0;
    return static_cast<UINT>(static_cast<double>(value - black) * 128.0 / static_cast<double>(mid - black));
  }
  if (value == mid) return 128;
  // Tested before white, so when mid is not below white every value from mid upwards gives 128 and
  // the division further down never sees a zero.
  if (mid >= white) return 128;
  if (value >= white) return 255;
  const double level = 128.0 + static_cast<double>(value - mid) * (128.0 / static_cast<double>(white - mid));
  return std::min(255u, static_cast<UINT>(level));
}

CKIPImage* ApplyLevel(const CKIPImage* source, UINT black, UINT mid, UINT white, ImageProgressCallback progress) {
  if (!IsUsable(source) || KindOf(*source) != Kind::Grey) return nullptr;
  ImagePtr result = CloneForOverwrite(*source, Padding::FromSource);
  if (!result) return nullptr;
  kip::ResetAbort();
  BYTE table[256];
  // LevelMap stays within 0 to 255 for any order of the three points, so the cast loses nothing.
  for (UINT v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(LevelMap(v, black, mid, white));
  return MapOnePass(*source, *result, source->GetWidth(), table, progress) ? result.release() : nullptr;
}

// Takes the logarithmic curve of ApplyDynamic, which also limits the strength and refuses sources
// that are not grey.
CKIPImage* DynamicLighten(const CKIPImage* source, UINT strength, ImageProgressCallback progress) {
  return ApplyDynamic(source, strength, Dynamic::Lighten, progress);
}

// Takes the exponential curve, so after DynamicLighten with the same strength it brings levels
// back approximately, except those that were clamped to 0.
CKIPImage* DynamicDarken(const CKIPImage* source, UINT strength, ImageProgressCallback progress) {
  return ApplyDynamic(source, strength, Dynamic::Darken, progress);
}
