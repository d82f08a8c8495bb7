/*
 * Implements a window that scrolls content of m_totalSize pixels with its own standard scroll
 * bars. SetScrollSizes and every WM_SIZE lead to UpdateBars, which decides which bars are needed,
 * corrects the position and sets the ranges. Bar messages and wheel turns become a pixel distance
 * for OnScrollBy, which limits it, moves the picture through ScrollContent and stores the new
 * position. That position lives in the system's scroll bars and in no member. The wheel line count
 * at the end is shared by the whole program.
 */
#include "support/KWPScrollWnd.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "support/NamedWindowClass.h"

namespace {

const char kScrollWndClass[] = "KWPScrollWnd";

// std::clamp needs low not above high, so a smaller high is raised to low and low is the answer.
// Callers add in 64 bits and narrow only here, which keeps sums from wrapping.
int ClampToInt(int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(value, low, std::max(low, high)));
}

// Resets the re-entry guard of UpdateBars however it ends.
class InsideUpdateScope {
public:
  explicit InsideUpdateScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
  ~InsideUpdateScope() { m_flag = FALSE; }
  InsideUpdateScope(const InsideUpdateScope&) = delete;
  InsideUpdateScope& operator=(const InsideUpdateScope&) = delete;

private:
  BOOL& m_flag;
};

// A wheel turn of delta (120 a notch) in pixels along an axis. A page per
// turn when the system asks for pages; otherwise whole lines, never more
// than a page either way.
int WheelMove(short delta, UINT lines, int line, int page) {
  if (delta == 0) return 0;
  if (lines == WHEEL_PAGESCROLL) return delta > 0 ? -page : page;
  // Turning away from the user is positive and must lower the position, hence the minus: delta 120
  // with 3 lines of 16 pixels gives -48. MulDiv works in 64 bits inside and rounds, so a fine turn
  // of -40 still gives one line.
  int notchLines = MulDiv(-delta, static_cast<int>(std::min<UINT>(lines, INT_MAX)), WHEEL_DELTA);
  return ClampToInt(static_cast<int64_t>(notchLines) * line, -std::abs(page), std::abs(page));
}

}  // namespace

CKWPScrollWnd::CKWPScrollWnd() = default;

CKWPScrollWnd::~CKWPScrollWnd() = default;

BOOL CKWPScrollWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle) {
  // An existing window counts as success and the arguments are then ignored.
  if (m_hWnd) return TRUE;
  if (!IsNamedWindowClassRegistered(kScrollWndClass) &&
      !RegisterNamedWindowClass(kScrollWndClass, CS_OWNDC | CS_DBLCLKS))
    return FALSE;
  return CreateEx(exStyle, kScrollWndClass, "", style, rect, parent, id);
}

// The message's 16-bit position is not used: thumb tracking takes the
// 32-bit track position, so content taller than 65535 pixels scrolls too.
BOOL CKWPScrollWnd::OnScroll(UINT scrollCodes, UINT, BOOL doScroll) {
  // The low byte of scrollCodes is the horizontal code and the high byte the vertical one. Each is
  // turned into a target position first and then into a distance, so that OnScrollBy does all the
  // limiting, including that of the INT_MAX which stands for the end.
  int x = GetScrollPos(SB_HORZ);
  int y = GetScrollPos(SB_VERT);
  int64_t dx = static_cast<int64_t>(NewPosition(SB_HORZ, LOBYTE(scrollCodes), x)) - x;
  int64_t dy = static_cast<int64_t>(NewPosition(SB_VERT, HIBYTE(scrollCodes), y)) - y;
  BOOL moved = OnScrollBy(CSize(ClampToInt(dx, INT_MIN, INT_MAX), ClampToInt(dy, INT_MIN, INT_MAX)), doScroll);
  // Paints the uncovered strip at once, so the picture keeps up while the thumb is dragged.
  if (moved && doScroll) UpdateWindow();
  return moved;
}

