/*
 * Runs a panel that slides out of a corner of its parent window, together with the content window
 * inside it. Changes of geometry or state end in the panel's Reposition, which asks the container
 * for its size, gets the slid-out length from NextExtent and derives from it the panel area, the
 * container's clip, the window region and the place in the parent, in that order. An animation is
 * a timer that raises the step and calls Reposition until NextExtent reaches the end and stops it.
 * While sliding, the content window keeps its size and is just clipped.
 */
#include "controls/KCTRLPSliderCtrl.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlAnimation.h"
#include "framework/CDC.h"
#include "support/ColorArithmetic.h"
#include "support/NamedWindowClass.h"

// ---- container ----

BOOL CKCTRLPSliderContainer::Create(CKCTRLPSliderCtrl* slider) {
  // Set before the window is made so that OnCreated already finds the slider; both failure paths
  // clear it again.
  m_slider = slider;
  if (!slider || !slider->GetSafeHwnd()) {
    m_slider = nullptr;
    return FALSE;
  }
  CString className = EnsureNamedWindowClass(kClassName, CS_DBLCLKS);
  if (!CWnd::Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), slider, 0)) {
    m_slider = nullptr;
    return FALSE;
  }
  OnCreated();
  return TRUE;
}

// The first Layout runs before GetDesiredSize, so a derived class can work out its size there; the
// second sees the window at its new size.
void CKCTRLPSliderContainer::Reposition() {
  if (!m_hWnd || !m_slider) return;
  Layout();
  const int inset = m_slider->BorderInset();
  int x = inset + static_cast<int>(m_slider->m_marginX);
  int y = inset + static_cast<int>(m_slider->m_marginY);
  // When the handle lies before the content, the content starts past the tab and the gap. With a
  // flat border (inset 1), no margin, a handle of 24 and a gap of 3, x is 1 + 27 = 28, the same
  // edge the panel's Reposition finds for the visible part. The corner tests repeat
  // HandleBeforeContent, which is private to the panel, and must stay in step with it.
  if (m_slider->m_handleShown) {
    const int past = static_cast<int>(m_slider->m_handleThickness + m_slider->m_handleGap);
    const UINT corner = m_slider->m_corner;
    if (m_slider->m_horizontal && (corner == CKCTRLPSliderCtrl::kTopRight || corner == CKCTRLPSliderCtrl::kBottomRight))
      x += past;
    if (!m_slider->m_horizontal &&
        (corner == CKCTRLPSliderCtrl::kBottomLeft || corner == CKCTRLPSliderCtrl::kBottomRight))
      y += past;
  }
  SIZE size{0, 0};
  GetDesiredSize(size);
  // Shows the window when expanded but does not hide it when collapsed: the empty clip region does
  // that.
  SetWindowPos(nullptr, x, y, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (m_slider->m_expanded ? SWP_SHOWWINDOW : 0));
  Layout();
}

void CKCTRLPSliderContainer::SetClipRect(const RECT& rect) {
  m_clipRect = rect;
  m_clipRegion.Attach(::CreateRectRgnIndirect(&rect));
  if (!m_hWnd) return;
  // The system owns the region it is given; ours stays for reading.
  HRGN given = ::CreateRectRgnIndirect(&rect);
  // SetWindowRgn takes the region over only when it succeeds, so after a failure it must be
  // deleted here.
  if (given && !::SetWindowRgn(m_hWnd, given, TRUE)) ::DeleteObject(given);
}

void CKCTRLPSliderContainer::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDC buffer(paint, client);
  Draw(&buffer);
}

// ---- panel ----

CKCTRLPSliderCtrl::CKCTRLPSliderCtrl() = default;

CKCTRLPSliderCtrl::~CKCTRLPSliderCtrl() {
  if (m_hWnd && m_animating) KillTimer(kAnimationTimer);
}

// The container may be null, which gives a panel without content. If the container's window cannot
// be made, the panel's own window is destroyed too, so the caller gets both or neither.
BOOL CKCTRLPSliderCtrl::Create(CWnd* parent, CKCTRLPSliderContainer* container, UINT corner, UINT id) {
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  CString className = EnsureNamedWindowClass(kClassName, CS_DBLCLKS);
  if (!CWnd::Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id))
    return FALSE;
  parent->ModifyStyle(0, WS_CLIPCHILDREN);
  m_container = container;
  if (container && !container->Create(this)) {
    m_container = nullptr;
    DestroyWindow();
    return FALSE;
  }
  // Comes last because it runs the first Reposition, which works on the panel's window and reads
  // the container's position.
  SetCorner(corner);
  return TRUE;
}

