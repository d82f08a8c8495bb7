/*
 * Changes where windows stand, both in the z-order and on the screen. The KeepRect functions only
 * adjust a rectangle for the caller: the screen and monitor variants fetch their bounds and pass
 * them to KeepRectInBounds. The docking functions compute a rectangle in the container's client
 * coordinates and let MoveToContainerRect convert and apply it. Windows are checked for existence
 * before use.
 */
#include "support/WindowPlacement.h"

#include "support/ScreenRects.h"

namespace {

bool Exists(const CWnd* window) { return window != nullptr && window->IsWindow(); }

void MoveIntoBounds(RECT* r, const RECT& bounds) {
  // With bounds 0 to 1000, a span of 900 to 1200 moves to 700 to 1000. One of 100 to 1500 goes to
  // -400 to 1000, then back to 0 to 1400, and is clipped to 0 to 1000 at the end.
  if (r->right > bounds.right) OffsetRect(r, bounds.right - r->right, 0);
  if (r->bottom > bounds.bottom) OffsetRect(r, 0, bounds.bottom - r->bottom);
  if (r->left < bounds.left) OffsetRect(r, bounds.left - r->left, 0);
  if (r->top < bounds.top) OffsetRect(r, 0, bounds.top - r->top);
  if (r->right > bounds.right) r->right = bounds.right;
  if (r->bottom > bounds.bottom) r->bottom = bounds.bottom;
}

// The window's position in the coordinates SetWindowPos takes for it: its
// parent's client area, or the screen for a top-level window.
void MoveToContainerRect(CWnd* container, CWnd* window, RECT placed) {
  HWND parent = (window->GetStyle() & WS_CHILD) ? window->GetParent() : nullptr;
  // The rectangle is mapped as two points; a null parent means screen coordinates.
  MapWindowPoints(container->m_hWnd, parent, reinterpret_cast<POINT*>(&placed), 2);
  window->SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                       SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace

void MoveWindowToTop(CWnd* window) {
  if (!Exists(window)) return;
  window->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void MakeWindowTopMost(CWnd* window) {
  if (!Exists(window)) return;
  window->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void StackWindowsInZOrder(const CArray<CWnd*>& windows) {
  HWND above = HWND_TOP;
  for (int i = 0; i < windows.GetSize(); ++i) {
    CWnd* window = windows[i];
    // A skipped window leaves "above" as it was, so the next existing one still joins the chain.
    if (!Exists(window)) continue;
    window->SetWindowPos(above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    above = window->m_hWnd;
  }
}

void KeepRectInBounds(RECT* rect, const RECT& bounds, const SIZE* minSize) {
  if (rect == nullptr) return;
  MoveIntoBounds(rect, bounds);
  if (minSize == nullptr) return;
  const bool narrow = rect->right - rect->left < minSize->cx;
  const bool low = rect->bottom - rect->top < minSize->cy;
  if (!narrow && !low) return;
  // Growing goes right and down and may cross the bounds again, hence the second fit: 950 to 1000
  // with a minimum of 200 becomes 950 to 1150, then 800 to 1000. A minimum larger than the bounds
  // is clipped to them.
  if (narrow) rect->right = rect->left + minSize->cx;
  if (low) rect->bottom = rect->top + minSize->cy;
  MoveIntoBounds(rect, bounds);
}

void KeepRectOnScreen(RECT* rect, const SIZE* minSize, bool workAreaOnly) {
  if (rect == nullptr) return;
  RECT bounds{};
  GetVirtualScreenRect(&bounds, workAreaOnly);
  KeepRectInBounds(rect, bounds, minSize);
}

void KeepRectOnMonitor(HWND window, RECT* rect, const SIZE* minSize) {
  if (window == nullptr || !IsWindow(window) || rect == nullptr) return;
  RECT bounds{};
  GetWindowMonitorRect(&bounds, window);
  // Empty bounds would squeeze the rectangle to nothing, so it is left unchanged.
  if (IsRectEmpty(&bounds)) return;
  KeepRectInBounds(rect, bounds, minSize);
}

void FitWindowToMonitor(CWnd* window, bool maximize) {
  if (!Exists(window)) return;
  if (maximize) {
    window->ShowWindow(SW_MAXIMIZE);
    return;
  }
  RECT monitor{};
  GetWindowMonitorRect(&monitor, window->m_hWnd);
  if (IsRectEmpty(&monitor)) return;
  window->SetWindowPos(nullptr, monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
}

void DockWindowRight(CWnd* container, CWnd* window) {
  if (!Exists(container) || !Exists(window)) return;
  RECT client{}, own{};
  container->GetClientRect(&client);
  window->GetWindowRect(&own);
  // Only the width of the screen rectangle is used. A client area of 800 by 600 and a window 200
  // wide give 600 to 800 across and 0 to 600 down.
  client.left = client.right - (own.right - own.left);
  MoveToContainerRect(container, window, client);
}

void DockWindowBottom(CWnd* container, CWnd* window) {
  if (!Exists(container) || !Exists(window)) return;
  RECT client{}, own{};
  container->GetClientRect(&client);
  window->GetWindowRect(&own);
  // Same as docking right, with the height kept: 100 high in a client area of 600 gives 500 to
  // 600.
  client.top = client.bottom - (own.bottom - own.top);
  MoveToContainerRect(container, window, client);
}
