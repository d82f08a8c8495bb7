/*
 * Applies tone curves to 16-bit grey images. Apart from inversion, which works on the bits
 * directly, an operation turns its parameters, or statistics taken from the pixels, into a lookup
 * table and then maps the rows through it in parallel bands. It first rejects an unusable source,
 * obtains from CopyForOverwrite16 a result whose pixels are still to be written, and reads both
 * geometries into Planes. A mapped result is released to the caller only when the final walk
 * reports completion; otherwise its smart pointer frees it. Operations that poll while reading
 * statistics share one progress range between the two passes.
 */
#include "imaging/PointOperations16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

#include "imaging/PointOperationsCommon.h"

using namespace kip::point;

namespace {

using Table16 = std::unique_ptr<uint16_t[]>;

// The entries start uninitialised, so a caller has to fill the whole range it will look up. Null
// means no memory.
Table16 NewTable(size_t entries) { return Table16(new (std::nothrow) uint16_t[entries]); }

bool IsUsable(const CKIPImage16Bit* image) { return image && image->IsValid(); }

// The plain geometry of an image, read once: the accessors are virtual.
struct Plane {
  // Borrowed from the image, which must outlive the Plane. The pointer is writable even for a
  // source; declaring the source's Plane const selects the Row overload that returns const values.
  uint16_t* values;
  // The stride counts 16-bit values, not bytes, so it is added to the pointer as it is and
  // multiplied by sizeof(uint16_t) only for memcpy.
  UINT width, height, stride, maxValue;
  const uint16_t* Row(uint32_t r) const { return values + static_cast<size_t>(r) * stride; }
  uint16_t* Row(uint32_t r) { return values + static_cast<size_t>(r) * stride; }
};

Plane PlaneOf(const CKIPImage16Bit& image) {
  return {image.GetBuffer(), image.GetWidth(), image.GetHeight(), image.GetStride(), image.GetMaxValue()};
}

uint32_t BandRows16(const Plane& p) { return TableBandRows(uint64_t{p.width} * 2); }

// result = map(v) over the width of every row, rows in parallel bands; the
// abort poll and fraction(r) after each row.
template <class Map, class Fraction>
bool MapValues(const Plane& source, Plane& result, ImageProgressCallback progress, Fraction fraction, Map map) {
  // A row depends only on the same source row and on read-only captures of map, so the bands need
  // no order or locking among themselves.
  return kip::WalkRowBands(
      source.height, 0, 1, BandRows16(source), progress, fraction,
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        for (uint32_t r = r0; r < r1; ++r) {
          const uint16_t* s = source.Row(r);
          uint16_t* d = result.Row(r);
          // Stops at the width: the padding values behind it were already filled in when the
          // result was created.
          for (UINT x = 0; x < source.width; ++x) d[x] = map(s[x]);
        }
      },
      kip::Split::Rows);
}

// For operations with a single polled pass: progress runs over the whole range, unlike the
// two-pass operations, which pass their own half-range fractions to MapValues.
template <class Map>
bool MapOnePass(const Plane& source, Plane& result, ImageProgressCallback progress, Map map) {
  const uint32_t rows = source.height;
  return MapValues(source, result, progress, [rows](uint32_t r) { return RowFraction(r, rows); }, map);
}

// table[0 .. M] = value(i). Formula operations map values above M with
// value(v) itself, so the table changes no result.
template <class Value>
Table16 TableOf(UINT maxValue, Value value) {
  Table16 table = NewTable(size_t{maxValue} + 1);
  // The counter is wider than the entries, so with M = 65535 it can reach 65536 and end the loop.
  if (table)
    for (UINT i = 0; i <= maxValue; ++i) table[i] = static_cast<uint16_t>(value(i));
  return table;
}