void CKCTRLPSliderCtrl::SetCorner(UINT corner) {
  m_corner = corner;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetHandleSize(UINT thickness) {
  m_handleThickness = thickness;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetHandleGap(UINT gap) {
  m_handleGap = gap;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetOffset(UINT x, UINT y) {
  m_offsetX = x;
  m_offsetY = y;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetBorderStyle(UINT style) {
  m_borderStyle = style;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetBorderWidth(UINT width) {
  m_borderWidth = width;
  Reposition(true);
}

void CKCTRLPSliderCtrl::SetBorderColor(COLORREF colour) {
  m_borderColor = colour;
  RepaintErased();
}

void CKCTRLPSliderCtrl::SetBackground(const CKSPBackground& background) {
  m_background.CopyFrom(&background);
  RepaintErased();
}

void CKCTRLPSliderCtrl::ShowArrow(bool show) {
  m_arrowShown = show;
  RepaintErased();
}

void CKCTRLPSliderCtrl::SetArrowColor(COLORREF colour) {
  m_arrowColor = colour;
  RepaintErased();
}

void CKCTRLPSliderCtrl::RepaintErased() {
  if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

// The flag is the target and is set first, since NextExtent reads it on each step. If an animation
// is already running, StartAnimation returns at once and the step count is kept, so the motion
// turns round at the speed it had reached.
void CKCTRLPSliderCtrl::Expand(bool animate) {
  m_expanded = 1;
  if (animate && m_animated) {
    StartAnimation();
  } else {
    StopAnimation();
    Reposition(false);
  }
}

void CKCTRLPSliderCtrl::Collapse(bool animate) {
  m_expanded = 0;
  if (animate && m_animated) {
    StartAnimation();
  } else {
    StopAnimation();
    Reposition(false);
  }
}

void CKCTRLPSliderCtrl::StartAnimation() {
  if (m_animating || !m_hWnd) return;
  // OnTimer raises the step before it moves anything, so the first tick uses step 1. With the
  // default base 1.6 the ticks move 1, 2, 4, 6, 10, 16 pixels and so on.
  m_animationStep = 0;
  m_animating = 1;
  SetTimer(kAnimationTimer, SliderAnimationInterval());
}

// Also called from NextExtent in the middle of a Reposition, so the rest of that pass already sees
// the panel at rest.
void CKCTRLPSliderCtrl::StopAnimation() {
  if (!m_animating) return;
  if (m_hWnd) KillTimer(kAnimationTimer);
  m_animationStep = -1;
  m_animating = 0;
}

int CKCTRLPSliderCtrl::BorderInset() const {
  if (m_borderStyle == kBorderFlat) return 1;
  // Matches the three nested lines DrawBorder draws for this style.
  if (m_borderStyle == kBorder3D) return 3;
  return 0;
}

// The handle sits on the edge that moves. A panel anchored on the right grows to the left, so its
// tab comes first along the axis; one anchored on the left has it last.
bool CKCTRLPSliderCtrl::HandleBeforeContent() const {
  if (m_horizontal) return m_corner == kTopRight || m_corner == kBottomRight;
  return m_corner == kBottomLeft || m_corner == kBottomRight;
}

// At rest the extent is simply full or zero. During an animation it starts from the window's real
// size, not a stored one, and moves by d, clamped at the end. For a full extent of 100 the sums
// run 1, 3, 7, 13, 23, 39, 65, and the eighth tick would give 107, so it becomes 100 and the timer
// stops.
int CKCTRLPSliderCtrl::NextExtent(int fullExtent) {
  if (!m_animating) return m_expanded ? fullExtent : 0;
  CRect window;
  GetWindowRect(&window);
  const int handle = m_handleShown ? static_cast<int>(m_handleThickness) : 0;
  const int current = std::max(0, (m_horizontal ? window.Width() : window.Height()) - handle);
  const int d = static_cast<int>(std::trunc(std::pow(m_speedBase, m_animationStep)));
  int extent;
  if (!m_expanded) {
    extent = current - d;
    if (extent <= 0) {
      extent = 0;
      StopAnimation();
    }
  } else if (current < fullExtent) {
    extent = current + d;
    if (extent >= fullExtent) {
      extent = fullExtent;
      StopAnimation();
    }
  } else {
    // Reached when the panel is expanding but already as long as the content or longer, for
    // instance after the content shrank; it then closes in on the full extent from above.
    extent = current - d;
    if (extent <= fullExtent) {
      extent = fullExtent;
      StopAnimation();
    }
  }
  return extent;
}

// The container goes first because its position is read back below for the clip. Ticks pass false,
// since sliding does not move the content within the panel. Any call made during an animation, a
// setter's included, also advances the extent by one move.
void CKCTRLPSliderCtrl::Reposition(bool relayoutContainer) {
  if (!m_hWnd) return;
  if (relayoutContainer && m_container) m_container->Reposition();

  const int inset = BorderInset();
  const int handle = m_handleShown ? static_cast<int>(m_handleThickness) : 0;
  const int gap = m_handleShown ? static_cast<int>(m_handleGap) : 0;
  SIZE desired{0, 0};
  if (m_container) m_container->GetDesiredSize(desired);
  // Content of 200 by 50 with a flat border, no margin and a gap of 3 gives a full size of 205 by
  // 52 when horizontal; a handle of 24 then makes the open window 229 wide.
  CSize full(desired.cx + 2 * (inset + static_cast<int>(m_marginX)),
             desired.cy + 2 * (inset + static_cast<int>(m_marginY)));
  if (m_horizontal)
    full.cx += gap;
  else
    full.cy += gap;

  const int extent = NextExtent(m_horizontal ? full.cx : full.cy);
  const bool before = HandleBeforeContent();
  CSize area = m_horizontal ? CSize(extent, full.cy) : CSize(full.cx, extent);
  m_panelArea = CRect(CPoint(0, 0), area);
  if (before) m_horizontal ? m_panelArea.OffsetRect(handle, 0) : m_panelArea.OffsetRect(0, handle);

  // What of the content is slid out, in the container's coordinates.
  CRect visible = m_panelArea;
  // Takes off border and margin on all sides, then the gap on the handle's side. When little is
  // slid out, the edges cross and the rectangle counts as empty.
  visible.DeflateRect(inset + static_cast<int>(m_marginX), inset + static_cast<int>(m_marginY));
  if (m_horizontal)
    before ? visible.left += gap : visible.right -= gap;
  else
    before ? visible.top += gap : visible.bottom -= gap;
  if (visible.IsRectEmpty() || (!m_expanded && !m_animating)) visible.SetRectEmpty();
  if (m_container && m_container->GetSafeHwnd()) {
    // The clip is wanted relative to the container, so its place is converted from screen to panel
    // coordinates and subtracted. An empty rectangle is left at zero.
    CRect placed;
    m_container->GetWindowRect(&placed);
    ScreenToClient(&placed);
    if (!visible.IsRectEmpty()) visible.OffsetRect(-placed.left, -placed.top);
    m_container->SetClipRect(visible);
  }

  const CSize windowSize = m_horizontal ? CSize(area.cx + handle, area.cy) : CSize(area.cx, area.cy + handle);
  BuildRegion(windowSize);
  PlaceInParent(windowSize);
}

// Joins the panel rectangle and a six-point tab with two cut corners into the window's shape. It
// relies on m_panelArea having been set for the same windowSize.
void CKCTRLPSliderCtrl::BuildRegion(const CSize& windowSize) {
  m_region.Attach(::CreateRectRgnIndirect(&m_panelArea));
  m_handleArea.SetRectEmpty();
  if (m_handleShown && m_handleThickness > 0) {
    const int t = static_cast<int>(m_handleThickness);
    const int inset = BorderInset();
    const int side = m_horizontal ? windowSize.cy : windowSize.cx;
    const int margin = m_horizontal ? static_cast<int>(m_marginY) : static_cast<int>(m_marginX);
    const int handleLength = m_container ? m_container->GetHandleLength() : 0;
    // The tab covers the container's handle length plus border and margin at both ends, but never
    // more than the panel's side: a length of 60 with inset 1 asks for 62 and gets 52 on a side of
    // 52.
    const int length = std::clamp(handleLength + 2 * (inset + margin), 0, side);
    int start = m_handlePlacement == 0 ? 0 : m_handlePlacement == 1 ? side - length : (side - length) / 2;
    const int end = start + length;
    // Limited to half the length so that the two cuts cannot cross on a short tab.
    const int cut = std::min(t / 2, length / 2);
    // The tab's outer edge (o) and the edge it joins the panel on (i).
    POINT points[6];
    if (m_horizontal) {
      const bool left = HandleBeforeContent();
      const int o = left ? 0 : windowSize.cx, i = left ? t : windowSize.cx - t;
      const int oc = left ? o + cut : o - cut;
      points[0] = {i, start};
      points[1] = {oc, start};
      points[2] = {o, start + cut};
      points[3] = {o, end - cut};
      points[4] = {oc, end};
      points[5] = {i, end};
      m_handleArea = CRect(std::min(o, i), start, std::max(o, i), end);
    } else {
      const bool top = HandleBeforeContent();
      const int o = top ? 0 : windowSize.cy, i = top ? t : windowSize.cy - t;
      const int oc = top ? o + cut : o - cut;
      points[0] = {start, i};
      points[1] = {start, oc};
      points[2] = {start + cut, o};
      points[3] = {end - cut, o};
      points[4] = {end, oc};
      points[5] = {end, i};
      m_handleArea = CRect(start, std::min(o, i), end, std::max(o, i));
    }
    CRgn tab;
    tab.CreatePolygonRgn(points, 6, WINDING);
    if (tab.GetSafeHandle()) m_region.CombineRgn(&m_region, &tab, RGN_OR);
  }
  // CombineRgn needs an existing region as its destination. The window gets this copy, and
  // m_region stays ours.
  HRGN given = ::CreateRectRgn(0, 0, 0, 0);
  if (!given) return;
  ::CombineRgn(given, m_region, nullptr, RGN_COPY);
  if (!::SetWindowRgn(m_hWnd, given, TRUE)) ::DeleteObject(given);
}

// Offsets count from the anchored corner, so that corner stays put while the size changes. In a
// parent 800 wide, a right-hand panel 229 wide with offset 10 lies at x = 561, and its right edge
// is at 790 for every width.
void CKCTRLPSliderCtrl::PlaceInParent(const CSize& windowSize) {
  HWND parent = GetParent();
  if (!parent) return;
  CRect client;
  ::GetClientRect(parent, &client);
  const int ox = static_cast<int>(m_offsetX), oy = static_cast<int>(m_offsetY);
  const bool right = m_corner == kTopRight || m_corner == kBottomRight;
  const bool bottom = m_corner == kBottomLeft || m_corner == kBottomRight;
  const int x = right ? client.Width() - ox - windowSize.cx : ox;
  const int y = bottom ? client.Height() - oy - windowSize.cy : oy;
  // The old place must be read before the move; it is the part of the parent that a shrinking
  // panel uncovers and that is redrawn at once below.
  CRect old;
  GetWindowRect(&old);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&old), 2);
  SetWindowPos(nullptr, x, y, windowSize.cx, windowSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsWindowVisible()) {
    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN;
    if (m_eraseParentOnMove) flags |= RDW_ERASE;
    ::RedrawWindow(parent, &old, nullptr, flags);
  }
}

// ---- drawing ----

void CKCTRLPSliderCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDC buffer(paint, client);
  Draw(&buffer);
}

void CKCTRLPSliderCtrl::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  m_background.Paint(this, dc, client);
  DrawBorder(dc);
  if (m_arrowShown && m_handleShown) DrawArrow(dc);
}

void CKCTRLPSliderCtrl::DrawBorder(CDC* dc) {
  if (m_panelArea.IsRectEmpty()) return;
  if (m_borderStyle == kBorderFlat) {
    // PS_INSIDEFRAME keeps a wide pen inside the panel area instead of centring it on the edge.
    CPen pen(PS_SOLID | PS_INSIDEFRAME, static_cast<int>(m_borderWidth), m_borderColor);
    CDCSelection usePen(*dc, pen);
    CDCSelection noFill(*dc, ::GetStockObject(NULL_BRUSH));
    dc->Rectangle(&m_panelArea);
  } else if (m_borderStyle == kBorder3D) {
    // Raised: light top-left lines over dark bottom-right ones, three deep.
    const COLORREF light[3] = {RGB(255, 255, 255), ::GetSysColor(COLOR_3DFACE), ::GetSysColor(COLOR_3DFACE)};
    const COLORREF dark[3] = {::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW),
                              ::GetSysColor(COLOR_3DFACE)};
    CRect r = m_panelArea;
    for (int i = 0; i < 3 && r.Width() > 1 && r.Height() > 1; ++i) {
      dc->FillSolidRect(r.left, r.top, r.Width(), 1, light[i]);
      dc->FillSolidRect(r.left, r.top, 1, r.Height(), light[i]);
      dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, dark[i]);
      dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), dark[i]);
      r.DeflateRect(1, 1);
    }
  }
}

