// Which bits occur in sample values; gives the significant bits of 16-bit images.
#pragma once

#include <cstdint>

class CKSPSignificantBitCounter {
public:
  CKSPSignificantBitCounter();
  virtual ~CKSPSignificantBitCounter() = default;
  // direct clear complements the value first; only bits below bitLimit count.
  void AddValue(uint64_t value, bool direct, uint32_t bitLimit);
  // Highest marked bit + 1; 1 when none is marked.
  uint32_t GetBitCount() const;

private:
  uint32_t m_flags[64] = {};
};

// OR of all samples (of their complements when direct is clear); 0 for NULL samples.
uint32_t CountSignificantBits(const uint16_t* samples, uint32_t count, bool direct, uint32_t bitLimit);
