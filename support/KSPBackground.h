// How a window's background is painted: a solid colour, a bitmap tiled
// (plain or mirrored), at its natural size or stretched inside margins, or a
// gradient. The owner may set the fields directly; copies go through
// CopyFrom, which leaves the registration key behind.
#pragma once

#include <windows.h>
#include <commctrl.h>  // CLR_NONE

#include <memory>

#include "framework/CRect.h"
#include "support/KSPGradientImage.h"

class CDC;
class CWnd;
struct _KSPBackgroundBitmapManagerBitmap;

class CKSPBackground {
public:
  enum : UINT {
    kModeColor = 0,
    kModeTiled = 1,
    kModeNaturalSize = 2,
    kModeStretched = 3,  // as every value without a mode of its own
    kModeGradient = 4,
    // Keeps the origin offset in framed windows; the value paints stretched.
    kModeOriginInFrames = 0x10000,
  };
  enum : UINT {
    kAlignLeft = 0x1,
    kAlignRight = 0x2,
    kAlignTop = 0x10,
    kAlignBottom = 0x20,
  };
  enum : UINT { kOriginDC = 0, kOriginParent = 1, kOriginTopLevel = 2 };

  CKSPBackground();
  ~CKSPBackground();
  CKSPBackground(const CKSPBackground&) = delete;
  CKSPBackground& operator=(const CKSPBackground&) = delete;

  void SetColor(COLORREF colour) { m_color = colour; }
  COLORREF GetColor() const { return m_color; }
  void SetTiled(bool mirrored);
  // Loads the bitmap resource into the shared table on first use; -1 when
  // it cannot be loaded.
  void SetBitmap(UINT resourceId);
  // Gradient mode with a new image of no size yet, sized when painted.
  void SetGradient(COLORREF first, COLORREF second, int style);
  // Everything but the id pair and the no-clip flag; nothing for null.
  void CopyFrom(const CKSPBackground* source);

  // False for a null window or DC or a window that no longer exists.
  bool Paint(CWnd* window, CDC* dc, RECT rect);
  // Paint over the DC's clip box; false when that is empty or in error.
  bool PaintClipBox(CWnd* window, CDC* dc);

  int m_bitmapIndex = -1;
  COLORREF m_color;  // CLR_NONE paints nothing
  COLORREF m_transparentColor = CLR_NONE;
  std::unique_ptr<CKSPGradientImage> m_gradient;
  UINT m_noClip = 0;
  UINT m_id1 = 0;
  UINT m_id2 = 0;
  UINT m_isDefault = 0;
  UINT m_mode = kModeTiled;
  UINT m_stretch = 1;
  UINT m_alignment = 0;
  UINT m_originReference = kOriginDC;
  BYTE m_mirrored = 0;
  UINT m_marginsInPercent = 0;
  UINT m_marginLeft = 0;
  UINT m_marginRight = 0;
  UINT m_marginBottom = 0;
  UINT m_marginTop = 0;

private:
  // Null without an entry or for one the painters skip.
  const _KSPBackgroundBitmapManagerBitmap* ValidBitmapEntry() const;
  CPoint Origin(CWnd* window, const _KSPBackgroundBitmapManagerBitmap* entry) const;
  // Where mode 2 and the stretched modes draw the bitmap in the window.
  CRect ImageRect(CWnd* window, const BITMAP& bitmap) const;
  bool PaintColor(CDC* dc, const RECT& rect) const;
  bool PaintTiled(CWnd* window, CDC* dc, const RECT& rect) const;
  bool PaintGradient(CWnd* window, CDC* dc, const RECT& rect) const;
  bool PaintBitmapInArea(CWnd* window, CDC* dc, const RECT& rect) const;
};
