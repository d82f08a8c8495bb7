/*
 * Marks the bit positions that occur in values and takes the width from the highest mark.
 */
#include "support/KSPSignificantBitCounter.h"

CKSPSignificantBitCounter::CKSPSignificantBitCounter() {
  for (auto& flag : m_flags) flag = 0;
}

void CKSPSignificantBitCounter::AddValue(uint64_t value, bool direct, uint32_t bitLimit) {
  if (!direct) value = ~value;
  for (uint32_t bit = 0; bit < bitLimit && bit < 64; ++bit)
    if (value & (uint64_t{1} << bit)) m_flags[bit] = 1;
}

uint32_t CKSPSignificantBitCounter::GetBitCount() const {
  for (int bit = 63; bit >= 0; --bit)
    if (m_flags[bit]) return static_cast<uint32_t>(bit) + 1;
  return 1;
}

uint32_t CountSignificantBits(const uint16_t* samples, uint32_t count, bool direct, uint32_t bitLimit) {
  if (!samples) return 0;
  uint32_t bits = 0;
  // The cast drops the high bits that integer promotion adds: ~0xFFF0 becomes 0x000F, giving 4
  // bits.
  for (uint32_t i = 0; i < count; ++i) bits |= direct ? samples[i] : static_cast<uint16_t>(~samples[i]);
  CKSPSignificantBitCounter counter;
  // Passed as direct because any complement was already taken above.
  counter.AddValue(bits, true, bitLimit);
  return counter.GetBitCount();
}
