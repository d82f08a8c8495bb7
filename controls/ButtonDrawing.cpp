/*
 * Paints owner-drawn items through an off-screen bitmap and supplies the text, outline and offset
 * helpers a draw callback can use.
 */
#include "controls/ButtonDrawing.h"

#include "framework/GdiObjects.h"

void DrawItemBuffered(const DRAWITEMSTRUCT* item, const std::function<void(CDC& dc)>& draw) {
  CDC target(item->hDC);
  const CRect area(item->rcItem);
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(&target) || !bitmap.CreateCompatibleBitmap(&target, area.Width(), area.Height())) {
    draw(target);
    return;
  }
  // Both selections are declared after memory and bitmap, so they end first.
  CDCSelection selectedBitmap(memory, bitmap);
  CDCSelection selectedFont(memory, GetCurrentObject(item->hDC, OBJ_FONT));
  draw(memory);
  // The callback has to draw from (0, 0), because only the area starting there is copied.
  target.BitBlt(0, 0, area.Width(), area.Height(), &memory, 0, 0, SRCCOPY);
}

void DrawEmbossedText(CDC& dc, const CString& text, RECT rect, UINT format) {
  const COLORREF before = dc.SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
  CRect shifted(rect);
  shifted.OffsetRect(1, 1);
  dc.DrawText(text, shifted, format);
  // The shadow text goes last so that it covers the highlight where they overlap.
  dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
  dc.DrawText(text, &rect, format);
  dc.SetTextColor(before);
}

void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
  const CRect r(rect);
  // Stops one pixel short because the right edge owns that corner: for a width of 10 it covers
  // columns 0 to 8.
  dc.FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
  dc.FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
  dc.FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
  dc.FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
}

CRect PressedOffset(RECT rect, bool pressed) {
  CRect r(rect);
  if (pressed) r.OffsetRect(1, 1);
  return r;
}
