/*
 * Holds the values of one mask and answers rank questions by index when the list is sorted, by
 * selection or counting when it is not. The m_sorted flag picks the path, so code that changes the
 * list must keep the flag true to it.
 */
#include "imaging/RankSelection.h"

#include <algorithm>
#include <cmath>
#include <new>

bool RankBucket::Reserve(size_t count) {
  try {
    m_values.reserve(count);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void RankBucket::Sort() {
  std::sort(m_values.begin(), m_values.end());
  m_sorted = true;
}

void RankBucket::Release() {
  // clear() would keep the capacity; the swap with an empty vector gives the memory up.
  std::vector<int32_t>().swap(m_values);
  m_sorted = false;
}

int32_t RankBucket::Median() {
  if (m_values.empty()) return 0;
  const size_t middle = m_values.size() / 2;
  // Only the middle value is sure to be in place afterwards, so m_sorted stays false. Four values
  // give index 2, the upper middle one.
  if (!m_sorted) std::nth_element(m_values.begin(), m_values.begin() + static_cast<ptrdiff_t>(middle), m_values.end());
  return m_values[middle];
}

bool RankBucket::IsWithinCentralPart(int32_t value, double fraction) const {
  if (!(fraction >= 0.0 && fraction <= 1.0)) return false;
  const size_t n = m_values.size();
  // Nine values and a fraction of 0.5 give h = 4 / 2 = 2, so ranks 2 to 6 pass.
  const size_t h = static_cast<size_t>((1.0 - fraction) * static_cast<double>(n)) / 2;
  if (2 * h >= n) return false;
  if (m_sorted) return m_values[h] <= value && value <= m_values[n - 1 - h];
  // sorted[h] <= value when more than h values are not above it, and
  // value <= sorted[n - 1 - h] when more than h are not below it.
  size_t notAbove = 0, notBelow = 0;
  for (int32_t v : m_values) {
    notAbove += v <= value;
    notBelow += v >= value;
  }
  return notAbove > h && notBelow > h;
}

bool MakeRankBuckets(RankBuckets* buckets, UINT count, UINT reserve) {
  if (!buckets) return false;
  FreeRankBuckets(buckets);
  try {
    buckets->buckets.reserve(count);
    for (UINT i = 0; i < count; ++i) {
      std::unique_ptr<RankBucket> bucket(new RankBucket);
      // Thrown so that a failed reserve shares the cleanup below with the other allocation
      // failures.
      if (!bucket->Reserve(reserve)) throw std::bad_alloc();
      buckets->buckets.push_back(std::move(bucket));
    }
  } catch (const std::exception&) {
    FreeRankBuckets(buckets);
    return false;
  }
  return true;
}

void FreeRankBuckets(RankBuckets* buckets) {
  if (buckets) std::vector<std::unique_ptr<RankBucket>>().swap(buckets->buckets);
}
