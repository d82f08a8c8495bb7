/*
 * Builds a table from 16-bit values to 8-bit grey levels. Build works out how many bits count,
 * clears the table and histogram, then takes CoarsePath (8 or more effective bits, 256 bins) or
 * FullPath (fewer bits, or the raw modes 6 to 8). Those pick clip points from the histogram and
 * write levels; inversion, brightness, contrast and gamma then rework the finished table in that
 * order. The histogram, table and scratch buffer are members shared by the steps, so the steps
 * depend on Build having cleared them and set the shift, mask and count.
 */
#include "imaging/KIP16BitDisplayMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/KSPSignificantBitCounter.h"

namespace {

// Drops the fraction, so 127.9 gives 127. The clamp comes first because converting a double
// outside the byte's range is undefined.
uint8_t TruncLevel(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

// With the buffers zeroed and the member defaults, MapValue gives 0 for every value until Build
// has run.
CKIP16BitDisplayMap::CKIP16BitDisplayMap() {
  std::memset(m_histogram, 0, sizeof m_histogram);
  std::memset(m_table, 0, sizeof m_table);
  std::memset(m_scratch, 0, sizeof m_scratch);
}

void CKIP16BitDisplayMap::Build(const uint16_t* values, uint32_t width, uint32_t height, bool positive,
                                uint32_t rowPadding, uint32_t mode, uint32_t declaredBits, uint32_t shift,
                                bool detectBits, int32_t brightness, int32_t contrast, double gamma,
                                uint32_t peakPercent) {
  // A null pointer turns into an empty source, so the loops over the pixels do nothing and the
  // table is built from an empty histogram.
  const Source source{values, values ? width : 0, values ? height : 0, width + rowPadding};
  if (detectBits) {
    // Over the pixels of each row only: the padding is no image data.
    uint32_t bits = 0;
    for (uint32_t r = 0; r < source.height; ++r) {
      const uint16_t* row = values + static_cast<size_t>(r) * source.stride;
      // The OR of all values has its top bit where the largest value has it. For an inverted image
      // the complement is taken: 0xF000 becomes 0x0FFF, which needs 12 bits.
      for (uint32_t x = 0; x < width; ++x) bits |= positive ? row[x] : static_cast<uint16_t>(~row[x]);
    }
    CKSPSignificantBitCounter counter;
    counter.AddValue(bits, true, declaredBits);
    m_bitsInUse = counter.GetBitCount();
    m_shift = 0;
  } else {
    m_bitsInUse = declaredBits;
    m_shift = std::min<uint32_t>(shift, 15);
  }
  // The subtraction is unsigned: a shift larger than the bit count wraps to a huge number, which
  // the cap turns into 16. So m_count never exceeds the table's 65536 entries. With 12 bits and a
  // shift of 2, e is 10 and the count 1024.
  const uint32_t e = m_bitsInUse - m_shift;
  m_effectiveBits = e > 16 ? 16 : e;
  m_count = 1u << m_effectiveBits;
  m_mask = m_count - 1;
  m_coarse = m_effectiveBits >= 8;
  // Brings a value down to one of 256 bins: 12 effective bits give a shift of 4, so 16
  // neighbouring values share a bin.
  m_coarseShift = m_coarse ? m_effectiveBits - 8 : 0;

  std::memset(m_table, 0, sizeof m_table);
  std::memset(m_histogram, 0, sizeof m_histogram);
  const bool rawMode = mode == 6 || mode == 7 || mode == 8;
  if (m_coarse && !rawMode)
    CoarsePath(source, mode, positive, peakPercent);
  else
    FullPath(source, mode, positive, peakPercent);

  // Inversion comes before brightness and contrast, so those act on the levels as they will be
  // shown. The raw modes are not inverted.
  if (!positive && !rawMode)
    for (uint32_t i = 0; i < m_count; ++i) m_table[i] = static_cast<uint8_t>(255 - m_table[i]);
  if (brightness || contrast) {
    for (uint32_t i = 0; i < m_count; ++i) {
      const double entry = m_table[i];
      // Contrast spreads levels around 128 and brightness shifts them by a percentage of 255.
      // Level 168 with contrast 50 and brightness 20 becomes 20 + 168 + 51 = 239; contrast -100
      // alone pulls every level to 128.
      const double v = (entry - 128.0) * contrast / 100.0 + entry + brightness / 100.0 * 255.0;
      m_table[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5);
    }
  }
  // A gamma of 0 means none, which also keeps 1 / gamma finite. Gamma 2 lifts level 64 to 127.
  if (gamma != 0.0 && gamma != 1.0) {
    for (uint32_t i = 0; i < m_count; ++i)
      m_table[i] = static_cast<uint8_t>(std::min(255.0, 255.0 * std::pow(m_table[i] / 255.0, 1.0 / gamma)));
  }
}

// Adds to the counts already there, so it relies on Build's clearing. With 12 bits and no shift,
// value 0xABC counts in bin 0xABC, or in bin 0xAB when coarse.
void CKIP16BitDisplayMap::FillHistogram(const Source& source, bool coarse) {
  for (uint32_t r = 0; r < source.height; ++r) {
    const uint16_t* row = source.values + static_cast<size_t>(r) * source.stride;
    for (uint32_t x = 0; x < source.width; ++x) {
      uint32_t bin = (static_cast<uint32_t>(row[x]) >> m_shift) & m_mask;
      if (coarse) bin >>= m_coarseShift;
      ++m_histogram[bin];
    }
  }
}

uint64_t CKIP16BitDisplayMap::Total(uint32_t first, uint32_t last) const {
  uint64_t total = 0;
  // The last bin is included, so callers pass bins - 1.
  for (uint32_t i = first; i <= last; ++i) total += m_histogram[i];
  return total;
}

uint32_t CKIP16BitDisplayMap::FindLow(uint32_t bins, uint32_t lowCount, bool* found) const {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < bins; ++i) {
    // Skipping empty bins makes a lowCount of 0 give the first occupied bin rather than bin 0.
    // With counts 3, 0, 5 and a lowCount of 4, the answer is bin 2.
    if (!m_histogram[i]) continue;
    sum += m_histogram[i];
    if (sum >= lowCount) {
      *found = true;
      return i;
    }
  }
  *found = false;
  return 0;
}

// Bin `bins` is past the histogram's range and always empty.
uint32_t CKIP16BitDisplayMap::FindHigh(uint32_t bins, uint32_t highCount, bool* found) const {
  uint64_t sum = 0;
  // The search ends at bin 1. If all pixels lie in bin 0, found is false and the result is 0.
  for (uint32_t i = bins; i >= 1; --i) {
    const uint32_t n = i < bins ? m_histogram[i] : 0;
    if (!n) continue;
    sum += n;
    if (sum >= highCount) {
      *found = true;
      return i;
    }
  }
  *found = false;
  return 0;
}

// Occupied bins up to lo become 0, those from hi on become 255, and those between rise linearly:
// with lo 10 and hi 20, bin 15 gets 127. An empty bin repeats the last level computed between the
// two points, or 0 before there is one. If lo is above hi, the result is a plain step after lo and
// the division is never reached.
void CKIP16BitDisplayMap::FillStretch(uint8_t* levels, uint32_t bins, uint32_t lo, uint32_t hi) {
  uint8_t carried = 0;
  for (uint32_t i = 0; i < bins; ++i) {
    if (!m_histogram[i])
      levels[i] = carried;
    else if (i <= lo)
      levels[i] = 0;
    else if (i >= hi)
      levels[i] = 255;
    else
      carried = levels[i] = static_cast<uint8_t>(
          std::min(255.0, std::trunc(255.0 * (i - lo) / static_cast<double>(hi - lo))));
  }
}

bool CKIP16BitDisplayMap::ClipStretch(uint8_t* levels, uint32_t bins, uint32_t lowCount, uint32_t highCount,
                                      bool fullPathMode9) {
  bool found = false;
  const uint32_t lo = FindLow(bins, lowCount, &found);
  // This overwrites the found flag of the low search, so the test below concerns the high end
  // only.
  uint32_t hi = FindHigh(bins, highCount, &found);
  // Lets an image whose pixels all lie in bin 0 still be written: lo is 0 and hi is bins, where
  // the other modes get lo == hi and leave levels as it was.
  if (!found && fullPathMode9) hi = bins;
  if (lo == hi) return false;
  FillStretch(levels, bins, lo, hi);
  return true;
}

bool CKIP16BitDisplayMap::ClipStretchFractions(uint8_t* levels, uint32_t bins, double low, double high) {
  const double total = static_cast<double>(Total(0, bins - 1));
  // The counts are truncated: 2 percent of 1010 pixels is 20 pixels.
  return ClipStretch(levels, bins, static_cast<uint32_t>(low * total), static_cast<uint32_t>(total * high), false);
}

// Clips the end that is shown dark. For an inverted image that is the high end of the values,
// since Build flips the table afterwards. The other end is cut at its first occupied bin.
bool CKIP16BitDisplayMap::OneSided(uint8_t* levels, uint32_t bins, double fraction, bool positive) {
  const uint32_t clip = static_cast<uint32_t>(fraction * static_cast<double>(Total(0, bins - 1)));
  return positive ? ClipStretch(levels, bins, clip, 1, false) : ClipStretch(levels, bins, 1, clip, false);
}

// The mirror of OneSided: the fraction is clipped at the end that is shown bright.
bool CKIP16BitDisplayMap::BrightSide(uint8_t* levels, uint32_t bins, double fraction, bool positive) {
  const uint32_t clip = static_cast<uint32_t>(fraction * static_cast<double>(Total(0, bins - 1)));
  return positive ? ClipStretch(levels, bins, 1, clip, false) : ClipStretch(levels, bins, clip, 1, false);
}

// Grows a window around the fullest bin until it holds the given percentage of the pixels in bins
// 1 to top - 1, then stretches it. For counts 10, 30, 50, 20, 5 in bins 1 to 5 with top 6 and 80
// percent, the target is 92: the window starts at bin 3 with 50, takes bin 2 (80), then bin 4
// (100), and stops.
bool CKIP16BitDisplayMap::PeakWindow(uint8_t* levels, uint32_t bins, uint32_t top, uint32_t percent) {
  if (top < 2) return false;
  percent = std::min<uint32_t>(percent, 100);
  uint64_t total = 0;
  uint32_t peak = 1;
  for (uint32_t i = 1; i <= top - 1 && i < bins; ++i) {
    total += m_histogram[i];
    // On equal counts the higher bin becomes the peak.
    if (m_histogram[i] >= m_histogram[peak]) peak = i;
  }
  const uint64_t target = static_cast<uint64_t>(static_cast<double>(percent) * static_cast<double>(total) / 100.0);
  uint64_t sum = m_histogram[peak];
  // The peak bin alone is enough, so there is no window to stretch and levels stays untouched.
  if (sum >= target) return false;
  uint32_t lo = peak, hi = peak;
  while (sum < target) {
    // The window stays within bins 1 to top. These limits also keep lo - 1 and hi + 1 in range in
    // the comparison below, where equal neighbours extend it upwards.
    if (lo <= 1 && hi >= top) break;
    if (lo <= 1) {
      sum += m_histogram[++hi];
    } else if (hi >= top) {
      sum += m_histogram[--lo];
    } else if (m_histogram[lo - 1] > m_histogram[hi + 1]) {
      sum += m_histogram[--lo];
    } else {
      sum += m_histogram[++hi];
    }
  }
  if (lo == hi) return false;
  FillStretch(levels, bins, lo, hi);
  return true;
}

// Automatic levels over the 256-level histogram. scaleTo, when not 0, is the
// table size the three points are scaled to before the fill.
bool CKIP16BitDisplayMap::AutoLevels(uint8_t* levels, uint32_t bins, uint32_t scaleTo) {
  const uint64_t total = Total(0, 255);
  uint32_t peak = 0;
  for (uint32_t i = 0; i < 256; ++i) peak = std::max(peak, m_histogram[i]);
  const double t = static_cast<double>(total);
  const uint32_t lowCount = static_cast<uint32_t>(0.005 * t), highCount = static_cast<uint32_t>(0.02 * t);
  const uint32_t minimum = static_cast<uint32_t>(0.00005 * t);
  bool found = false;
  uint32_t lo = FindLow(256, lowCount, &found);
  uint32_t hi = FindHigh(256, highCount, &found);
  // A low point at bin 0 moves to bin 5 if that bin is nearly empty, so a spike at the very bottom
  // does not fix the black point. The next line does the same at the top with bin 250.
  if (lo == 0 && m_histogram[5] < minimum) lo = 5;
  if (hi == 255 && m_histogram[250] < minimum) hi = 250;
  if (hi > lo) {
    while (lo < hi && m_histogram[lo] < minimum) ++lo;
    while (hi > lo && m_histogram[hi] < minimum) --hi;
  }
  if (hi <= lo) return false;
  const double ratio = static_cast<double>(peak) / static_cast<double>(hi - lo);
  // The more the fullest bin stands out against the width of the range, the larger the share of
  // pixels put below the middle point. A peak of 20000 over 200 bins gives 100, hence 0.75.
  const double f = ratio > 105 ? 0.85 : ratio >= 90 ? 0.75 : 0.65;
  const uint64_t midCount = static_cast<uint64_t>(f * t);
  uint32_t mid = 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    if (!m_histogram[i]) continue;
    sum += m_histogram[i];
    if (sum >= midCount) {
      mid = i;
      break;
    }
  }
  if (scaleTo) {
    // Point 255 lands on scaleTo itself, one past the last entry. For a table of 128 entries,
    // point 100 becomes 50. The product is taken in 64 bits before the division.
    auto scale = [scaleTo](uint32_t point) { return static_cast<uint32_t>(static_cast<uint64_t>(scaleTo) * point / 255); };
    lo = scale(lo);
    mid = scale(mid);
    hi = scale(hi);
  }
  // Two ramps meet at mid: lo to mid runs from 0 to 128, mid to hi from 128 to 255. With lo 50,
  // mid 100 and hi 164, bin 75 gets 64 and bin 150 gets 228. The conditions cover points that
  // coincide or are out of order, for example after scaling, and keep both divisors above zero.
  for (uint32_t i = 0; i < bins; ++i) {
    double value = 0;
    if (i < mid) {
      value = (mid != 0 && lo < mid && lo < i) ? std::trunc((i - lo) * 128.0 / (mid - lo)) : 0.0;
    } else if (i == mid) {
      value = 128;
    } else {
      double d = 0;
      if (mid < bins && mid < hi) d = i >= hi ? 128.0 : (i - mid) * (128.0 / (hi - mid));
      value = std::min(255.0, std::trunc(128.0 + d));
    }
    levels[i] = TruncLevel(value);
  }
  return true;
}

