/*
 * Stores values under a rectangle's exact coordinates: setting an equal rectangle again overwrites
 * its values in place, so no rectangle occurs twice. Searches run from the oldest entry.
 */
#include "support/KSPRectangleTracker.h"

void CKSPRectangleTracker::SetEntry(const RECT& rectangle, UINT value1, UINT value2, UINT value3) {
  const int index = Find(rectangle);
  if (index >= 0) {
    m_entries[index].value1 = value1;
    m_entries[index].value2 = value2;
    m_entries[index].value3 = value3;
    return;
  }
  m_entries.push_back({rectangle, value1, value2, value3});
}

int CKSPRectangleTracker::Find(const RECT& rectangle) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (EqualRect(&m_entries[i].rectangle, &rectangle)) return static_cast<int>(i);
  return -1;
}

_KSPRectangleTrackerEntry* CKSPRectangleTracker::HitTest(int x, int y) {
  const POINT point{x, y};
  // Where rectangles overlap, the earliest added wins. PtInRect excludes the right and bottom
  // edges.
  for (auto& entry : m_entries)
    if (PtInRect(&entry.rectangle, point)) return &entry;
  return nullptr;
}
