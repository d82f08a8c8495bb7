// Owners of GDI objects: each deletes its object when destroyed. Copying is
// forbidden; moving hands the object over.
#pragma once

#include <windows.h>

#include "framework/CRect.h"

class CDC;

// Holds one handle, null when empty. The creating methods of the derived classes pass their result
// to Attach, so a failed creation returns FALSE and leaves the wrapper empty, with the earlier
// object already deleted. An object must be selected out of its DC before its wrapper goes, since
// GDI will not delete a selected pen, brush, font or bitmap properly.
class CGdiObject {
public:
  CGdiObject() = default;
  virtual ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  CGdiObject(CGdiObject&& other) noexcept : m_hObject(other.Detach()) {}
  CGdiObject& operator=(CGdiObject&& other) noexcept {
    // Detach runs before Attach deletes the old object, so the handle has one owner throughout.
    if (this != &other) Attach(other.Detach());
    return *this;
  }

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  // Takes ownership; an object held before is deleted.
  BOOL Attach(HGDIOBJ object) {
    // The old object goes first, so never pass the handle already held: it would be deleted and
    // then stored.
    DeleteObject();
    m_hObject = object;
    return object != nullptr;
  }
  // Gives up ownership: the caller must delete the returned handle.
  HGDIOBJ Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
  }
  BOOL DeleteObject();
  int GetObject(int size, void* out) const { return ::GetObjectA(m_hObject, size, out); }
  // A brush whose origin is about to change must forget its realisation.
  BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

  HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // From the module that holds the bitmap resource (resource module first).
  BOOL LoadBitmap(UINT resourceId);
  BOOL LoadBitmap(LPCSTR resourceName);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
  }
  // The format follows the bitmap selected in dc. A fresh memory DC holds a monochrome one, so
  // pass the screen or window DC to get colour.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // Returns the bytes written, 0 on failure; the pixels are not copied.
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  CSize GetBitmapDimension() const;
};

class CFont : public CGdiObject {
public:
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }
  int GetLogFont(LOGFONTA* out) const { return GetObject(sizeof(LOGFONTA), out); }
};

class CBrush : public CGdiObject {
public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
  // bitmap must not be null. Deleting the brush leaves the bitmap to its own wrapper.
  BOOL CreatePatternBrush(const CBitmap* bitmap) { return Attach(::CreatePatternBrush(*bitmap)); }
  // The colour is read once, so the brush must be created again after WM_SYSCOLORCHANGE.
  BOOL CreateSysColorBrush(int index) {
    // System colour brushes are shared and must not be deleted; own a copy.
    return CreateSolidBrush(::GetSysColor(index));
  }
};

class CPen : public CGdiObject {
public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  // Width 0 draws one pixel wide under any scaling; dashed and dotted styles need a width of 1 or
  // less.
  BOOL CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
};

class CRgn : public CGdiObject {
public:
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  // The right and bottom edges are excluded: 0, 0, 10, 10 contains (9, 9) but not (10, 10).
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(const RECT* r) { return Attach(::CreateRectRgnIndirect(r)); }
  // w and h are the full width and height of the corner ellipse, so 10 rounds each corner by 5.
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return Attach(::CreatePolygonRgn(points, count, fillMode));
  }
  // This region becomes a combine b; it must exist already.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(*b) : nullptr, mode);
  }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  int GetRgnBox(RECT* out) const { return ::GetRgnBox(*this, out); }
};

class CPalette : public CGdiObject {
public:
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
  BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
  BOOL CreateHalftonePalette(CDC* dc);
  int GetEntryCount() const {
    WORD count = 0;
    // For a palette GDI writes only a 16-bit entry count, so a WORD is enough; failure gives 0.
    return GetObject(sizeof count, &count) ? count : 0;
  }
};
