/*
 * Draws outlines with GDI on a DC the caller owns, putting back the drawing modes and colours it
 * changes.
 */
#include "support/DrawingPrimitives.h"

namespace {

bool HasDC(const CDC* dc) { return dc != nullptr && dc->m_hDC != nullptr; }

}  // namespace

void DrawInvertedRectangle(CDC* dc, int left, int top, int right, int bottom) {
  if (!HasDC(dc)) return;
  const int oldMode = dc->SetROP2(R2_NOT);
  // With the null brush the inside is not inverted, only the outline.
  dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(left, top, right, bottom);
  dc->SetROP2(oldMode);
}

void DrawInvertedLine(CDC* dc, int x1, int y1, int x2, int y2) {
  if (!HasDC(dc)) return;
  const int oldMode = dc->SetROP2(R2_NOT);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SetROP2(oldMode);
}

void DrawPenRectangle(CDC* dc, int left, int top, int right, int bottom, COLORREF penColor, COLORREF backColor,
                      int penWidth) {
  if (!HasDC(dc)) return;
  CPen pen(PS_DOT, penWidth, penColor);
  if (pen.m_hObject == nullptr) return;
  const COLORREF oldBack = dc->SetBkColor(backColor);
  const int oldMode = dc->SetBkMode(OPAQUE);
  {
    CDCSelection selection(*dc, pen);
    // LineTo leaves out its end point, so each corner is drawn by the side that starts there, and
    // the last side must run back to the start.
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->LineTo(left, top);
  }
  dc->SetBkMode(oldMode);
  dc->SetBkColor(oldBack);
}

void DrawThickFrame(CDC* dc, RECT rect, COLORREF colour, int thickness) {
  if (!HasDC(dc)) return;
  CBrush brush(colour);
  if (brush.m_hObject == nullptr) return;
  for (int i = 0; i <= thickness; ++i) {
    dc->FrameRect(&rect, &brush);
    // rect is a copy, so shrinking it does not reach the caller.
    InflateRect(&rect, -1, -1);
  }
}