// With doScroll FALSE this only tells whether the move would change anything. At position 90 with
// limit 100, a delta of 30 ends at 100 and the picture shifts by -10.
BOOL CKWPScrollWnd::OnScrollBy(SIZE delta, BOOL doScroll) {
  DWORD style = GetStyle();
  int64_t dx = (style & WS_HSCROLL) ? delta.cx : 0;
  int64_t dy = (style & WS_VSCROLL) ? delta.cy : 0;
  int xOld = GetScrollPos(SB_HORZ);
  int yOld = GetScrollPos(SB_VERT);
  int x = ClampToInt(xOld + dx, 0, GetScrollLimit(SB_HORZ));
  int y = ClampToInt(yOld + dy, 0, GetScrollLimit(SB_VERT));
  if (x == xOld && y == yOld) return FALSE;
  if (!doScroll) return TRUE;
  CRect client;
  GetClientRect(&client);
  // The picture moves before the positions are stored, so both scroll hooks still read the old
  // ones from GetScrollPos.
  ScrollContent(xOld - x, yOld - y, &client, &client);
  if (x != xOld) SetScrollPos(SB_HORZ, x, TRUE);
  if (y != yOld) SetScrollPos(SB_VERT, y, TRUE);
  return TRUE;
}

void CKWPScrollWnd::ScrollContent(int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  OnBeforeScroll(dx, dy, scrollRect, clipRect);
  ScrollWindow(dx, dy, scrollRect, clipRect);
  OnAfterScroll(dx, dy, scrollRect, clipRect);
}

void CKWPScrollWnd::OnBeforeScroll(int, int, const RECT*, const RECT*) {}

void CKWPScrollWnd::OnAfterScroll(int, int, const RECT*, const RECT*) {}

void CKWPScrollWnd::CalcWindowRect(RECT* client, UINT adjustType) {
  if (adjustType != adjustOutside) {
    AdjustWindowRectEx(client, GetStyle(), FALSE, GetExStyle() & ~WS_EX_CLIENTEDGE);
    return;
  }
  // Taken before the frame is added, because the content has to be compared with the bare client
  // area. A vertical bar costs width and a horizontal one height.
  CSize size(client->right - client->left, client->bottom - client->top);
  AdjustWindowRectEx(client, 0, FALSE, GetExStyle());
  CSize bars;
  GetScrollBarSizes(&bars);
  if (m_totalSize.cy > size.cy) client->right += bars.cx;
  if (m_totalSize.cx > size.cx) client->bottom += bars.cy;
}

void CKWPScrollWnd::SetScrollSizes(SIZE total, const SIZE& page, const SIZE& line) {
  m_totalSize = total;
  m_pageSize = page;
  m_lineSize = line;
  // A zero asks for a default: a total of 1000 gives a page of 100 and a line of 10. The page has
  // to be settled first, as the line is derived from it.
  if (m_pageSize.cx == 0) m_pageSize.cx = total.cx / 10;
  if (m_pageSize.cy == 0) m_pageSize.cy = total.cy / 10;
  if (m_lineSize.cx == 0) m_lineSize.cx = m_pageSize.cx / 10;
  if (m_lineSize.cy == 0) m_lineSize.cy = m_pageSize.cy / 10;
  // Without a window the sizes are only kept; UpdateBars uses them at the next WM_SIZE.
  if (!m_hWnd) return;
  UpdateBars();
  Invalidate(TRUE);
}

