// Device contexts. A CDC constructed over a handle borrows it; one that
// Attach or CreateCompatibleDC gave it deletes it. The window DCs give their
// DC back when destroyed; CMemDC paints off screen and copies on destruction.
#pragma once

#include <windows.h>

#include "framework/CRect.h"
#include "framework/CString.h"
#include "framework/GdiObjects.h"

class CWnd;

class CDC {
public:
  CDC() = default;
  explicit CDC(HDC borrowed) : m_hDC(borrowed) {}
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // Takes ownership: the DC is deleted with this object.
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  HGDIOBJ SelectObject(const CGdiObject* object) { return SelectObject(object->m_hObject); }
  HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
  HPALETTE SelectPalette(const CPalette* palette, BOOL forceBackground) {
    return ::SelectPalette(m_hDC, *palette, forceBackground);
  }
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
  COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetWindowOrg(int x, int y);
  CPoint SetBrushOrg(int x, int y);
  int IntersectClipRect(const RECT* r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(const RECT* r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int SelectClipRgn(const CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
  int GetClipBox(RECT* out) const { return ::GetClipBox(m_hDC, out); }

  BOOL BitBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, source ? source->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // Fills with the colour through ExtTextOut, leaving no brush behind; the
  // background colour is restored.
  void FillSolidRect(const RECT* r, COLORREF colour);
  void FillSolidRect(int x, int y, int w, int h, COLORREF colour);
  void FillRect(const RECT* r, const CBrush* brush) { ::FillRect(m_hDC, r, *brush); }
  void FrameRect(const RECT* r, const CBrush* brush) { ::FrameRect(m_hDC, r, *brush); }
  BOOL FrameRgn(const CRgn* region, const CBrush* brush, int w, int h) {
    return ::FrameRgn(m_hDC, *region, *brush, w, h);
  }
  BOOL FillRgn(const CRgn* region, const CBrush* brush) { return ::FillRgn(m_hDC, *region, *brush); }
  BOOL DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(const RECT* r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }

  int DrawText(const char* text, int count, RECT* r, UINT format) {
    return ::DrawTextA(m_hDC, text, count, r, format);
  }
  int DrawText(const CString& text, RECT* r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
  BOOL TextOut(int x, int y, const CString& text) { return ::TextOutA(m_hDC, x, y, text, text.GetLength()); }
  CSize GetTextExtent(const char* text, int count) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  BOOL GetTextMetrics(TEXTMETRICA* out) const { return ::GetTextMetricsA(m_hDC, out); }

  HDC m_hDC = nullptr;

private:
  bool m_owned = false;
};

// BeginPaint/EndPaint for the window's paint handler.
class CPaintDC : public CDC {
public:
  explicit CPaintDC(CWnd* window);
  explicit CPaintDC(HWND window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

private:
  HWND m_hWnd;
};

// The client area's DC (GetDC), or the screen's for a null window.
class CClientDC : public CDC {
public:
  explicit CClientDC(CWnd* window);
  explicit CClientDC(HWND window);
  ~CClientDC() override;

private:
  HWND m_hWnd;
};

// The whole window's DC, frame included (GetWindowDC).
class CWindowDC : public CDC {
public:
  explicit CWindowDC(CWnd* window);
  explicit CWindowDC(HWND window);
  ~CWindowDC() override;

private:
  HWND m_hWnd;
};

// Off-screen painting of one area of a target DC: drawn here in the target's
// coordinates, copied to the target when destroyed. When no bitmap can be had
// it draws straight into the target.
class CMemDC : public CDC {
public:
  CMemDC(CDC& target, const RECT& area);
  ~CMemDC() override;

  bool IsOffScreen() const { return m_bitmap.m_hObject != nullptr; }

private:
  CDC& m_target;
  CRect m_area;
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
};

// Selects a GDI object into a DC for the scope and puts the old one back.
class CDCSelection {
public:
  CDCSelection(CDC& dc, HGDIOBJ object) : m_hDC(dc.m_hDC), m_old(::SelectObject(m_hDC, object)) {}
  CDCSelection(CDC& dc, const CGdiObject& object) : CDCSelection(dc, object.m_hObject) {}
  ~CDCSelection() { if (m_old) ::SelectObject(m_hDC, m_old); }
  CDCSelection(const CDCSelection&) = delete;
  CDCSelection& operator=(const CDCSelection&) = delete;

private:
  HDC m_hDC;
  HGDIOBJ m_old;
};

// The palette form of the scope: SelectPalette and its undoing.
class CPaletteSelection {
public:
  CPaletteSelection(CDC& dc, HPALETTE palette, BOOL forceBackground)
      : m_hDC(dc.m_hDC), m_old(palette ? ::SelectPalette(m_hDC, palette, forceBackground) : nullptr) {}
  ~CPaletteSelection() { if (m_old) ::SelectPalette(m_hDC, m_old, TRUE); }
  CPaletteSelection(const CPaletteSelection&) = delete;
  CPaletteSelection& operator=(const CPaletteSelection&) = delete;

private:
  HDC m_hDC;
  HPALETTE m_old;
};

// Narrows the DC's clip region to a rectangle (logical coordinates) for the
// scope and then gives the DC back the clip region it had, or none.
class CDCClipScope {
public:
  CDCClipScope(CDC& dc, const RECT& rect);
  ~CDCClipScope();
  CDCClipScope(const CDCClipScope&) = delete;
  CDCClipScope& operator=(const CDCClipScope&) = delete;

private:
  HDC m_hDC;
  CRgn m_saved;
  bool m_hadClip = false;
};
