/*
 * Paints an owner-drawn button whose bitmap and caption are centred as one block. DrawItem buffers
 * the output and DrawButton lays out the content, then paints background, theme or classic frame,
 * caption, bitmap and focus rectangle in that order. Later layers cover earlier ones, so the order
 * matters. Mouse events only update the tracker and ask for a repaint, while gaining focus starts
 * a short timer that forces a full redraw once the standard handling is done.
 */
#include "controls/KCTRLPButton.h"

#include "controls/ButtonDrawing.h"

namespace {

// Adds 16 but stops at 255: 200 becomes 216 and 239 becomes 255, while 240 would reach 256 and
// wrap to 0 in a byte.
BYTE Lightened(BYTE channel) { return channel < 240 ? static_cast<BYTE>(channel + 16) : 255; }

}  // namespace

CKCTRLPButton::CKCTRLPButton() : m_textColor(GetSysColor(COLOR_BTNTEXT)), m_faceColor(GetSysColor(COLOR_BTNFACE)) {}

CKCTRLPButton::~CKCTRLPButton() = default;

bool CKCTRLPButton::LoadBitmap(LPCSTR resourceName, COLORREF transparent) {
  // No repaint is asked for, so a button already on screen shows the new bitmap at its next
  // drawing.
  return m_bitmap.Load(resourceName, transparent);
}

void CKCTRLPButton::SetHotColor(COLORREF colour) {
  // This value is a marker, not a colour. It is resolved once, here, so a later change of the
  // system colours is not followed until the next call.
  if (colour == kLightenedFace) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    colour = RGB(Lightened(GetRValue(face)), Lightened(GetGValue(face)), Lightened(GetBValue(face)));
  }
  m_hotColor = colour;
}

void CKCTRLPButton::DrawItem(LPDRAWITEMSTRUCT item) {
  DrawItemBuffered(item, [&](CDC& dc) { DrawButton(&dc, item); });
}

void CKCTRLPButton::DrawButton(CDC* dc, LPDRAWITEMSTRUCT item) {
  const HGDIOBJ font = m_pFont ? m_pFont->m_hObject : reinterpret_cast<HGDIOBJ>(GetFont());
  // The button's own font comes first, then the window's, then the one already in the DC, so there
  // is an object to select even when no font was set. It has to be selected before the caption is
  // measured.
  CDCSelection selectedFont(*dc, font ? font : GetCurrentObject(*dc, OBJ_FONT));
  const CRect rect(item->rcItem);
  const bool pressed = item->itemState & ODS_SELECTED;
  const bool disabled = item->itemState & (ODS_DISABLED | ODS_GRAYED);

  // Layout: the bitmap, the spacing and the caption, centred as one.
  const CString caption = GetWindowText();
  CRect measured;
  if (!caption.IsEmpty()) dc->DrawText(caption, measured, DT_CALCRECT | DT_NOCLIP);
  // The spacing counts only when there is a caption, so a bitmap alone is centred exactly. With a
  // 24-pixel bitmap, spacing 6 and a 50-pixel caption the block is 80 wide; in a button 120 wide
  // it shifts by 20, giving a bitmap at 20 and a caption from 50 to 100.
  const int contentWidth =
      caption.IsEmpty() ? m_bitmap.Width() : m_bitmap.Width() + m_bitmapSpacing + measured.Width();
  CRect bitmapRect(0, (rect.Height() - m_bitmap.Height()) / 2, m_bitmap.Width(),
                   (rect.Height() - m_bitmap.Height()) / 2 + m_bitmap.Height());
  CRect captionRect(m_bitmap.Width() + m_bitmapSpacing, 0, m_bitmap.Width() + m_bitmapSpacing + measured.Width(),
                    rect.Height());
  const int shift = (rect.Width() - contentWidth) / 2;
  bitmapRect.OffsetRect(shift, 0);
  captionRect.OffsetRect(shift, 0);

  m_background.Paint(this, dc, rect);
  const bool themed = m_theme.DrawButtonBackground(m_hWnd, *dc, item, nullptr, 0, m_tracker.IsTracking());
  if (!themed) DrawClassicFrame(*dc, *item);

  if (!caption.IsEmpty()) DrawCaption(*dc, *item, caption, captionRect);

  if (m_bitmap.IsLoaded()) {
    CRect clip(rect);
    clip.DeflateRect(4, 4);
    // Saving the DC confines the clip to the bitmap, which is kept 4 pixels off the button's
    // edges.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(clip);
    if (disabled) {
      m_bitmap.DrawDisabled(*dc, bitmapRect.left, bitmapRect.top);
    } else {
      const CRect at = PressedOffset(bitmapRect, pressed);
      m_bitmap.Draw(*dc, at.left, at.top);
    }
    dc->RestoreDC(saved);
  }

  // A themed button gets no focus rectangle from here.
  if ((item->itemState & (ODS_SELECTED | ODS_FOCUS)) && !themed) {
    CRect focus(rect);
    focus.DeflateRect(4, 4);
    const COLORREF oldBack = dc->SetBkColor(m_faceColor);
    dc->DrawFocusRect(focus);
    dc->SetBkColor(oldBack);
  }
}