POINT CKWPScrollWnd::GetDeviceScrollPosition() const {
  POINT position = {GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
  if (!m_centring) return position;
  CRect client;
  GetClientRect(&client);
  // Content smaller than the client area gets a negative position, which places its origin inside
  // the window: 100 pixels in a client width of 300 give -100.
  if (m_totalSize.cx < client.Width()) position.x = -((client.Width() - m_totalSize.cx) / 2);
  if (m_totalSize.cy < client.Height()) position.y = -((client.Height() - m_totalSize.cy) / 2);
  return position;
}

// Unlike OnScrollBy this stores the positions first, so the hooks see the new ones. The limits
// come from the ranges set at the time of the call.
void CKWPScrollWnd::ScrollToDevicePosition(int x, int y, bool throughHook) {
  x = ClampToInt(x, 0, GetScrollLimit(SB_HORZ));
  y = ClampToInt(y, 0, GetScrollLimit(SB_VERT));
  int xOld = GetScrollPos(SB_HORZ);
  int yOld = GetScrollPos(SB_VERT);
  SetScrollPos(SB_HORZ, x, TRUE);
  SetScrollPos(SB_VERT, y, TRUE);
  if (throughHook) ScrollContent(xOld - x, yOld - y, nullptr, nullptr);
  else ScrollWindow(xOld - x, yOld - y);
}

// Only stores positions and shifts no pixels, so the new place shows after a repaint. For x 500 in
// a client width of 200 the position becomes 400, if the limit allows it. An axis without a bar
// goes to 0.
void CKWPScrollWnd::CenterOnPoint(int x, int y) {
  CRect client;
  GetClientRect(&client);
  DWORD style = GetStyle();
  int px = (style & WS_HSCROLL) ? ClampToInt(int64_t(x) - client.Width() / 2, 0, GetScrollLimit(SB_HORZ)) : 0;
  int py = (style & WS_VSCROLL) ? ClampToInt(int64_t(y) - client.Height() / 2, 0, GetScrollLimit(SB_VERT)) : 0;
  SetScrollPos(SB_HORZ, px, TRUE);
  SetScrollPos(SB_VERT, py, TRUE);
}

void CKWPScrollWnd::GetScrollBarSizes(SIZE* out) const {
  int border = (GetStyle() & WS_BORDER) ? 1 : 0;
  out->cx = GetSystemMetrics(SM_CXVSCROLL) - border;
  out->cy = GetSystemMetrics(SM_CYHSCROLL) - border;
}

// Gives the client size as it would be with both bars hidden, so the choice of bars does not
// depend on those showing now. The result is false when the window is too small to hold the bars.
bool CKWPScrollWnd::GetTrueClientSize(SIZE* client, SIZE* scrollBars) const {
  CRect rect;
  GetClientRect(&rect);
  client->cx = rect.Width();
  client->cy = rect.Height();
  GetScrollBarSizes(scrollBars);
  DWORD style = GetStyle();
  // ShowScrollBar switches these style bits, so they tell which bars currently take up space.
  if (style & WS_VSCROLL) client->cx += scrollBars->cx;
  if (style & WS_HSCROLL) client->cy += scrollBars->cy;
  return client->cx > scrollBars->cx && client->cy > scrollBars->cy;
}

// Decides the bars together, since each one takes room from the other axis. With content 500 x
// 290, a client area of 300 x 300 and bars of 17, the width overflows by 200; the horizontal bar
// then turns the height's -10 into 7, so a vertical bar is needed too and the width range grows to
// 217.
void CKWPScrollWnd::GetScrollBarState(SIZE client, SIZE* needBars, SIZE* range, POINT* move,
                                      bool insideClient) const {
  CSize bars;
  GetScrollBarSizes(&bars);
  range->cx = m_totalSize.cx - client.cx;
  range->cy = m_totalSize.cy - client.cy;
  *move = GetDeviceScrollPosition();
  bool horizontal = range->cx > 0;
  if (!horizontal) move->x = 0;
  else if (insideClient) range->cy += bars.cy;
  bool vertical = range->cy > 0;
  if (!vertical) move->y = 0;
  else if (insideClient) range->cx += bars.cx;
  // The horizontal axis was judged before the vertical bar was known. For content 290 x 500 in the
  // same area, that bar turns -10 into 7, so the horizontal bar is added late and the height range
  // grows from 200 to 217.
  if (vertical && !horizontal && range->cx > 0) {
    horizontal = true;
    range->cy += bars.cy;
  }
  if (range->cx > 0) move->x = std::min<LONG>(move->x, range->cx);
  if (range->cy > 0) move->y = std::min<LONG>(move->y, range->cy);
  needBars->cx = horizontal;
  needBars->cy = vertical;
}

void CKWPScrollWnd::UpdateBars() {
  // Showing or hiding a bar resizes the client area and sends WM_SIZE, which comes back here
  // through OnSize. The nested call returns at once and the outer one finishes with the sizes it
  // has already worked out.
  if (m_insideUpdate) return;
  InsideUpdateScope inside(m_insideUpdate);
  CSize client, bars;
  if (!GetTrueClientSize(&client, &bars)) {
    CRect rect;
    GetClientRect(&rect);
    // Too small for bars: both are hidden, unless the client area is empty, in which case they are
    // left alone.
    if (rect.right > 0 && rect.bottom > 0) ShowScrollBar(SB_BOTH, FALSE);
    return;
  }
  CSize need, range;
  POINT move;
  GetScrollBarState(client, &need, &range, &move, true);
  if (need.cy) client.cx -= bars.cx;
  if (need.cx) client.cy -= bars.cy;
  // Runs while the old ranges are still set. An axis about to lose its bar gets 0 here, which
  // brings the picture back to its start.
  ScrollToDevicePosition(move.x, move.y, false);
  ShowBar(SB_HORZ, need.cx, m_totalSize.cx, client.cx, range.cx);
  ShowBar(SB_VERT, need.cy, m_totalSize.cy, client.cy, range.cy);
}

BOOL CKWPScrollWnd::DoMouseWheel(UINT, short delta, CPoint) {
  DWORD style = GetStyle();
  // The wheel drives the vertical bar when there is one, and the horizontal bar only in its
  // absence.
  bool vertical = style & WS_VSCROLL;
  if (!vertical && !(style & WS_HSCROLL)) return FALSE;
  UINT lines = GetMouseScrollLines();
  BOOL moved = vertical ? OnScrollBy(CSize(0, WheelMove(delta, lines, m_lineSize.cy, m_pageSize.cy)), TRUE)
                        : OnScrollBy(CSize(WheelMove(delta, lines, m_lineSize.cx, m_pageSize.cx), 0), TRUE);
  if (moved) UpdateWindow();
  return moved;
}

// A scroll bar control that is not one of ours is not this window's bar.
LRESULT CKWPScrollWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam &&
      !FromHandlePermanent(reinterpret_cast<HWND>(lParam)))
    return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKWPScrollWnd::OnSize(UINT, int, int) {
  Default();
  UpdateBars();
}

