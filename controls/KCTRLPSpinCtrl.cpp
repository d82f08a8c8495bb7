/*
 * Adds a draggable band between the two arrows of a spin button. A press on the band is handled
 * here: StartDrag records range, value and screen position, and each mouse move computes the value
 * afresh from that record, while presses elsewhere go on to the base class. UpdateMetrics has to
 * run before PartAt or Draw, which both read the band limits it sets. Two quick clicks on the band
 * jump to an end of the range.
 */
#include "controls/KCTRLPSpinCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "framework/CDC.h"
#include "framework/ModuleState.h"
#include "resources/SpinResources.h"
#include "support/ColorArithmetic.h"

namespace {

// Looks for the cursor in whichever module holds the resource and falls back to a system cursor.
// Both are shared cursors, so nothing has to destroy them.
HCURSOR LoadModuleCursor(UINT id, LPCSTR fallback) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(id), RT_GROUP_CURSOR);
  HCURSOR cursor = module ? ::LoadCursorA(module, MAKEINTRESOURCEA(id)) : nullptr;
  return cursor ? cursor : ::LoadCursor(nullptr, fallback);
}

// The range may run backwards, with the maximum below the minimum, and std::clamp requires ordered
// limits. The 64-bit value lets callers add without overflow.
int Clamp(int64_t value, int low, int high) {
  if (low > high) std::swap(low, high);
  return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

// The share of span that delta pixels are of pixels; the whole span when no
// pixel is left to move over.
int64_t MapOnto(int64_t span, int delta, int pixels) {
  // Tested first so that a drag that has not moved yields 0 even with no pixels left. Otherwise
  // the share is rounded toward zero: 50 of 200 pixels over a span of 100 gives 25.
  if (delta == 0) return 0;
  if (pixels <= 0) return delta > 0 ? span : -span;
  return span * delta / pixels;
}

}  // namespace

CKCTRLPSpinCtrl::CKCTRLPSpinCtrl(BOOL dragEnabled)
    : m_dragEnabled(dragEnabled ? 1 : 0),
      m_horizontalCursor(LoadModuleCursor(IDC_KCTRLP_SPINHORCUR, IDC_SIZEWE)),
      m_verticalCursor(LoadModuleCursor(IDC_KCTRLP_SPINVERCUR, IDC_SIZENS)),
      m_cursor(m_verticalCursor) {}

CKCTRLPSpinCtrl::~CKCTRLPSpinCtrl() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CKCTRLPSpinCtrl::UpdateMetrics() {
  CRect client;
  GetClientRect(&client);
  m_clientWidth = client.Width();
  m_clientHeight = client.Height();
  m_horizontal = (GetStyle() & UDS_HORZ) ? 1 : 0;
  m_cursor = m_horizontal ? m_horizontalCursor : m_verticalCursor;
  // Two pixels of the width are given up for the joint with the buddy.
  if (GetBuddy()) m_clientWidth -= 2;
  const int d = m_dragEnabled ? 5 : 1;
  const int extent = m_horizontal ? m_clientWidth : m_clientHeight;
  m_bandStart = d;
  m_bandEnd = extent - d;
  // Trims the band from both ends in turn until it is d long. A height of 25 with dragging starts
  // at 5 to 20 and ends at 10 to 15; with 24 it ends at 10 to 15 too, so the odd pixel goes to the
  // first arrow.
  while (m_bandEnd - m_bandStart > d) {
    ++m_bandStart;
    if (m_bandEnd - m_bandStart > d) --m_bandEnd;
  }
}

BYTE CKCTRLPSpinCtrl::PartAt(CPoint point) const {
  const int along = m_horizontal ? point.x : point.y;
  if (along < m_bandStart) return kPartFirstArrow;
  if (along >= m_bandEnd) return kPartSecondArrow;
  return m_dragEnabled ? kPartBand : kPartNone;
}

int CKCTRLPSpinCtrl::ScreenCoordinate(CPoint point) const {
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  return m_horizontal ? screen.x : screen.y;
}

// Screen y grows downwards, so the vertical distance is negated to make upward movement count as
// positive.
int CKCTRLPSpinCtrl::DragDelta(CPoint point) const {
  const int delta = ScreenCoordinate(point) - m_dragStart;
  return m_horizontal ? delta : -delta;
}

