/*
 * Draws a push button into a buffer: face colour and frame first, then the caption, the bitmap and
 * the focus rectangle. The item state picks the pressed, disabled or normal look, and the mouse
 * tracker tells the theme whether the button is hot. Mouse, size and move handlers draw nothing
 * themselves but invalidate the window, so all painting goes through DrawItem.
 */
#include "controls/KCTRLPBitmapButton.h"

#include "controls/ButtonDrawing.h"

CKCTRLPBitmapButton::CKCTRLPBitmapButton() : m_textColor(GetSysColor(COLOR_BTNTEXT)) {}

CKCTRLPBitmapButton::~CKCTRLPBitmapButton() = default;

bool CKCTRLPBitmapButton::LoadBitmap(LPCSTR resourceName, COLORREF transparent) {
  if (!resourceName) {
    m_bitmap.Clear();
    return true;
  }
  if (!m_bitmap.Load(resourceName, transparent)) return false;
  if (m_hWnd) Invalidate();
  return true;
}

BOOL CKCTRLPBitmapButton::PreCreateWindow(CREATESTRUCTA& cs) {
  // Without this style the system would paint the button itself and not ask for DrawItem.
  cs.style |= BS_OWNERDRAW;
  return CButton::PreCreateWindow(cs);
}

void CKCTRLPBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  DrawItemBuffered(item, [&](CDC& dc) {
    const CRect rect(item->rcItem);
    const bool pressed = item->itemState & ODS_SELECTED;
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    DrawFrame(dc, *item);

    const CString caption = GetWindowText();
    const int bitmapY = (rect.Height() - m_bitmap.Height()) / 2;
    int bitmapX = m_bitmapSpacing;
    // This is the layout with the bitmap at the left: a 24-pixel bitmap with spacing 5 puts the
    // caption area at 34, after a gap on either side of the bitmap. Without a bitmap it starts at
    // 10.
    CRect captionRect(m_bitmap.IsLoaded() ? m_bitmap.Width() + 2 * m_bitmapSpacing : 10, 0, rect.right,
                      rect.bottom);
    if (m_bitmap.IsLoaded() && m_bCenterContent) {
      CRect measured;
      if (!caption.IsEmpty()) dc.DrawText(caption, measured, DT_CALCRECT | DT_NOCLIP);
      // In a button 100 wide, a 24-pixel bitmap, spacing 5 and a 41-pixel caption make 70, so the
      // bitmap starts at 15 and the caption runs from 44 to 85.
      const int contentWidth = m_bitmap.Width() + m_bitmapSpacing + measured.Width();
      bitmapX = (rect.Width() - contentWidth) / 2;
      captionRect = CRect(bitmapX + m_bitmap.Width() + m_bitmapSpacing, 0,
                          bitmapX + m_bitmap.Width() + m_bitmapSpacing + measured.Width(), rect.bottom);
    }

    if (!caption.IsEmpty()) {
      const COLORREF oldColor = dc.SetTextColor(m_textColor);
      const int oldMode = dc.SetBkMode(TRANSPARENT);
      const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
      if (item->itemState & ODS_DISABLED) {
        DrawEmbossedText(dc, caption, captionRect, centred);
      } else if (item->itemState & ODS_GRAYED) {
        dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc.DrawText(caption, captionRect, centred);
      } else {
        CRect at = PressedOffset(captionRect, pressed);
        dc.DrawText(caption, at, centred);
      }
      dc.SetBkMode(oldMode);
      dc.SetTextColor(oldColor);
    }

    if (m_bitmap.IsLoaded()) {
      if (item->itemState & ODS_DISABLED) {
        m_bitmap.DrawDisabled(dc, bitmapX, bitmapY);
      } else {
        // Only the top-left corner is used for drawing, so a rectangle of one pixel is enough to
        // get the pressed offset.
        const CRect at = PressedOffset(CRect(bitmapX, bitmapY, bitmapX + 1, bitmapY + 1), pressed);
        CRect inside(rect);
        inside.DeflateRect(3, 3, 3, 4);
        const int saved = dc.SaveDC();
        // Clipping is needed only when the bitmap starts above or left of the inner area, where it
        // would cover the frame. The saved DC state takes the clip off again before the focus
        // rectangle.
        if (at.left < inside.left || at.top < inside.top) dc.IntersectClipRect(inside);
        m_bitmap.Draw(dc, at.left, at.top);
        dc.RestoreDC(saved);
      }
    }

    if (item->itemState & (ODS_SELECTED | ODS_FOCUS)) {
      CRect focus(rect);
      focus.DeflateRect(4, 4);
      const COLORREF oldBack = dc.SetBkColor(RGB(255, 255, 255));
      dc.DrawFocusRect(focus);
      dc.SetBkColor(oldBack);
    }
  });
}

void CKCTRLPBitmapButton::DrawFrame(CDC& dc, const DRAWITEMSTRUCT& item) {
  CRect rect(item.rcItem);
  // The classic frame is the fallback for when the theme draws nothing.
  if (!m_theme.DrawButtonBackground(m_hWnd, dc, &item, nullptr, 0, m_tracker.IsTracking())) {
    UINT state = DFCS_BUTTONPUSH;
    if (item.itemState & ODS_SELECTED) {
      state |= DFCS_PUSHED;
    } else if (item.itemState & ODS_DISABLED) {
      state |= DFCS_INACTIVE;
    } else if (item.itemState & ODS_FOCUS) {
      // The frame is then drawn one pixel further in, which leaves a black outline around a
      // focused button.
      dc.FillSolidRect(rect, RGB(0, 0, 0));
      rect.DeflateRect(1, 1);
    }
    DrawFrameControl(dc, rect, DFC_BUTTON, state);
  }
  CRect inside(item.rcItem);
  inside.DeflateRect(2, 2, 3, 3);
  // Painted after the frame, and inset so that the frame's edges stay visible.
  m_background.Paint(this, &dc, inside);
}

LRESULT CKCTRLPBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    // The repaint lets DrawFrame pick up the hot state.
    Invalidate();
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CKCTRLPBitmapButton::OnMouseMove(UINT flags, CPoint point) {
  m_tracker.OnMouseMove(this, flags, point.x, point.y);
  Default();
}

void CKCTRLPBitmapButton::OnMouseLeave() {
  m_tracker.Reset();
  Invalidate();
}

void CKCTRLPBitmapButton::OnSize(UINT, int, int) {
  Default();
  Invalidate();
}

void CKCTRLPBitmapButton::OnMove(int, int) {
  Default();
  Invalidate();
}
