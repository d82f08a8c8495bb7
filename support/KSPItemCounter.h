// Counts of 64-bit keys, kept in insertion order.
#pragma once

#include <cstdint>
#include <vector>

struct _KSPItemCounterItem {
  uint64_t count;
  uint64_t key;
};
static_assert(sizeof(_KSPItemCounterItem) == 16);

class CKSPItemCounter {
public:
  CKSPItemCounter() = default;
  ~CKSPItemCounter() { RemoveAll(); }
  void Increment(uint64_t key);
  int Find(uint64_t key) const;
  // Among equal counts the key added last wins; an empty table gives 0.
  uint64_t GetMostFrequent(uint64_t* count) const;
  void RemoveAll() { m_items.clear(); }

private:
  std::vector<_KSPItemCounterItem> m_items;
};
