/*
 * Tallies keys through a linear search, so counting slows as distinct keys grow.
 */
#include "support/KSPItemCounter.h"

void CKSPItemCounter::Increment(uint64_t key) {
  const int index = Find(key);
  if (index >= 0)
    ++m_items[index].count;
  else
    m_items.push_back({1, key});
}

int CKSPItemCounter::Find(uint64_t key) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].key == key) return static_cast<int>(i);
  return -1;
}

uint64_t CKSPItemCounter::GetMostFrequent(uint64_t* count) const {
  uint64_t bestKey = 0, bestCount = 0;
  for (const auto& item : m_items) {
    // The >= hands a tie to the later key: counts 3, 5, 5 give the third key.
    if (item.count >= bestCount) {
      bestCount = item.count;
      bestKey = item.key;
    }
  }
  if (count) *count = bestCount;
  return bestKey;
}
