// Hit rectangles with three values each, kept in insertion order.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

struct _KSPRectangleTrackerEntry {
  RECT rectangle;
  UINT value1;
  UINT value2;
  UINT value3;
};
// Four 4-byte coordinates and three 4-byte values, without padding.
static_assert(sizeof(_KSPRectangleTrackerEntry) == 28);
static_assert(offsetof(_KSPRectangleTrackerEntry, value1) == 16);

class CKSPRectangleTracker {
public:
  CKSPRectangleTracker() = default;
  void SetEntry(const RECT& rectangle, UINT value1, UINT value2, UINT value3);
  int Find(const RECT& rectangle) const;
  // Null when nothing is hit. The pointer leads into the vector, so adding an entry or calling
  // RemoveAll can invalidate it.
  _KSPRectangleTrackerEntry* HitTest(int x, int y);
  void RemoveAll() { m_entries.clear(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
  std::vector<_KSPRectangleTrackerEntry> m_entries;
};