// Outside the raw modes the table here has at most 128 entries, since Build sends wider ranges to
// CoarsePath. Modes that write nothing leave the zeros set by Build, except mode 5, which keeps
// its linear ramp.
void CKIP16BitDisplayMap::FullPath(const Source& source, uint32_t mode, bool positive, uint32_t peakPercent) {
  const uint32_t count = m_count;
  if (mode == 6) return RawRangeMode(source);
  if (mode == 7 || mode == 8) return SegmentMode(source, mode);
  if (mode == 0 || mode == 5) {
    for (uint32_t i = 0; i < count; ++i)
      m_table[i] = static_cast<uint8_t>(std::min(255.0, std::trunc(i * (1.0 / count) * 255.0)));
  }
  if (mode == 0) return;
  if (mode == 5) {
    for (uint32_t r = 0; r < source.height; ++r) {
      const uint16_t* row = source.values + static_cast<size_t>(r) * source.stride;
      for (uint32_t x = 0; x < source.width; ++x) {
        const uint32_t v = (static_cast<uint32_t>(row[x]) >> m_shift) & m_mask;
        // Spreads the few values over 256 bins because AutoLevels works on that scale; of 128
        // values, 64 goes to bin 127. AutoLevels then scales its points back to count.
        ++m_histogram[std::min<uint32_t>(255, static_cast<uint32_t>(v * (1.0 / count) * 255.0))];
      }
    }
    AutoLevels(m_table, count, count);
    return;
  }
  FillHistogram(source, false);
  const double pixels = static_cast<double>(source.width) * source.height;
  switch (mode) {
    // Equalisation: an entry's level is the share of pixels below it. With 100 pixels, 10 in bin 0
    // and 30 in bin 1, bin 1 gets 26 and bin 2 gets 102. The top entry is set apart because its
    // own pixels are never in the sum.
    case 1: {
      const uint64_t total = Total(0, count - 1);
      if (!total) return;
      uint64_t below = 0;
      for (uint32_t i = 0; i + 1 < count; ++i) {
        m_table[i] = static_cast<uint8_t>(255.0 * below / static_cast<double>(total) + 0.5);
        below += m_histogram[i];
      }
      m_table[count - 1] = 255;
      return;
    }
    // As mode 1, but each occupied value counts once however many pixels it has. Four occupied
    // values get 0, 64, 128 and 191, unless one is the last entry, which gets 255.
    case 2: {
      uint32_t distinct = 0;
      for (uint32_t i = 0; i < count; ++i) distinct += m_histogram[i] ? 1 : 0;
      if (!distinct) return;
      uint32_t below = 0;
      for (uint32_t i = 0; i < count; ++i) {
        m_table[i] = static_cast<uint8_t>(255.0 * below / distinct + 0.5);
        below += m_histogram[i] ? 1 : 0;
      }
      m_table[count - 1] = 255;
      return;
    }
    case 4: ClipStretchFractions(m_table, count, 0.02, 0.02); return;
    case 9: ClipStretch(m_table, count, 1, 1, true); return;
    case 10: OneSided(m_table, count, 0.02, positive); return;
    case 11: BrightSide(m_table, count, 0.03, positive); return;
    case 12: PeakWindow(m_table, count, count - 1, peakPercent); return;
    case 13: ClipStretchFractions(m_table, count, 0.01, 0.01); return;
    case 14: ClipStretchFractions(m_table, count, 0.005, 0.005); return;
    case 15: ClipStretchFractions(m_table, count, 0.001, 0.001); return;
    case 16: OneSided(m_table, count, 0.01, positive); return;
    default: {  // 3 and every mode above 16
      double s = 0;
      for (uint32_t i = 0; i < count; ++i) {
        // Unlike mode 1, a bin's own pixels are included: 20 of 100 pixels in bin 0 already give
        // it level 51. The cap at 1 absorbs rounding in the running sum.
        s = std::min(1.0, s + (pixels > 0 ? m_histogram[i] / pixels : 0.0));
        m_table[i] = static_cast<uint8_t>(std::min(255.0, std::trunc(255.0 * s + 0.5)));
      }
      return;
    }
  }
}