// In linear mode one pixel is one unit. Otherwise the rest of the range is spread over the rest of
// the screen: dragging right from x = 960 on a 1920 screen, with value 50 in 0 to 100, leaves 959
// pixels for 50 units, so 479 pixels give 24 and the value 74.
int CKCTRLPSpinCtrl::GetDragValue(int delta) {
  if (m_valueMode == kValueLinear) return Clamp(int64_t{m_startValue} + delta, m_rangeMin, m_rangeMax);
  // Up or right counts positive; the far edge is the one the value grows toward.
  const int towardFar = m_horizontal ? m_screenExtent - 1 - m_dragStart : m_dragStart;
  const int towardNear = m_horizontal ? m_dragStart : m_screenExtent - 1 - m_dragStart;
  // Each part maps the way toward its own edge only.
  const int64_t up = delta > 0 ? MapOnto(int64_t{m_rangeMax} - m_startValue, delta, towardFar) : 0;
  const int64_t down = delta < 0 ? MapOnto(int64_t{m_startValue} - m_rangeMin, delta, towardNear) : 0;
  // The part for the other direction is 0, so this picks the one that applies.
  const int64_t offset = (up < 0 ? -up : up) >= (down < 0 ? -down : down) ? up : down;
  return Clamp(int64_t{m_startValue} + offset, m_rangeMin, m_rangeMax);
}

// The parent is told after the position has been set, and its answer is not read, so unlike the
// control's usual UDN_DELTAPOS it cannot refuse the change. Returns the previous position.
int CKCTRLPSpinCtrl::SetPosNotify(int value) {
  const int previous = GetPos32();
  SetPos32(value);
  if (m_notifyDelta) {
    NMUPDOWN change{};
    change.hdr.hwndFrom = m_hWnd;
    change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    change.hdr.code = UDN_DELTAPOS;
    change.iPos = previous;
    change.iDelta = value - previous;
    ::SendMessage(GetParent(), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
  }
  return previous;
}

// ---- mouse ----

void CKCTRLPSpinCtrl::OnLButtonDown(UINT flags, CPoint point) {
  UpdateMetrics();
  m_pressedPart = PartAt(point);
  if (m_pressedPart == kPartBand) {
    StartDrag(point);
    Invalidate(FALSE);
    return;
  }
  Invalidate(FALSE);
  CSpinButtonCtrl::OnLButtonDown(flags, point);
}

// The second press of a quick pair arrives as a double click; treating it as a press starts a new
// drag, whose release EndDrag can recognise.
void CKCTRLPSpinCtrl::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CKCTRLPSpinCtrl::StartDrag(CPoint point) {
  ::SetCursor(m_cursor);
  GetRange32(m_rangeMin, m_rangeMax);
  // When notifying, the drag counts from 0 rather than from the current position.
  m_startValue = m_notifyDelta ? 0 : GetPos32();
  m_dragStart = ScreenCoordinate(point);
  m_screenExtent = ::GetSystemMetrics(m_horizontal ? SM_CXSCREEN : SM_CYSCREEN);
  SetCapture();
}

void CKCTRLPSpinCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (m_pressedPart == kPartBand) {
    ::SetCursor(m_cursor);
    // Computed from the start of the drag, not the last move, so rounding does not add up and
    // moving back restores the start value.
    SetPosNotify(GetDragValue(DragDelta(point)));
    return;
  }
  UpdateMetrics();
  if (m_dragEnabled && PartAt(point) == kPartBand) ::SetCursor(m_cursor);
  CSpinButtonCtrl::OnMouseMove(flags, point);
}

void CKCTRLPSpinCtrl::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pressedPart == kPartBand) {
    EndDrag(point);
  } else {
    CSpinButtonCtrl::OnLButtonUp(flags, point);
  }
  m_pressedPart = kPartNone;
  Invalidate(FALSE);
}

void CKCTRLPSpinCtrl::EndDrag(CPoint point) {
  const DWORD now = ::GetTickCount();
  // Only a press and release in place is a click; two quick drags are no
  // double click.
  const bool click = std::abs(ScreenCoordinate(point) - m_dragStart) <=
                     ::GetSystemMetrics(m_horizontal ? SM_CXDOUBLECLK : SM_CYDOUBLECLK) / 2;
  const bool secondRelease =
      click && m_lastReleaseTick != 0 && now - m_lastReleaseTick <= ::GetDoubleClickTime();
  // The capture is given up before the parent is notified.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (secondRelease) {
    // Cleared so that a third quick click counts as a first one again.
    m_lastReleaseTick = 0;
    JumpToAnEnd();
    return;
  }
  SetPosNotify(GetDragValue(DragDelta(point)));
  // Zero means no earlier click, so a tick count of exactly 0 is stored as 1. The unsigned
  // subtraction above stays right when the counter wraps.
  m_lastReleaseTick = click ? (now ? now : 1) : 0;
}