// Histogram of min(v, M) over M + 1 counters, rows in parallel bands; with
// poll set, the abort poll and fraction(r) after each row.
template <class Fraction>
bool CountValues(const Plane& source, uint32_t* hist, bool poll, ImageProgressCallback progress, Fraction fraction,
                 bool* outOfMemory) {
  *outOfMemory = false;
  std::unique_ptr<HistogramSlots> slots = HistogramSlots::Make(source.maxValue + 1);
  if (!slots) {
    *outOfMemory = true;
    return false;
  }
  const UINT top = source.maxValue;
  // Each call counts into the array that Take hands it; the caller's histogram is not touched
  // until the parallel walk has ended.
  auto band = [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
    uint32_t* counts = slots->Take();
    for (uint32_t r = r0; r < r1; ++r)
      CountInterleaved(source.Row(r), source.width, counts, *slots,
                       [top](uint16_t v) { return std::min<UINT>(v, top); });
  };
  // Without poll there is no progress or abort check, so running out of memory is then the only
  // way to fail.
  if (poll) {
    if (!kip::WalkRowBands(source.height, 0, 1, BandRows16(source), progress, fraction, band, kip::Split::Rows))
      return false;
  } else {
    kip::ParallelForChunks(0, source.height, [&](uint32_t r0, uint32_t r1) { band(r0, r1, 0, 1); });
  }
  slots->SumInto(hist);
  return true;
}

std::unique_ptr<uint32_t[]> NewCounters(UINT count) { return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]); }

Image16Ptr UnchangedCopy(const CKIPImage16Bit& source) {
  Image16Ptr copy(new (std::nothrow) CKIPImage16Bit);
  if (!copy || !copy->CreateFrom(&source, true)) return nullptr;
  return copy;
}

enum class Dynamic { Lighten, Darken };

// Both curves share s and k, which makes one the inverse of the other before rounding and
// limiting. Lighten takes M to k x log10(N x s) = M, and darken takes M back to N - 1 = M.
CKIPImage16Bit* ApplyDynamic16(const CKIPImage16Bit* source, UINT strength, Dynamic kind,
                               ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue;
  const double N = static_cast<double>(M) + 1.0;
  strength = std::min(strength, 100u);
  if (strength == 0) strength = 1;
  double s = static_cast<double>(strength) / 50.0;
  // Strengths 1 to 50 give s = 0.02 to 1, and those above 50 are multiplied by five: 51 gives 5.1
  // and 100 gives 10. The curve therefore jumps between 50 and 51.
  if (s > 1.0) s *= 5.0;
  const double k = static_cast<double>(M) / std::log10(N * s);
  Table16 table = TableOf(M, [&](UINT i) {
    // With s below 1 the logarithm is negative for small values, which the limit turns into 0: at
    // strength 1, lighten sends 0 to 49 to 0, and darken sends 0 to 49.
    const double t = kind == Dynamic::Lighten ? k * std::log10((static_cast<double>(i) + 1.0) * s)
                                              : std::pow(10.0, static_cast<double>(i) / k) / s - 1.0;
    // Limiting before the truncation is the same for t >= 0 and keeps an
    // infinite curve (log10(N x s) = 0) defined.
    return static_cast<UINT>(TruncToInt(std::min(std::max(0.0, t) + 0.5, static_cast<double>(M))));
  });
  if (!table) return nullptr;
  kip::ResetAbort();
  const uint16_t* lut = table.get();
  const bool done = MapOnePass(in, out, progress, [lut, M](uint16_t v) { return lut[std::min<UINT>(v, M)]; });
  return done ? result.release() : nullptr;
}

}  // namespace

