/*
 * Keeps a scroll bar at one of nine positions in its container, as a short stub that grows to full
 * length under the mouse. FollowMouse derives m_expanded from the pointer, and Place turns it into
 * a window rectangle, at once or one step per timer tick. The bar holds the mouse capture while
 * hovered, so that it notices the pointer leaving. Place also advances m_animationStep, so each
 * call during an animation is a step.
 */
#include "controls/KCTRLPScrollBar.h"

#include <algorithm>
#include <cmath>

#include <windowsx.h>

#include "controls/ControlAnimation.h"

CKCTRLPScrollBar::~CKCTRLPScrollBar() {
  if (m_hWnd && m_animating) KillTimer(kAnimationTimer);
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

BOOL CKCTRLPScrollBar::Create(CWnd* container, UINT anchor, BOOL vertical) {
  if (!container || !container->GetSafeHwnd()) return FALSE;
  const DWORD style = WS_CHILD | WS_VISIBLE | (vertical ? SBS_VERT : SBS_HORZ);
  if (!CScrollBar::Create(style, CRect(0, 0, 0, 0), container, 0)) return FALSE;
  m_container = container;
  m_anchor = anchor;
  m_vertical = vertical ? 1 : 0;
  m_thickness = static_cast<UINT>(::GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL));
  // Keeps the container's own painting from drawing over the bar.
  container->ModifyStyle(0, WS_CLIPCHILDREN);
  Place();
  return TRUE;
}

void CKCTRLPScrollBar::Place() {
  if (!m_hWnd || !m_container) return;
  CRect client;
  m_container->GetClientRect(&client);
  const int thickness = static_cast<int>(m_thickness);
  const int stub = 2 * thickness;
  const int full = m_vertical ? client.Height() : client.Width();
  int length;
  bool expansionDone = false;
  if (!m_animated) {
    length = m_expanded ? full : stub;
    expansionDone = m_expanded != 0;
  } else {
    // With a base of 2, step 5 and a thickness of 17 the length is 32 + 34 = 66.
    length = static_cast<int>(std::trunc(std::pow(m_growthBase, m_animationStep))) + stub;
    if (m_expanded && length >= full) {
      length = full;
      // True only on the step that ends the growth, so later placements do not move the cursor
      // again.
      expansionDone = m_animating != 0;
      StopAnimation();
    } else if (!m_expanded && m_animationStep < 1) {
      length = stub;
      StopAnimation();
    }
    length = std::min(length, std::max(full, stub));
  }
  const CSize size = m_vertical ? CSize(thickness, length) : CSize(length, thickness);
  // The anchor counts row by row from the top left: 5 is column 2, row 1, the middle of the right
  // edge. Values above 8 stay in the bottom row.
  const UINT column = m_anchor % 3, row = std::min<UINT>(m_anchor / 3, 2);
  const int x = column == 0 ? 0 : column == 1 ? (client.Width() - size.cx) / 2 : client.Width() - size.cx;
  const int y = row == 0 ? 0 : row == 1 ? (client.Height() - size.cy) / 2 : client.Height() - size.cy;
  SetWindowPos(nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Skipped once StopAnimation has run. If m_expanded flips midway, the same timer counts back
  // from the current step.
  if (m_animating) m_expanded ? ++m_animationStep : --m_animationStep;
  if (expansionDone && m_moveCursorToThumb) MoveCursorToThumb();
}

void CKCTRLPScrollBar::MoveCursorToThumb() {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (!::GetScrollBarInfo(m_hWnd, OBJID_CLIENT, &info)) return;
  // Thumb positions are relative to the bar: a thumb from 40 to 80 in a bar starting at 100 puts
  // the cursor at 160.
  const int middle = (info.xyThumbTop + info.xyThumbBottom) / 2;
  const CRect& bar = info.rcScrollBar;  // screen coordinates
  if (m_vertical)
    ::SetCursorPos((bar.left + bar.right) / 2, bar.top + middle);
  else
    ::SetCursorPos(bar.left + middle, (bar.top + bar.bottom) / 2);
}

void CKCTRLPScrollBar::StartAnimation() {
  if (m_animating || !m_hWnd) return;
  m_animating = 1;
  SetTimer(kAnimationTimer, ScrollBarAnimationInterval());
}

void CKCTRLPScrollBar::StopAnimation() {
  if (!m_animating) return;
  KillTimer(kAnimationTimer);
  m_animating = 0;
}

// Returns whether the state changed. Between the bar and its margin the state is kept, which
// prevents flickering at the edge: with a margin of 10, a bar 17 wide collapses at x = 30 but not
// at x = 20.
bool CKCTRLPScrollBar::FollowMouse(CPoint point, bool holdsCapture) {
  CRect client;
  GetClientRect(&client);
  CRect hover = client;
  hover.InflateRect(static_cast<int>(m_hoverMargin), static_cast<int>(m_hoverMargin));
  const UINT before = m_expanded;
  if (client.PtInRect(point)) {
    m_expanded = 1;
  } else if (!hover.PtInRect(point)) {
    m_expanded = 0;
    if (holdsCapture) {
      HWND previous = m_previousCapture;
      m_previousCapture = nullptr;
      // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag keeps OnCaptureChanged
      // from deciding again.
      m_releasingCapture = true;
      ::ReleaseCapture();
      m_releasingCapture = false;
      if (previous && ::IsWindow(previous)) ::SetCapture(previous);
    }
  }
  return m_expanded != before;
}

void CKCTRLPScrollBar::OnMouseMove(UINT flags, CPoint point) {
  // The former holder is saved only when the capture is not yet ours, so that it can get it back
  // on leaving.
  if (::GetCapture() != m_hWnd) m_previousCapture = SetCapture();
  if (FollowMouse(point, true)) {
    if (m_animated)
      StartAnimation();
    else
      Place();
  }
  CScrollBar::OnMouseMove(flags, point);
}

void CKCTRLPScrollBar::OnCaptureChanged(HWND capturing) {
  // Our own release has just decided the state.
  if (capturing != m_hWnd && !m_releasingCapture) {
    // This message carries no position, so that of the last retrieved message is used.
    const DWORD at = ::GetMessagePos();
    POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    ScreenToClient(&point);
    if (FollowMouse(point, false)) {
      if (m_animated)
        StartAnimation();
      else
        Place();
    }
  }
  CScrollBar::OnCaptureChanged(capturing);
}

void CKCTRLPScrollBar::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) {
    CScrollBar::OnTimer(id);
    return;
  }
  // KillTimer does not remove ticks already queued, so a late one can still arrive.
  if (!m_animating) {
    KillTimer(kAnimationTimer);
    return;
  }
  Place();
}