void CKIP16BitDisplayMap::RawRangeMode(const Source& source) {
  if (!source.width || !source.height) return;
  uint32_t lo = 65535, hi = 0;
  for (uint32_t r = 0; r < source.height; ++r) {
    const uint16_t* row = source.values + static_cast<size_t>(r) * source.stride;
    for (uint32_t x = 0; x < source.width; ++x) {
      lo = std::min<uint32_t>(lo, row[x]);
      hi = std::max<uint32_t>(hi, row[x]);
    }
  }
  const double range = hi > lo ? hi - lo : 1;
  // Entries are indexed by the raw value, without shift or mask. With lo 100 and hi 300, value 200
  // gets 127. The 32-bit counter lets the loop end when hi is 65535.
  for (uint32_t v = lo; v <= hi; ++v) m_table[v] = static_cast<uint8_t>((v - lo) / range * 255.0);
}

void CKIP16BitDisplayMap::SegmentMode(const Source& source, uint32_t mode) {
  if (!source.width || !source.height) return;
  std::vector<uint32_t> raw(65536, 0);
  uint32_t lo = 65535, hi = 0;
  for (uint32_t r = 0; r < source.height; ++r) {
    const uint16_t* row = source.values + static_cast<size_t>(r) * source.stride;
    for (uint32_t x = 0; x < source.width; ++x) {
      ++raw[row[x]];
      lo = std::min<uint32_t>(lo, row[x]);
      hi = std::max<uint32_t>(hi, row[x]);
    }
  }
  if (lo == hi) return;
  const double n = static_cast<double>(source.width) * source.height;
  const uint64_t c1 = static_cast<uint64_t>((mode == 7 ? 0.1 : 0.03) * n);
  const uint64_t c2 = static_cast<uint64_t>((mode == 7 ? 0.43 : 0.98) * n);
  uint32_t t1 = 0, t2 = 0;
  uint64_t below = 0;  // values below v - 1
  // Each point ends as the largest v with no more than its quota of pixels below v - 1. In mode 7
  // with 100 pixels, quotas 10 and 43, and counts 5, 10, 20, 60 from value 10 on, t1 is 12 and t2
  // is 14.
  for (uint32_t v = lo + 1; v <= hi; ++v) {
    if (v >= 2) below += raw[v - 2];
    if (below <= c1) t1 = v;
    if (below <= c2) t2 = v;
  }
  auto segment = [this](uint32_t a, uint32_t b, double base, double span) {
    const double d = b > a ? b - a : 1;
    // Both ends are written, so neighbouring segments share an entry and the later call decides
    // it. A segment of one entry divides by 1 and gets its base level.
    for (uint32_t j = a; j <= b; ++j) m_table[j] = static_cast<uint8_t>((j - a) / d * span + base);
  };
  t1 = std::clamp(t1, lo, hi);
  // Clamping t2 from t1 upwards keeps lo <= t1 <= t2 <= hi, which the segments need.
  t2 = std::clamp(t2, t1, hi);
  if (mode == 7) {
    segment(lo, t1, 0, 40);
    segment(t1, t2, 40, 50);
    segment(t2, hi, 90, 165);
  } else {
    segment(lo, t1, 0, 0);
    segment(t1, t2, 0, 255);
    segment(t2, hi, 255, 0);
  }
}