void CKCTRLPButton::DrawClassicFrame(CDC& dc, const DRAWITEMSTRUCT& item) {
  CRect rect(item.rcItem);
  const COLORREF black = RGB(0, 0, 0);
  // Pressed wins over focused, so a button that is both gets two flat rings, black outside and
  // shadow colour inside, with no raised edge.
  if (item.itemState & ODS_SELECTED) {
    Draw3dRect(dc, rect, black, black);
    rect.DeflateRect(1, 1);
    Draw3dRect(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else if (item.itemState & ODS_FOCUS) {
    Draw3dRect(dc, rect, black, black);
    rect.DeflateRect(1, 1);
    dc.DrawEdge(rect, EDGE_RAISED, BF_RECT);
  } else {
    // Growing the rectangle by one pixel at the left and top moves the outermost line of the
    // raised edge on those sides outside the button.
    rect.InflateRect(1, 1, 0, 0);
    dc.DrawEdge(rect, EDGE_RAISED, BF_RECT);
  }
}

void CKCTRLPButton::DrawCaption(CDC& dc, const DRAWITEMSTRUCT& item, const CString& caption,
                                const CRect& captionRect) {
  const COLORREF oldColor = dc.SetTextColor(m_textColor);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (item.itemState & ODS_DISABLED) {
    DrawEmbossedText(dc, caption, captionRect, centred);
  } else if (item.itemState & ODS_GRAYED) {
    dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    CRect r(captionRect);
    dc.DrawText(caption, r, centred);
  } else {
    const CSize extent = dc.GetTextExtent(caption);
    // The text is centred by hand and drawn without centring flags, so the pressed offset moves
    // exactly this box. An extent of 50 x 16 in an area 50 wide and 30 high starts 7 pixels down.
    CRect r(captionRect.left + (captionRect.Width() - extent.cx) / 2,
            captionRect.top + (captionRect.Height() - extent.cy) / 2, 0, 0);
    r.right = r.left + extent.cx;
    r.bottom = r.top + extent.cy;
    r = PressedOffset(r, item.itemState & ODS_SELECTED);
    dc.DrawText(caption, r, DT_SINGLELINE);
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColor);
}

LRESULT CKCTRLPButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    Invalidate();
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CKCTRLPButton::OnMouseMove(UINT flags, CPoint point) {
  m_tracker.OnMouseMove(this, flags, point.x, point.y);
  // The tracker runs first, then the standard button still gets the message, which it needs for
  // its own press handling.
  Default();
}

void CKCTRLPButton::OnMouseLeave() {
  m_tracker.Reset();
  Invalidate();
}

void CKCTRLPButton::OnSetFocus(HWND previous) {
  CButton::OnSetFocus(previous);
  // The redraw is put off by a timer instead of being done inside the focus change.
  SetTimer(kFocusRedrawTimer, 1);
}

void CKCTRLPButton::OnTimer(UINT_PTR id) {
  if (id != kFocusRedrawTimer) {
    CButton::OnTimer(id);
    return;
  }
  // Windows timers repeat, so it is stopped at its first tick to give one redraw per focus gain.
  KillTimer(kFocusRedrawTimer);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CKCTRLPButton::OnEraseBkgnd(CDC*) {
  // Returning TRUE reports the background as erased, which avoids a flash before the buffered
  // drawing. FALSE keeps the repaint from asking for another erase, which would lead straight back
  // here.
  Invalidate(FALSE);
  return TRUE;
}