// A value maps to the share of pixels at or below it, scaled to M - 1. With M = 4095, a value
// whose cumulative share is one half becomes 4094 x 0.5 + 0.5 = 2047.5, truncated to 2047.
CKIPImage16Bit* EqualizeHistogram16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue, N = M + 1;
  std::unique_ptr<uint32_t[]> hist = NewCounters(N);
  Table16 table = NewTable(N);
  if (!hist || !table) return nullptr;
  kip::ResetAbort();
  bool outOfMemory = false;
  if (!CountValues(in, hist.get(), false, nullptr, [](uint32_t) { return 0.0; }, &outOfMemory)) return nullptr;
  // Multiplied as doubles, since the pixel count of a large image could overflow 32 bits.
  const double pixels = static_cast<double>(in.width) * static_cast<double>(in.height);
  const double top = static_cast<double>(N) - 2.0;
  double sum = 0.0;
  for (UINT i = 0; i < N; ++i) {
    sum += static_cast<double>(hist[i]) / pixels;
    // Adding many rounded quotients can drift slightly above 1.
    if (sum > 1.0) sum = 1.0;
    table[i] = static_cast<uint16_t>(std::min<UINT>(static_cast<UINT>(TruncToInt(top * sum + 0.5)), N - 2));
  }
  const uint16_t* lut = table.get();
  const bool done = MapOnePass(in, out, progress, [lut, M](uint16_t v) { return lut[std::min<UINT>(v, M)]; });
  return done ? result.release() : nullptr;
}

// Two polled passes: the first finds the extremes, the second maps through a table that covers
// just low to high. With low 100, high 1100 and M = 4095, the value 600 becomes 4095 x 0.5 =
// 2047.5, truncated to 2047.
CKIPImage16Bit* NormalizeImage16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const uint32_t rows = in.height;
  kip::ResetAbort();
  UINT low = in.maxValue, high = 0;
  std::mutex lock;
  const bool counted = kip::WalkRowBands(
      rows, 0, 1, BandRows16(in), progress, [rows](uint32_t r) { return FirstHalfFraction(r, rows); },
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        UINT mn = in.maxValue, mx = 0;
        for (uint32_t r = r0; r < r1; ++r) {
          const uint16_t* s = in.Row(r);
          for (UINT x = 0; x < in.width; ++x) {
            mn = std::min<UINT>(mn, s[x]);
            mx = std::max<UINT>(mx, s[x]);
          }
        }
        // The extremes are gathered in locals and merged once per band, so the lock is not taken
        // for every pixel or row.
        std::lock_guard<std::mutex> guard(lock);
        low = std::min(low, mn);
        high = std::max(high, mx);
      },
      kip::Split::Rows);
  if (!counted) return nullptr;
  // Every value lies in low .. high: the minimum starts at M, so it is never
  // above a value, and the maximum is taken over the values themselves.
  Table16 table = NewTable(size_t{high} - low + 1);
  if (!table) return nullptr;
  const double M = in.maxValue;
  // A flat range gives 0 for its single value and avoids dividing by zero.
  for (UINT v = low; v <= high; ++v)
    table[v - low] = high == low ? 0
                                 : static_cast<uint16_t>(TruncToInt(
                                       M * (static_cast<double>(v - low) / static_cast<double>(high - low))));
  const uint16_t* lut = table.get();
  const bool done = MapValues(in, out, progress, [rows](uint32_t r) { return SecondHalfFraction(r, rows); },
                              [lut, low](uint16_t v) { return lut[v - low]; });
  return done ? result.release() : nullptr;
}