// A child scroll bar has had its notification first; what it left is not
// about this window's bars.
void CKWPScrollWnd::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (bar) return;
  // 0xFF is no scroll code, so NewPosition answers the current position for the other axis and its
  // distance is 0.
  OnScroll(MAKEWORD(code, 0xFF), position, TRUE);
}

void CKWPScrollWnd::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  if (bar) return;
  OnScroll(MAKEWORD(0xFF, code), position, TRUE);
}

BOOL CKWPScrollWnd::OnMouseWheel(UINT keys, short delta, CPoint point) {
  if (keys & (MK_SHIFT | MK_CONTROL)) return FALSE;
  return DoMouseWheel(keys, delta, point);
}

int CKWPScrollWnd::GetScrollLimit(int bar) const {
  // A hidden bar can still hold an old range, so the style decides first.
  if (!(GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return 0;
  SCROLLINFO info;
  if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE)) return 0;
  // The last position at which the page still fits: content of 1000 with a page of 300 has nMax
  // 999 and gives 999 - 299 = 700.
  int64_t limit = int64_t(info.nMax) - std::max<int64_t>(int64_t(info.nPage) - 1, 0);
  return ClampToInt(limit, 0, INT_MAX);
}

// The left and right codes have the same values as the up and down codes, so one switch serves
// both axes. The result may lie outside the range, since OnScrollBy limits it. SB_THUMBPOSITION
// and SB_ENDSCROLL change nothing, as tracking has already moved the content.
int CKWPScrollWnd::NewPosition(int bar, UINT code, int current) const {
  bool horizontal = bar == SB_HORZ;
  int64_t line = horizontal ? m_lineSize.cx : m_lineSize.cy;
  int64_t page = horizontal ? m_pageSize.cx : m_pageSize.cy;
  switch (code) {
    case SB_TOP: return 0;
    case SB_BOTTOM: return INT_MAX;
    case SB_LINEUP: return ClampToInt(current - line, INT_MIN, INT_MAX);
    case SB_LINEDOWN: return ClampToInt(current + line, INT_MIN, INT_MAX);
    case SB_PAGEUP: return ClampToInt(current - page, INT_MIN, INT_MAX);
    case SB_PAGEDOWN: return ClampToInt(current + page, INT_MIN, INT_MAX);
    case SB_THUMBTRACK: {
      SCROLLINFO info;
      return GetScrollInfo(bar, &info, SIF_TRACKPOS) ? info.nTrackPos : current;
    }
    default: return current;
  }
}