void CKIP16BitDisplayMap::CoarsePath(const Source& source, uint32_t mode, bool positive, uint32_t peakPercent) {
  // Each entry first holds its bin number. That is the final mapping for mode 0 or when no stretch
  // is written; otherwise SmoothSteps uses it as the index into the 256 new levels.
  for (uint32_t i = 0; i < m_count; ++i) m_table[i] = static_cast<uint8_t>(i >> m_coarseShift);
  if (mode == 0) return;  // the plain mapping reads no counts
  FillHistogram(source, true);
  uint8_t* levels = m_scratch;
  bool written = false;
  switch (mode) {
    case 5: written = AutoLevels(levels, 256, 0); break;
    case 9: written = ClipStretch(levels, 256, 1, 1, false); break;
    case 10: written = OneSided(levels, 256, 0.03, positive); break;
    case 11: written = BrightSide(levels, 256, 0.03, positive); break;
    case 12: written = PeakWindow(levels, 256, 254, peakPercent); break;
    case 13: written = ClipStretchFractions(levels, 256, 0.01, 0.01); break;
    case 14: written = ClipStretchFractions(levels, 256, 0.005, 0.005); break;
    case 15: written = ClipStretchFractions(levels, 256, 0.001, 0.001); break;
    case 16: written = OneSided(levels, 256, 0.01, positive); break;
    // Modes 1 to 4 and those above 16 all clip 2 percent at each end here.
    default: written = ClipStretchFractions(levels, 256, 0.02, 0.02); break;
  }
  if (written) SmoothSteps();
}

