// Maps the values of a 16-bit grey image with n significant bits to 8-bit
// grey levels through one look-up table built from the image's values, a
// contrast mode, brightness and contrast, and gamma.
#pragma once

#include <cstdint>

class CKIP16BitDisplayMap {
public:
  CKIP16BitDisplayMap();

  // values: first value of buffer row 0; rows are width + rowPadding values.
  void Build(const uint16_t* values, uint32_t width, uint32_t height, bool positive, uint32_t rowPadding,
             uint32_t mode, uint32_t declaredBits, uint32_t shift, bool detectBits, int32_t brightness,
             int32_t contrast, double gamma, uint32_t peakPercent);
  uint8_t MapValue(uint16_t value, bool outOfRangeBlack) const {
    const uint32_t i = static_cast<uint32_t>(value) >> m_shift;
    if (i >= m_count) return outOfRangeBlack ? 0 : 255;
    return m_table[i & m_mask];
  }

  uint32_t GetBitsInUse() const { return m_bitsInUse; }
  uint32_t GetEffectiveBits() const { return m_effectiveBits; }
  uint32_t GetCount() const { return m_count; }
  uint32_t GetShift() const { return m_shift; }

private:
  struct Source {
    const uint16_t* values;
    uint32_t width, height, stride;
  };

  void FillHistogram(const Source& source, bool coarse);
  void FullPath(const Source& source, uint32_t mode, bool positive, uint32_t peakPercent);
  void CoarsePath(const Source& source, uint32_t mode, bool positive, uint32_t peakPercent);
  void RawRangeMode(const Source& source);
  void SegmentMode(const Source& source, uint32_t mode);
  // The stretches write levels[0 .. bins - 1]; false when nothing was written.
  bool ClipStretch(uint8_t* levels, uint32_t bins, uint32_t lowCount, uint32_t highCount, bool fullPathMode9);
  bool ClipStretchFractions(uint8_t* levels, uint32_t bins, double low, double high);
  bool OneSided(uint8_t* levels, uint32_t bins, double fraction, bool positive);
  bool BrightSide(uint8_t* levels, uint32_t bins, double fraction, bool positive);
  bool PeakWindow(uint8_t* levels, uint32_t bins, uint32_t top, uint32_t percent);
  bool AutoLevels(uint8_t* levels, uint32_t bins, uint32_t scaleTo);
  void FillStretch(uint8_t* levels, uint32_t bins, uint32_t lo, uint32_t hi);
  uint32_t FindLow(uint32_t bins, uint32_t lowCount, bool* found) const;
  uint32_t FindHigh(uint32_t bins, uint32_t highCount, bool* found) const;
  uint64_t Total(uint32_t first, uint32_t last) const;
  void SmoothSteps();

  uint32_t m_histogram[65537];
  uint8_t m_table[65536];
  uint8_t m_scratch[65536];
  uint32_t m_bitsInUse = 16;
  uint32_t m_shift = 0;
  uint32_t m_effectiveBits = 16;
  uint32_t m_count = 65536;
  uint32_t m_mask = 65535;
  bool m_coarse = false;
  uint32_t m_coarseShift = 0;
};
