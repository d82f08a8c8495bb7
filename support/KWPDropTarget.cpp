/*
 * Keeps a list of window handles without duplicates and finds the one under a point. List order
 * settles overlaps, whatever the stacking on screen. The handles are not owned: a destroyed window
 * stays listed until it is removed, and hit tests pass over it.
 */
#include "support/KWPDropTarget.h"

#include <algorithm>

// Named with its class because a destructor no longer reaches an override in a derived class.
CKWPDropTarget::~CKWPDropTarget() { CKWPDropTarget::RemoveAll(); }

void CKWPDropTarget::RemoveAll() { m_windows.clear(); }

void CKWPDropTarget::Add(HWND window) {
  if (Find(window) < 0) m_windows.push_back(window);
}

void CKWPDropTarget::Remove(HWND window) {
  const int index = Find(window);
  if (index >= 0) m_windows.erase(m_windows.begin() + index);
}

bool CKWPDropTarget::Contains(HWND window) const { return Find(window) >= 0; }

HWND CKWPDropTarget::HitTest(int x, int y) const {
  const POINT point{x, y};
  for (HWND window : m_windows) {
    // Entries behind a NULL one are never reached.
    if (window == nullptr) return WindowFromPoint(point);
    if (!IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
    RECT bounds{};
    GetWindowRect(window, &bounds);
    if (PtInRect(&bounds, point)) return window;
  }
  return nullptr;
}

HWND CKWPDropTarget::HitTestClient(HWND from, int x, int y) const {
  if (from == nullptr || !IsWindow(from)) return nullptr;
  POINT point{x, y};
  ClientToScreen(from, &point);
  return HitTest(point.x, point.y);
}

int CKWPDropTarget::Find(HWND window) const {
  auto found = std::find(m_windows.begin(), m_windows.end(), window);
  return found == m_windows.end() ? -1 : static_cast<int>(found - m_windows.begin());
}
