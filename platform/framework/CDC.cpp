/*
 * Wraps device contexts so that each is released in the way it was obtained. Attach marks a DC as
 * owned and DeleteDC deletes only such a one; the window DCs and a CMemDC that draws directly set
 * the handle without that mark, and their destructors detach it before the base destructor runs.
 */
#include "framework/CDC.h"

#include "framework/CWnd.h"

namespace {

HWND HandleOf(CWnd* window) { return window ? window->m_hWnd : nullptr; }

}  // namespace

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC dc) {
  // Deletes a DC owned so far before the new handle replaces it.
  DeleteDC();
  m_hDC = dc;
  m_owned = dc != nullptr;
  return dc != nullptr;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_owned = false;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  // Read first, because Detach clears the mark. A borrowed DC is only forgotten, and the answer is
  // then FALSE.
  bool owned = m_owned;
  HDC dc = Detach();
  return owned && dc ? ::DeleteDC(dc) : FALSE;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}

void CDC::FillSolidRect(const RECT* r, COLORREF colour) {
  // An opaque ExtTextOut without text fills the rectangle with the background colour, which is why
  // that colour is swapped in and put back.
  COLORREF old = ::SetBkColor(m_hDC, colour);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF colour) {
  RECT r{x, y, x + w, y + h};
  FillSolidRect(&r, colour);
}

CSize CDC::GetTextExtent(const char* text, int count) const {
  SIZE size{};
  ::GetTextExtentPoint32A(m_hDC, text, count, &size);
  return size;
}

CPaintDC::CPaintDC(CWnd* window) : CPaintDC(HandleOf(window)) {}

CPaintDC::CPaintDC(HWND window) : m_hWnd(window) { m_hDC = ::BeginPaint(window, &m_ps); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* window) : CClientDC(HandleOf(window)) {}

CClientDC::CClientDC(HWND window) : m_hWnd(window) { m_hDC = ::GetDC(window); }

// Detach hands over the handle and empties the object in one step, leaving nothing for the base
// destructor.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* window) : CWindowDC(HandleOf(window)) {}

CWindowDC::CWindowDC(HWND window) : m_hWnd(window) { m_hDC = ::GetWindowDC(window); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

CMemDC::CMemDC(CDC& target, const RECT& area) : m_target(target), m_area(area) {
  if (!m_area.IsRectEmpty() && CreateCompatibleDC(&target) &&
      m_bitmap.CreateCompatibleBitmap(&target, m_area.Width(), m_area.Height())) {
    m_oldBitmap = SelectObject(&m_bitmap);
    // Maps the area's corner to the bitmap's first pixel: for an area starting at (100, 50),
    // drawing at (110, 60) lands on bitmap pixel (10, 10).
    SetWindowOrg(m_area.left, m_area.top);
    return;
  }
  // IsOffScreen tests the bitmap, so it must be gone when falling back, even if only one of the
  // two creations failed.
  m_bitmap.DeleteObject();
  DeleteDC();
  m_hDC = target.m_hDC;  // borrowed: draw directly
}

CMemDC::~CMemDC() {
  if (!IsOffScreen()) {
    Detach();
    return;
  }
  ::BitBlt(m_target.m_hDC, m_area.left, m_area.top, m_area.Width(), m_area.Height(), m_hDC, m_area.left,
           m_area.top, SRCCOPY);
  // Members are destroyed before the base class deletes the DC, and GDI cannot delete a bitmap
  // still selected into one.
  SelectObject(m_oldBitmap);
}

CDCClipScope::CDCClipScope(CDC& dc, const RECT& rect) : m_hDC(dc.m_hDC) {
  // GetClipRgn copies into an existing region, hence the empty one; it returns 1 only when the DC
  // has a clip region.
  if (m_saved.CreateRectRgn(0, 0, 0, 0)) m_hadClip = ::GetClipRgn(m_hDC, m_saved) == 1;
  ::IntersectClipRect(m_hDC, rect.left, rect.top, rect.right, rect.bottom);
}

// Selecting a null region removes the clipping altogether.
CDCClipScope::~CDCClipScope() { ::SelectClipRgn(m_hDC, m_hadClip ? HRGN(m_saved) : nullptr); }