// Turns the staircase of the 256-level mapping into ramps that start halfway
// through one run and end halfway through the next.
void CKIP16BitDisplayMap::SmoothSteps() {
  uint8_t mapping[256];
  std::memcpy(mapping, m_scratch, sizeof mapping);
  for (uint32_t i = 0; i < m_count; ++i) m_table[i] = mapping[m_table[i]];
  // Ramps are written to the scratch copy while m_table keeps the plain steps, so no ramp is
  // computed from one already smoothed.
  std::memcpy(m_scratch, m_table, sizeof m_scratch);
  uint32_t starts[257];
  uint32_t runs = 1;
  starts[0] = 0;
  for (uint32_t i = 1; i < m_count && runs < 256; ++i)
    if (m_table[i] != m_table[i - 1]) starts[runs++] = i;
  // Unused starts point at the last entry, where the step is 0, so the loop below passes over
  // them.
  for (uint32_t k = runs; k < 257; ++k) starts[k] = m_count - 1;
  for (uint32_t k = 1; k <= 255; ++k) {
    const uint32_t a = starts[k - 1], b = starts[k];
    const int32_t step = static_cast<int32_t>(m_table[b]) - static_cast<int32_t>(m_table[a]);
    if (step <= 1) continue;
    const uint32_t base = m_table[a];
    // With runs starting at 160, 176 and 192, s is 169 and bEnd is 184, so entries 169 to 183 are
    // rewritten.
    const uint32_t s = b - a == 1 ? a + 1 : a + (b - a) / 2 + 1;
    const uint32_t next = starts[k + 1];
    const uint32_t bEnd = (k < 255 && next > b + 1) ? b + (next - b) / 2 : b;
    if (bEnd == 0 || s > bEnd - 1) continue;
    uint64_t total = 0;
    for (uint32_t j = s; j <= bEnd; ++j) total += m_table[j];
    if (!total) continue;
    uint64_t running = 0;
    for (uint32_t j = s; j < bEnd; ++j) {
      // The ramp advances by the share of the summed levels passed so far, not by position. Going
      // from 20 to 28 over that example, the total is 392; entry 175 has a running sum of 140 and
      // gets 23, and entry 183 gets 27, just short of the next run's level.
      running += m_table[j];
      m_scratch[j] = static_cast<uint8_t>(
          std::min<uint64_t>(255, base + static_cast<uint64_t>(static_cast<double>(step) * running / total + 0.5)));
    }
  }
  std::memcpy(m_table, m_scratch, sizeof m_table);
}