// Finds two limits in the histogram and stretches the values between them linearly. Values below
// the low limit become 0 and those above the high one M. With limits 1000 and 3000 and M = 4095,
// the value 2000 becomes 2047.
CKIPImage16Bit* NormalizeAdaptive16(const CKIPImage16Bit* source, double lowFraction, double highFraction,
                                    ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue;
  const uint32_t rows = in.height;
  std::unique_ptr<uint32_t[]> hist = NewCounters(M + 1);
  Table16 table = NewTable(size_t{M} + 1);
  if (!hist || !table) return nullptr;
  kip::ResetAbort();
  bool outOfMemory = false;
  if (!CountValues(in, hist.get(), true, progress, [rows](uint32_t r) { return FirstHalfFraction(r, rows); },
                   &outOfMemory))
    return nullptr;
  uint64_t total = 0;
  // Values 0 and M are left out of the total, so areas already at either end do not shift the
  // percentiles. Writing v + 1 <= M avoids M - 1, which would wrap for M = 0.
  for (UINT v = 1; v + 1 <= M; ++v) total += hist[v];
  // Kept as doubles: a fraction from a file may be huge, negative or NaN.
  const double lowCount = std::trunc(lowFraction * static_cast<double>(total));
  const double highCount = std::trunc(static_cast<double>(total) * highFraction);
  UINT low = 0, high = 0;
  uint64_t c = 0;
  // The low limit is the first occupied value at which the running count reaches lowCount. With a
  // total of 1001 and a fraction of 0.25, that count is 250. A negative count is met at the first
  // occupied value; a NaN compares false throughout and leaves the limit at 0.
  for (UINT v = 1; v <= M; ++v) {
    if (!hist[v]) continue;
    if (static_cast<double>(c + hist[v]) >= lowCount) {
      low = v;
      break;
    }
    c += hist[v];
  }
  c = 0;
  // Searches downwards from M - 1 in the same way. The test v < M ends the loop at once if M - 1
  // has wrapped. A count that is never reached leaves high at 0, which leads to the unchanged copy
  // below.
  for (UINT v = M - 1; v >= 1 && v < M; --v) {
    if (!hist[v]) continue;
    if (static_cast<double>(c + hist[v]) >= highCount) {
      high = v;
      break;
    }
    c += hist[v];
  }
  // Also taken when only 0 and M occur: the upward search then stops at M while the downward one
  // finds nothing. The result already has the source's layout, so copying the whole buffer is
  // enough.
  if (low >= high) {
    std::memcpy(result->GetBuffer(), source->GetBuffer(), size_t{in.stride} * in.height * sizeof(uint16_t));
    return result.release();
  }
  const double top = M;
  for (UINT v = 0; v <= M; ++v) {
    if (v < low)
      table[v] = 0;
    else if (v > high)
      table[v] = static_cast<uint16_t>(M);
    else
      table[v] = static_cast<uint16_t>(
          TruncToInt(top * static_cast<double>(v - low) / static_cast<double>(high - low)));
  }
  const uint16_t* lut = table.get();
  const bool done = MapValues(in, out, progress, [rows](uint32_t r) { return SecondHalfFraction(r, rows); },
                              [lut, M](uint16_t v) { return lut[std::min<UINT>(v, M)]; });
  return done ? result.release() : nullptr;
}

CKIPImage16Bit* NormalizeAdaptiveByPercent16(const CKIPImage16Bit* source, UINT lowPercent, UINT highPercent,
                                             ImageProgressCallback progress) {
  return NormalizeAdaptive16(source, static_cast<double>(lowPercent) / 100.0,
                             static_cast<double>(highPercent) / 100.0, progress);
}

CKIPImage16Bit* ApplyGamma16(const CKIPImage16Bit* source, double gamma, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  // "Not above 0" rather than "at most 0": a NaN gamma leaves the image alone too.
  if (!(gamma > 0.0) || gamma == 1.0) return UnchangedCopy(*source).release();
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue;
  const double top = M, e = 1.0 / gamma;
  // With gamma 2 the exponent is 0.5, so for M = 4095 the value 1024 becomes about 2047.7,
  // truncated to 2047. Values above M give a power above 1 and are limited to M.
  auto value = [top, e](UINT v) {
    return static_cast<uint16_t>(TruncToInt(std::min(top, top * std::pow(static_cast<double>(v) / top, e))));
  };
  Table16 table = TableOf(M, value);
  if (!table) return nullptr;
  kip::ResetAbort();
  const uint16_t* lut = table.get();
  // The table ends at M, so a larger value has to go through the formula instead of being used as
  // an index.
  const bool done = MapOnePass(in, out, progress, [&](uint16_t v) { return v <= M ? lut[v] : value(v); });
  return done ? result.release() : nullptr;
}