void CKWPScrollWnd::ShowBar(int bar, bool needed, int total, int page, int range) {
  if (!needed) {
    ShowScrollBar(bar, FALSE);
    return;
  }
  ShowScrollBar(bar, TRUE);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  // The range includes both ends, so its last value is one less than the total.
  info.nMax = total - 1;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  SetScrollInfo(bar, &info, TRUE);
  SCROLLINFO check;
  // The range is read back, and where it did not take, the bar gets 0 to range instead: the total
  // less the visible part.
  if (!GetScrollInfo(bar, &check, SIF_RANGE) || check.nMax != info.nMax) SetScrollRange(bar, 0, range, TRUE);
}

namespace {

// The wheel line count, looked up once for the program.
struct WheelLines {
  bool determined;
  int messageState;  // 0 not tried, 1 registration failed, 2 registered
  UINT message;
  UINT lines;
};
// constinit makes the values ready before any constructor of a global object can ask for them.
constinit WheelLines wheelLines{false, 0, 0, 3};

// Only systems before NT 4.0 keep the count in the registry alone.
void ReadRegistryWheelLines() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
  char text[129] = {};
  // One byte less than the buffer, so the text stays terminated even if the registry value is not.
  DWORD size = 128;
  DWORD type = 0;
  if (RegQueryValueExA(key, "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ)
    wheelLines.lines = static_cast<UINT>(strtoul(text, nullptr, 10));
  RegCloseKey(key);
}

}  // namespace

// Looks the count up once, asking an old wheel driver first, then the system setting, or the
// registry on older systems. A lookup that fails leaves 3.
UINT GetMouseScrollLines() {
  if (wheelLines.determined) return wheelLines.lines;
  wheelLines.determined = true;
  // Kept apart from determined, so that a lookup repeated after ForgetMouseScrollLines does not
  // register the message again.
  if (wheelLines.messageState == 0) {
    wheelLines.message = RegisterWindowMessageA("MSH_SCROLL_LINES_MSG");
    wheelLines.messageState = wheelLines.message ? 2 : 1;
  }
  if (wheelLines.messageState == 2) {
    // An old wheel driver answers with its own count.
    if (HWND driver = FindWindowA("MouseZ", "Magellan MSWHEEL")) {
      wheelLines.lines = static_cast<UINT>(SendMessageA(driver, wheelLines.message, 0, 0));
      return wheelLines.lines;
    }
  }
  // Set again because a repeated lookup would otherwise start from the previous count.
  wheelLines.lines = 3;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 4) {
    UINT lines = 0;
    if (SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) wheelLines.lines = lines;
  } else {
    ReadRegistryWheelLines();
  }
  return wheelLines.lines;
}

// The given count holds until ForgetMouseScrollLines, since a determined count stops the lookup.
void SetMouseScrollLines(UINT lines) {
  wheelLines.determined = true;
  wheelLines.lines = lines;
}

// The old count stays stored but is no longer returned; the next GetMouseScrollLines looks it up
// afresh, as a change of the mouse settings requires.
void ForgetMouseScrollLines() { wheelLines.determined = false; }