// From one end it goes to the other, from between to the nearer, and from the exact middle to the
// high end: in 0 to 100, 30 goes to 0 and 50 to 100.
void CKCTRLPSpinCtrl::JumpToAnEnd() {
  int low = 0, high = 0;
  GetRange32(low, high);
  const int position = GetPos32();
  int target;
  if (position == low)
    target = high;
  else if (position == high)
    target = low;
  else
    target = int64_t{position} - low < int64_t{high} - position ? low : high;
  SetPosNotify(target);
}

// ---- painting ----

void CKCTRLPSpinCtrl::OnPaint() {
  CPaintDC paint(this);
  UpdateMetrics();
  CRect client;
  GetClientRect(&client);
  CMemDC buffer(paint, client);
  buffer.FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
  Draw(&buffer);
}

void CKCTRLPSpinCtrl::Draw(CDC* dc) {
  const bool dragging = m_pressedPart == kPartBand;
  // With a buddy the two pixels given up lie at the joint.
  const bool buddyLeft = GetBuddy() && (GetStyle() & UDS_ALIGNRIGHT);
  // UDS_ALIGNRIGHT puts the control to the right of its buddy, so the joint is on the left and the
  // parts shift by two.
  const int left = buddyLeft ? 2 : 0;
  CRect first, band, second;
  if (m_horizontal) {
    first = CRect(left, 0, left + m_bandStart, m_clientHeight);
    band = CRect(left + m_bandStart, 0, left + m_bandEnd, m_clientHeight);
    second = CRect(left + m_bandEnd, 0, left + m_clientWidth, m_clientHeight);
  } else {
    first = CRect(left, 0, left + m_clientWidth, m_bandStart);
    band = CRect(left, m_bandStart, left + m_clientWidth, m_bandEnd);
    second = CRect(left, m_bandEnd, left + m_clientWidth, m_clientHeight);
  }
  const int bandLength = m_horizontal ? band.Width() : band.Height();
  if (bandLength > 0) {
    // Too thin for a button frame, so it becomes a plain darker strip.
    if (bandLength < 4) {
      dc->FillSolidRect(&band, ScaleColor(::GetSysColor(COLOR_3DFACE), 0.5));
    } else {
      ::DrawFrameControl(*dc, &band, DFC_BUTTON, DFCS_BUTTONPUSH | (dragging ? DFCS_PUSHED : 0));
    }
  }
  DrawArrow(dc, first, true, dragging || m_pressedPart == kPartFirstArrow);
  DrawArrow(dc, second, false, dragging || m_pressedPart == kPartSecondArrow);
  if (GetBuddy() && m_etchedSeparator) {
    CRect client;
    GetClientRect(&client);
    const int x = buddyLeft ? 0 : client.right - 2;
    dc->FillSolidRect(x, 0, 1, client.Height(), buddyLeft ? ::GetSysColor(COLOR_BTNSHADOW) : 0);
    dc->FillSolidRect(x + 1, 0, 1, client.Height(), buddyLeft ? 0 : ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if (buddyLeft) dc->FillSolidRect(2, 0, 1, client.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void CKCTRLPSpinCtrl::DrawArrow(CDC* dc, const RECT& part, bool towardLower, bool pressed) {
  CRect r = part;
  if (r.IsRectEmpty()) return;
  ::DrawFrameControl(*dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const COLORREF ink = IsWindowEnabled() ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNSHADOW);
  // A filled triangle, line by line from its tip.
  const int across = m_horizontal ? r.Height() : r.Width();
  const int along = m_horizontal ? r.Width() : r.Height();
  // Row i is 2 * i + 1 pixels wide, so a third of the breadth keeps the triangle inside the
  // button. With 16 across and 10 along the height is 4, and the rows are 1, 3, 5 and 7 wide.
  const int height = std::max(1, std::min(across / 3, along / 2 - 1));
  CPoint c = r.CenterPoint();
  if (pressed) c.Offset(1, 1);
  const int tip = (m_horizontal ? c.x : c.y) + (towardLower ? -height / 2 : height / 2);
  for (int i = 0; i < height; ++i) {
    const int line = towardLower ? tip + i : tip - i;
    if (m_horizontal)
      dc->FillSolidRect(line, c.y - i, 1, 2 * i + 1, ink);
    else
      dc->FillSolidRect(c.x - i, line, 2 * i + 1, 1, ink);
  }
}
