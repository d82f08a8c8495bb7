/*
 * Copies size-prefixed blocks between buffers of differing sizes, rounds doubles and appends or
 * uppercases string arrays.
 */
#include "support/SizedBlocks.h"

#include <algorithm>
#include <cstring>

void CopySizedBlock(void* destination, UINT destinationSize, const void* source) {
  if (!destination) return;
  // A 12-byte source in a 20-byte destination leaves the last 8 bytes zero.
  std::memset(destination, 0, destinationSize);
  if (source) {
    UINT sourceSize = 0;
    std::memcpy(&sourceSize, source, sizeof sourceSize);
    CopyAtMost(destination, destinationSize, source, sourceSize);
  }
  // Comes after the copy, which has put the source's size in these bytes.
  if (destinationSize >= sizeof(UINT)) std::memcpy(destination, &destinationSize, sizeof(UINT));
}

UINT CopyAtMost(void* destination, UINT destinationSize, const void* source, UINT sourceSize) {
  const UINT count = std::min(destinationSize, sourceSize);
  if (count && destination && source) std::memcpy(destination, source, count);
  return count;
}

int RoundToNearestInt(double value) {
  // The cast cuts toward zero, so the half is added away from it: -2.5 becomes -3.
  return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

void AppendStringArray(const CStringArray& source, CStringArray& destination, bool emptyFirst) {
  if (emptyFirst) destination.RemoveAll();
  for (int i = 0; i < source.GetSize(); ++i) destination.Add(source[i]);
}

void UppercaseStringArray(CStringArray& strings) {
  for (int i = 0; i < strings.GetSize(); ++i) strings[i].MakeUpper();
}