// Two straight segments meet at mid. With M = 4095, black 1000, mid 2000 and white 4000, half is
// 2047: the value 1500 becomes 1023 and 3000 becomes 3070.
UINT LevelMap16(UINT value, UINT black, UINT mid, UINT white, UINT maxValue) {
  const UINT half = maxValue >> 1;
  if (value < mid) {
    if (mid < black || value < black) return 0;
    // The divisor cannot be zero here: value is at least black and below mid, so mid is above
    // black.
    return static_cast<UINT>(static_cast<double>(value - black) * half / static_cast<double>(mid - black));
  }
  if (value == mid) return half;
  double d;
  // Without a usable upper segment, everything above mid stays at half.
  if (mid >= maxValue || mid >= white)
    d = 0.0;
  else if (value >= white)
    d = half;
  else
    d = static_cast<double>(value - mid) * (static_cast<double>(half) / static_cast<double>(white - mid));
  // At white and beyond the sum is twice half, which is M - 1 for an odd M: 2047 + 2047 = 4094.
  return std::min(static_cast<UINT>(static_cast<double>(half) + d), maxValue);
}

CKIPImage16Bit* ApplyLevel16(const CKIPImage16Bit* source, UINT black, UINT mid, UINT white,
                             ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue;
  auto value = [=](UINT v) { return static_cast<uint16_t>(std::min(LevelMap16(v, black, mid, white, M), M)); };
  Table16 table = TableOf(M, value);
  if (!table) return nullptr;
  kip::ResetAbort();
  const uint16_t* lut = table.get();
  const bool done = MapOnePass(in, out, progress, [&](uint16_t v) { return v <= M ? lut[v] : value(v); });
  return done ? result.release() : nullptr;
}

// Contrast moves a value away from the centre, or towards it when negative, and brightness then
// shifts it. With M = 4095, contrast 50 and brightness 10, the value 3048 becomes 3048 + 500 +
// 409.5 = 3957.5, truncated to 3957. Contrast -100 brings every value to the centre plus the
// offset.
CKIPImage16Bit* AdjustBrightnessContrast16(const CKIPImage16Bit* source, int32_t brightness, int32_t contrast,
                                           ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const UINT M = in.maxValue;
  const double top = M, centre = static_cast<double>((M + 1) >> 1);
  const double offset = (static_cast<double>(brightness) / 100.0) * top;
  const double factor = static_cast<double>(contrast) / 100.0;
  auto value = [=](UINT v) {
    const double x = static_cast<double>(v);
    // Limited while still a double, because extreme percentages can take the sum far outside the
    // 16-bit range.
    return static_cast<uint16_t>(TruncToInt(std::clamp(x + (x - centre) * factor + offset, 0.0, top)));
  };
  Table16 table = TableOf(M, value);
  if (!table) return nullptr;
  kip::ResetAbort();
  const uint16_t* lut = table.get();
  const bool done = MapOnePass(in, out, progress, [&](uint16_t v) { return v <= M ? lut[v] : value(v); });
  return done ? result.release() : nullptr;
}

CKIPImage16Bit* DynamicLighten16(const CKIPImage16Bit* source, UINT strength, ImageProgressCallback progress) {
  return ApplyDynamic16(source, strength, Dynamic::Lighten, progress);
}

CKIPImage16Bit* DynamicDarken16(const CKIPImage16Bit* source, UINT strength, ImageProgressCallback progress) {
  return ApplyDynamic16(source, strength, Dynamic::Darken, progress);
}

CKIPImage16Bit* InvertImage16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  Image16Ptr result = CopyForOverwrite16(*source);
  if (!result) return nullptr;
  const Plane in = PlaneOf(*source);
  Plane out = PlaneOf(*result);
  const uint16_t mask = static_cast<uint16_t>(in.maxValue);
  kip::ResetAbort();
  // The mask drops the bits that the complement sets above the significant ones. With M = 4095,
  // the value 4101 counts as 5 and becomes 4090.
  const bool done = MapOnePass(in, out, progress, [mask](uint16_t v) { return static_cast<uint16_t>(~v & mask); });
  return done ? result.release() : nullptr;
}