// At rest the chevron points the way a click would move the panel; during an animation it points
// the way the panel is moving. Collapsed in a left corner, it points right. In a tab of 24 by 52
// it fills a centred box of 12 by 12.
void CKCTRLPSliderCtrl::DrawArrow(CDC* dc) {
  if (m_handleArea.IsRectEmpty()) return;
  const int square = std::min(m_handleArea.Width(), m_handleArea.Height());
  CRect box(CPoint(m_handleArea.CenterPoint().x - square / 2, m_handleArea.CenterPoint().y - square / 2),
            CSize(square, square));
  box.DeflateRect(square / 4, square / 4);
  if (box.IsRectEmpty()) return;
  // Outward is the way the panel grows: away from the anchored edge.
  const bool outward = (m_expanded == 0) != (m_animating != 0);
  const bool growsTowardLowerCoordinates = HandleBeforeContent();
  const bool pointsToLower = outward == growsTowardLowerCoordinates;
  POINT chevron[3];
  const CPoint c = box.CenterPoint();
  if (m_horizontal) {
    const int tip = pointsToLower ? box.left : box.right, back = pointsToLower ? box.right : box.left;
    chevron[0] = {back, box.top};
    chevron[1] = {tip, c.y};
    chevron[2] = {back, box.bottom};
  } else {
    const int tip = pointsToLower ? box.top : box.bottom, back = pointsToLower ? box.bottom : box.top;
    chevron[0] = {box.left, back};
    chevron[1] = {c.x, tip};
    chevron[2] = {box.right, back};
  }
  const LOGBRUSH shade{BS_SOLID, BlendColors(m_arrowColor, RGB(0x80, 0x80, 0x80), 0.5), 0};
  const LOGBRUSH ink{BS_SOLID, m_arrowColor, 0};
  const DWORD penStyle = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
  const int width = static_cast<int>(m_arrowPenWidth);
  CPen outer, inner;
  // A geometric pen is needed for the round ends and joins. The wide stroke in the blended shade
  // forms a rim around a stroke two pixels thinner in the arrow colour; at a width of 2 or less
  // only the shade is drawn.
  outer.Attach(::ExtCreatePen(penStyle, std::max(1, width), &shade, 0, nullptr));
  inner.Attach(::ExtCreatePen(penStyle, std::max(1, width - 2), &ink, 0, nullptr));
  {
    CDCSelection use(*dc, outer);
    dc->Polyline(chevron, 3);
  }
  if (width > 2) {
    CDCSelection use(*dc, inner);
    dc->Polyline(chevron, 3);
  }
}

// ---- input ----

BOOL CKCTRLPSliderCtrl::OnSetCursor(HWND, UINT, UINT) {
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void CKCTRLPSliderCtrl::OnLButtonDown(UINT, CPoint) {
  m_pressed = 1;
  // With the capture, the release arrives here even if the mouse has left the panel.
  SetCapture();
}

void CKCTRLPSliderCtrl::OnLButtonUp(UINT, CPoint point) {
  if (!m_pressed) return;
  ReleaseCapture();
  m_pressed = 0;
  CRect client;
  GetClientRect(&client);
  // Letting go outside the client area cancels the click.
  if (!client.PtInRect(point)) return;
  m_expanded = !m_expanded;
  if (m_animated)
    StartAnimation();
  else
    Reposition(false);
}

void CKCTRLPSliderCtrl::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // A tick may still be in the queue after the timer was killed; it must not move a panel at rest.
  if (!m_animating) {
    KillTimer(kAnimationTimer);
    return;
  }
  ++m_animationStep;
  Reposition(false);
}
