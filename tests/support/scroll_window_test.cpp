/*
 * Drives a real scroll window inside a popup frame and compares its scroll position, bars, hook
 * calls and screen pixels with computed values. The content is a coloured grid, so a pixel read
 * back from the window tells whether moved and repainted parts both ended up in the right place.
 * The fixture fixes the wheel setting and window size, and its helpers derive limits from the live
 * client area because bar sizes vary between systems. Tests outside the fixture cover default step
 * sizes, named window classes and the cached wheel line count, which is shared by the process and
 * so must be forgotten after use.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "TestWindow.h"
#include "framework/CDC.h"
#include "framework/Controls.h"
#include "framework/CWnd.h"
#include "support/KWPScrollWnd.h"
#include "support/NamedWindowClass.h"
#include "uikit/UiKit.h"

// These printers stand outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the printed type.
void PrintTo(const CPoint& p, std::ostream* out) { *out << "(" << p.x << "," << p.y << ")"; }
void PrintTo(const CSize& s, std::ostream* out) { *out << s.cx << " x " << s.cy; }
void PrintTo(const CRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

const int kCell = 20;
// Blue is 0x80 or 0xC0 in content colours, so this colour can't be mistaken for a cell.
const COLORREF kOutside = RGB(0x40, 0x40, 0x40);

// The content is a grid of 20-pixel cells, each coloured by its place, so a
// pixel tells which part of the content is shown there.
COLORREF ContentColour(int x, int y) {
  // At (45, 25) the cell is column 2, row 1: red is 10, green is 3, and the odd sum makes blue
  // 0xC0. The blue part alternates like a chessboard, so cells sharing an edge differ there too.
  return RGB((x / kCell) * 5 % 256, (y / kCell) * 3 % 256, 0x80 + (x / kCell + y / kCell) % 2 * 0x40);
}

// A scrolled window as the viewer makes one: it paints the content at the
// scroll position and notes the scroll hooks.
class Canvas : public CKWPScrollWnd {
public:
  struct Hook {
    char when;  // B before, A after
    int dx, dy;
  };

  // The hooks keep the offsets and the order of calls; the two rectangles are not recorded.
  void OnBeforeScroll(int dx, int dy, const RECT*, const RECT*) override { hooks.push_back({'B', dx, dy}); }
  void OnAfterScroll(int dx, int dy, const RECT*, const RECT*) override { hooks.push_back({'A', dx, dy}); }

  void OnPaint() override {
    CPaintDC dc(this);
    const RECT& dirty = dc.m_ps.rcPaint;
    // The window class has no background brush, so the whole dirty area is filled first; otherwise
    // space beside small content would keep old pixels.
    dc.FillSolidRect(&dirty, kOutside);
    POINT origin = GetDeviceScrollPosition();
    CSize size = GetTotalSize();
    int totalX = size.cx, totalY = size.cy;
    // Starts at the cell that holds the dirty edge. With a dirty left of 5 and an origin of 110,
    // 115 rounds down to 100 and the cell is drawn from client x -10. A centred window has a
    // negative origin, and the maximum with 0 keeps the loop from starting before the content.
    int firstX = std::max(0, int(dirty.left + origin.x) / kCell * kCell);
    int firstY = std::max(0, int(dirty.top + origin.y) / kCell * kCell);
    // The loops end at the content's edge or the dirty edge, whichever comes first. The last cell
    // is trimmed: in content 495 wide, the cell at 480 is 15 wide.
    for (int y = firstY; y < totalY && y - origin.y < dirty.bottom; y += kCell)
      for (int x = firstX; x < totalX && x - origin.x < dirty.right; x += kCell)
        dc.FillSolidRect(x - origin.x, y - origin.y, std::min(kCell, totalX - x), std::min(kCell, totalY - y),
                         ContentColour(x, y));
  }

  std::vector<Hook> hooks;
};

class ScrollWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // A fixed count of 3 keeps the wheel distances independent of the settings of the machine.
    SetMouseScrollLines(3);
    CString frameClass = EnsureNamedWindowClass("SevrinTestScrollFrame", 0, LoadCursor(nullptr, IDC_ARROW),
                                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    ASSERT_TRUE(m_frame.CreateEx(0, frameClass, "scroll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 560), nullptr, 0));
    // The canvas measures 500 by 400 without bars, the figures from which the tests' expected
    // sizes are worked out.
    ASSERT_TRUE(m_canvas.Create(CRect(10, 10, 510, 410), &m_frame, 7,
                                WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, 0));
  }

  void TearDown() override {
    m_canvas.DestroyWindow();
    m_frame.DestroyWindow();
    // The line count outlives the window, so it is forgotten here, and queued messages are
    // drained, to give the next test a fresh start.
    ForgetMouseScrollLines();
    DrainQueue();
  }

  // Fixed steps of 100 and 10 replace the default tenths. The hooks are cleared last, so calls
  // made while the new size settles aren't counted as part of the test.
  void SetContent(int cx, int cy, SIZE page = CSize(100, 100), SIZE line = CSize(10, 10)) {
    m_canvas.SetScrollSizes(CSize(cx, cy), page, line);
    m_canvas.UpdateWindow();
    m_canvas.hooks.clear();
  }

  CPoint Position() const { return CPoint(m_canvas.GetScrollPos(SB_HORZ), m_canvas.GetScrollPos(SB_VERT)); }
  CPoint Device() const { return CPoint(m_canvas.GetDeviceScrollPosition()); }
  bool HasBar(DWORD styleBit) const { return (m_canvas.GetStyle() & styleBit) != 0; }
  CSize Client() const {
    CRect r;
    m_canvas.GetClientRect(&r);
    return CSize(r.Width(), r.Height());
  }
  CSize Bars() const { return CSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)); }
  // The furthest scroll position on each axis. With 17-pixel bars, content 2000 wide in a client
  // area of 483 gives 1517; content that fits gives 0 instead of a negative number.
  CPoint Limit() const {
    CSize client = Client();
    CSize total = m_canvas.GetTotalSize();
    return CPoint(std::max(0L, total.cx - client.cx), std::max(0L, total.cy - client.cy));
  }

  // A zero lParam marks the message as coming from the window's own bar; a scroll bar control
  // would pass its handle.
  LRESULT Send(UINT message, UINT code, UINT position = 0) {
    return m_canvas.SendMessage(message, MAKEWPARAM(code, position), 0);
  }
  LRESULT Wheel(short delta, UINT keys = 0) {
    POINT centre = {250, 200};
    m_canvas.ClientToScreen(&centre);
    return m_canvas.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, delta), MAKELPARAM(centre.x, centre.y));
  }

  // Sampled pixels of the client area show the content at the scroll
  // position: the part moved by scrolling and the part painted afresh.
  void ExpectContentAt(POINT origin, const char* where) {
    // Pending painting has to finish before pixels are read, or the samples would show the earlier
    // state.
    m_canvas.UpdateWindow();
    CSize client = Client();
    CSize total = m_canvas.GetTotalSize();
    CClientDC dc(&m_canvas);
    const POINT samples[] = {{5, 5},
                             {client.cx / 2, client.cy / 2},
                             {client.cx - 4, client.cy - 4},
                             {client.cx - 3, 7},
                             {9, client.cy - 2}};
    for (POINT s : samples) {
      int x = s.x + origin.x, y = s.y + origin.y;
      // A sample beyond the content expects the outside colour. Centred at -50, the sample at
      // client (5, 5) maps to -45 and so lies outside.
      COLORREF expected = x >= 0 && y >= 0 && x < total.cx && y < total.cy ? ContentColour(x, y) : kOutside;
      EXPECT_EQ(GetPixel(dc, s.x, s.y), expected) << where << ": client " << s.x << "," << s.y;
    }
  }

  void Screen(const char* state) { uikit::SaveScreen(m_frame, state); }

  // A press on the window's own scroll bar as the system takes it: the
  // press in the frame starts the bar's tracking loop, which reads the
  // moves and the release queued for it. Points in client coordinates.
  void PressOnBar(POINT press, std::vector<POINT> moves = {}) {
    // The moves and the release must be queued before the press is sent: the press doesn't return
    // until the tracking loop sees the button go up.
    for (POINT p : moves) m_canvas.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    POINT release = moves.empty() ? press : moves.back();
    m_canvas.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
    POINT screen = press;
    m_canvas.ClientToScreen(&screen);
    LPARAM at = MAKELPARAM(screen.x, screen.y);
    // The window's own hit test supplies the code for the part under the point, so the press takes
    // the same route as a real one.
    m_canvas.SendMessage(WM_NCLBUTTONDOWN, m_canvas.SendMessage(WM_NCHITTEST, 0, at), at);
    m_canvas.UpdateWindow();
  }

  CWnd m_frame;
  Canvas m_canvas;
};

TEST(ScrollSizes, PageAndLineDefaultToTenths) {
  struct Case {
    SIZE total, page, line, expectedPage, expectedLine;
  } cases[] = {
      {{1000, 500}, {0, 0}, {0, 0}, {100, 50}, {10, 5}},
      {{1000, 500}, {200, 0}, {0, 7}, {200, 50}, {20, 7}},
      {{9, 9}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    CKWPScrollWnd window;
    window.SetScrollSizes(c.total, c.page, c.line);
    EXPECT_EQ(window.GetPageSize(), c.expectedPage) << c.total.cx;
    EXPECT_EQ(window.GetLineSize(), c.expectedLine) << c.total.cx;
  }
}

TEST_F(ScrollWindow, CreatingTwiceKeepsTheWindow) {
  HWND first = m_canvas.m_hWnd;
  // The second call reports success but must change nothing: the handle, the identifier 7 and the
  // place in the frame are those of the first.
  EXPECT_TRUE(m_canvas.Create(CRect(0, 0, 50, 50), &m_frame, 8, WS_CHILD, 0));
  EXPECT_EQ(m_canvas.m_hWnd, first);
  EXPECT_EQ(FindWindowExA(m_frame, first, "KWPScrollWnd", nullptr), nullptr);
  char name[64] = {};
  GetClassNameA(first, name, sizeof name);
  EXPECT_STREQ(name, "KWPScrollWnd");
  EXPECT_EQ(GetClassLongA(first, GCL_STYLE), static_cast<DWORD>(CS_OWNDC | CS_DBLCLKS));
  EXPECT_EQ(GetClassLongPtrA(first, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(m_canvas.GetDlgCtrlID(), 7);
}

TEST_F(ScrollWindow, TheBarsFollowTheContent) {
  CSize bars = Bars();
  // A bar on one axis takes room from the other. With 17-pixel bars, content 395 high fits in 400
  // but not in the 383 left above a horizontal bar, so both bars appear. The cases share one
  // window, so the last one also checks that bars go away again.
  struct Case {
    const char* name;
    SIZE total;
    bool horizontal, vertical;
  } cases[] = {
      {"fits", {400, 300}, false, false},
      {"wide", {800, 300}, true, false},
      {"tall", {400, 800}, false, true},
      {"wide, and the horizontal bar makes it tall", {800, 395}, true, true},
      {"tall, and the vertical bar makes it wide", {495, 800}, true, true},
      {"large", {2000, 1500}, true, true},
      {"fits again", {500, 400}, false, false},
  };
  for (const Case& c : cases) {
    SetContent(c.total.cx, c.total.cy);
    EXPECT_EQ(HasBar(WS_HSCROLL), c.horizontal) << c.name;
    EXPECT_EQ(HasBar(WS_VSCROLL), c.vertical) << c.name;
    CSize client = Client();
    EXPECT_EQ(client, CSize(500 - (c.vertical ? bars.cx : 0), 400 - (c.horizontal ? bars.cy : 0))) << c.name;
    struct Axis {
      int bar;
      bool shown;
      int total, page;
    } axes[] = {{SB_HORZ, c.horizontal, c.total.cx, client.cx}, {SB_VERT, c.vertical, c.total.cy, client.cy}};
    for (const Axis& axis : axes) {
      if (!axis.shown) continue;
      SCROLLINFO info;
      ASSERT_TRUE(m_canvas.GetScrollInfo(axis.bar, &info, SIF_RANGE | SIF_PAGE));
      EXPECT_EQ(info.nMin, 0) << c.name;
      // The range includes its end, so 800 pixels run from 0 to 799. With the client size as the
      // page, the bar's greatest position is then total minus client, the same as Limit.
      EXPECT_EQ(info.nMax, axis.total - 1) << c.name;
      EXPECT_EQ(static_cast<int>(info.nPage), axis.page) << c.name;
    }
    EXPECT_EQ(Device(), CPoint(0, 0)) << c.name;
    ExpectContentAt({0, 0}, c.name);
  }
}

TEST_F(ScrollWindow, SmallContentIsCentredWhenAsked) {
  SetContent(400, 300);
  m_canvas.SetCentring(TRUE);
  // Each axis has 100 pixels to spare, and half of that lies before the content, which gives a
  // negative origin.
  EXPECT_EQ(Device(), CPoint(-50, -50));
  m_canvas.Invalidate();
  ExpectContentAt({-50, -50}, "centred");
  Screen("small_content_centred");
  // Only the axis that fits is centred.
  SetContent(800, 300);
  // With a 17-pixel horizontal bar, 383 - 300 leaves 83, and its half rounds down to 41. The width
  // of 800 doesn't fit, so x stays 0.
  EXPECT_EQ(Device(), CPoint(0, -((400 - Bars().cy - 300) / 2)));
}

TEST_F(ScrollWindow, ScrollCommandsMoveTheContent) {
  SetContent(2000, 1500);
  CPoint limit = Limit();
  // The steps build on each other: every expected position assumes that the earlier steps have
  // run. The positions 500 and 300 carried by the thumb messages must have no effect.
  struct Step {
    const char* name;
    UINT message, code, position;
    CPoint expected;
  } steps[] = {
      {"line down", WM_VSCROLL, SB_LINEDOWN, 0, {0, 10}},
      {"page down", WM_VSCROLL, SB_PAGEDOWN, 0, {0, 110}},
      {"thumb position changes nothing", WM_VSCROLL, SB_THUMBPOSITION, 500, {0, 110}},
      {"end of scrolling changes nothing", WM_VSCROLL, SB_ENDSCROLL, 0, {0, 110}},
      {"a thumb track without tracking keeps the position", WM_VSCROLL, SB_THUMBTRACK, 300, {0, 110}},
      {"bottom is the limit", WM_VSCROLL, SB_BOTTOM, 0, {0, limit.y}},
      {"no line past the bottom", WM_VSCROLL, SB_LINEDOWN, 0, {0, limit.y}},
      {"page up", WM_VSCROLL, SB_PAGEUP, 0, {0, limit.y - 100}},
      {"top", WM_VSCROLL, SB_TOP, 0, {0, 0}},
      {"no line before the top", WM_VSCROLL, SB_LINEUP, 0, {0, 0}},
      {"line right", WM_HSCROLL, SB_LINERIGHT, 0, {10, 0}},
      {"page right", WM_HSCROLL, SB_PAGERIGHT, 0, {110, 0}},
      {"right end", WM_HSCROLL, SB_RIGHT, 0, {limit.x, 0}},
      {"line left", WM_HSCROLL, SB_LINELEFT, 0, {limit.x - 10, 0}},
  };
  POINT before = Position();
  for (const Step& step : steps) {
    m_canvas.hooks.clear();
    Send(step.message, step.code, step.position);
    EXPECT_EQ(Position(), step.expected) << step.name;
    EXPECT_EQ(Device(), step.expected) << step.name;
    // A command that leaves the position alone must not call the hooks; one that moves it calls
    // them once before and once after.
    if (Position() == before) {
      EXPECT_TRUE(m_canvas.hooks.empty()) << step.name;
    } else {
      ASSERT_EQ(m_canvas.hooks.size(), 2u) << step.name;
      EXPECT_EQ(m_canvas.hooks[0].when, 'B');
      EXPECT_EQ(m_canvas.hooks[1].when, 'A');
      // The offset is the old position minus the new, the way the picture moves: a line down from
      // 0 to 10 gives -10.
      EXPECT_EQ(m_canvas.hooks[0].dx, before.x - step.expected.x) << step.name;
      EXPECT_EQ(m_canvas.hooks[0].dy, before.y - step.expected.y) << step.name;
    }
    ExpectContentAt(step.expected, step.name);
    // SB_RIGHT has the same value as SB_BOTTOM, so the message is compared as well.
    if (step.message == WM_VSCROLL && step.code == SB_BOTTOM) Screen("at_the_bottom");
    before = Position();
  }
}

TEST_F(ScrollWindow, TheWheelScrollsLinesUpToAPage) {
  // A move is lines times the 10-pixel line, at most one page: 3 lines give 30, while 50 lines
  // would give 500 and are cut to 100. Two notches in page mode still move a single page. With
  // Ctrl or Shift held the window stays put.
  struct Case {
    const char* name;
    UINT lines;
    int clicks;  // away from the user is up
    unsigned modifiers;
    int move;
  } cases[] = {
      {"a notch down, 3 lines", 3, -1, uikit::kNoModifiers, 30},
      {"a notch up, 3 lines", 3, 1, uikit::kNoModifiers, -30},
      {"one line up is a line, not a page", 1, 1, uikit::kNoModifiers, -10},
      {"many lines down stop at a page", 50, -1, uikit::kNoModifiers, 100},
      {"many lines up stop at a page", 50, 1, uikit::kNoModifiers, -100},
      {"page per notch up", WHEEL_PAGESCROLL, 1, uikit::kNoModifiers, -100},
      {"page per notch down", WHEEL_PAGESCROLL, -2, uikit::kNoModifiers, 100},
      {"no lines", 0, -1, uikit::kNoModifiers, 0},
      {"with Ctrl", 3, 1, uikit::kControl, 0},
      {"with Shift", 3, -1, uikit::kShift, 0},
  };
  SetContent(2000, 1500);
  for (const Case& c : cases) {
    // Starting from 500 leaves room both ways, so no case is cut short by a limit.
    m_canvas.ScrollToDevicePosition(0, 500, false);
    m_canvas.hooks.clear();
    SetMouseScrollLines(c.lines);
    uikit::Wheel(m_canvas, {250, 200}, c.clicks, c.modifiers);
    EXPECT_EQ(Position(), CPoint(0, 500 + c.move)) << c.name;
    EXPECT_EQ(m_canvas.hooks.size(), c.move ? 2u : 0u) << c.name;
    ExpectContentAt({0, 500 + c.move}, c.name);
  }
  // A touch pad turns by parts of a notch: a third of one is a line here.
  SetMouseScrollLines(3);
  // 40 of the 120 units in a notch, times 3 lines, make one line: 500 becomes 510.
  m_canvas.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA / 3), 0);
  EXPECT_EQ(Position(), CPoint(0, 510));
  // A derived window learns whether the wheel was taken.
  EXPECT_FALSE(m_canvas.OnMouseWheel(MK_CONTROL, -WHEEL_DELTA, CPoint(0, 0)));
  EXPECT_TRUE(m_canvas.OnMouseWheel(0, -WHEEL_DELTA, CPoint(0, 0)));

  // Without a vertical bar the wheel goes sideways; without bars it does nothing.
  SetContent(2000, 300);
  ASSERT_FALSE(HasBar(WS_VSCROLL));
  uikit::Wheel(m_canvas, {250, 200}, -1);
  EXPECT_EQ(Position(), CPoint(30, 0));
  ExpectContentAt({30, 0}, "sideways");
  SetContent(300, 300);
  EXPECT_FALSE(m_canvas.OnMouseWheel(0, -WHEEL_DELTA, CPoint(0, 0)));
}

TEST_F(ScrollWindow, TheBarScrollsByArrowTroughAndThumb) {
  SetContent(600, 200000);
  CSize client = Client();
  // The bar lies just right of the client area, so its middle is the client width plus half a bar.
  int barX = client.cx + Bars().cx / 2;
  int arrow = GetSystemMetrics(SM_CYVSCROLL);
  PressOnBar({barX, client.cy - arrow / 2});
  EXPECT_EQ(Position(), CPoint(0, 10)) << "the down arrow scrolls a line";
  // Four pixels above the lower arrow is the trough, as the thumb is still near the top.
  PressOnBar({barX, client.cy - arrow - 4});
  EXPECT_EQ(Position(), CPoint(0, 110)) << "the trough below the thumb scrolls a page";
  ExpectContentAt({0, 110}, "after arrow and trough");

  // Dragging the thumb far down goes past what 16 bits can hold.
  SCROLLINFO info;
  ASSERT_TRUE(m_canvas.GetScrollInfo(SB_VERT, &info, SIF_ALL));
  m_canvas.hooks.clear();
  // The press lands just below the upper arrow, where the thumb sits at position 110 of 200000.
  // The drag ends short of the lower arrow, so the position stays below the limit.
  PressOnBar({barX, arrow + 3}, {{barX, client.cy / 2}, {barX, client.cy - arrow - 20}});
  int position = Position().y;
  EXPECT_GT(position, 65535);
  EXPECT_LT(position, Limit().y);
  EXPECT_FALSE(m_canvas.hooks.empty());
  ExpectContentAt({0, position}, "after the thumb drag");
  Screen("thumb_dragged");
}

TEST_F(ScrollWindow, PositionsAreSetWithinTheLimits) {
  SetContent(2000, 1500);
  CPoint limit = Limit();
  CSize client = Client();

  // With true as the last argument the move goes through the hooks; with false, as below, the
  // position changes without them. Both forms are held to the limits.
  m_canvas.ScrollToDevicePosition(300, 200, true);
  EXPECT_EQ(Position(), CPoint(300, 200));
  ASSERT_EQ(m_canvas.hooks.size(), 2u);
  EXPECT_EQ(m_canvas.hooks[0].dx, -300);
  EXPECT_EQ(m_canvas.hooks[0].dy, -200);
  ExpectContentAt({300, 200}, "through the hooks");

  m_canvas.hooks.clear();
  m_canvas.ScrollToDevicePosition(-5, 99999, false);
  EXPECT_EQ(Position(), CPoint(0, limit.y));
  EXPECT_TRUE(m_canvas.hooks.empty());
  ExpectContentAt({0, limit.y}, "past the limits");

  // Centring on a point sets the positions only; the owner repaints.
  struct Case {
    CPoint point, expected;
  } cases[] = {
      {{1000, 750}, {1000 - client.cx / 2, 750 - client.cy / 2}},
      {{10, 10}, {0, 0}},
      {{5000, 5000}, limit},
  };
  for (const Case& c : cases) {
    m_canvas.CenterOnPoint(c.point.x, c.point.y);
    EXPECT_EQ(Position(), c.expected) << c.point.x;
  }
  EXPECT_TRUE(m_canvas.hooks.empty());
  SetContent(2000, 300);
  m_canvas.CenterOnPoint(1000, 750);
  EXPECT_EQ(Position(), CPoint(1000 - Client().cx / 2, 0)) << "no vertical bar";
}

TEST_F(ScrollWindow, ResizingKeepsThePositionInRange) {
  SetContent(640, 500);
  Send(WM_VSCROLL, SB_BOTTOM);
  // SB_BOTTOM equals SB_RIGHT, so this goes to the right end.
  Send(WM_HSCROLL, SB_BOTTOM);
  CPoint limit = Limit();
  EXPECT_EQ(Position(), limit);

  // Taller: the limit shrinks and the position with it.
  m_canvas.MoveWindow(10, 10, 500, 450);
  POINT smaller = Limit();
  EXPECT_LT(smaller.y, limit.y);
  EXPECT_EQ(Position(), smaller);
  ExpectContentAt(smaller, "taller");

  // Large enough for the content: no bars, back at the start.
  m_canvas.MoveWindow(10, 10, 660, 520);
  EXPECT_FALSE(HasBar(WS_HSCROLL));
  EXPECT_FALSE(HasBar(WS_VSCROLL));
  EXPECT_EQ(Position(), CPoint(0, 0));
  ExpectContentAt({0, 0}, "large enough");

  // Too small for any bar: they are hidden.
  m_canvas.MoveWindow(10, 10, 12, 12);
  EXPECT_FALSE(HasBar(WS_HSCROLL));
  EXPECT_FALSE(HasBar(WS_VSCROLL));
}

TEST_F(ScrollWindow, OnlyItsOwnBarsScrollIt) {
  SetContent(2000, 1500);
  // Two scroll bar controls are tried, one a bare handle and the other held by a CScrollBar. Both
  // name themselves in lParam, and neither may move the content.
  HWND foreign = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 16, 100, m_canvas, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(foreign, nullptr);
  m_canvas.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(foreign));
  CScrollBar ours;
  ASSERT_TRUE(ours.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 16, 100), &m_canvas, 9));
  m_canvas.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(ours.m_hWnd));
  EXPECT_EQ(Position(), CPoint(0, 0));
  Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(Position(), CPoint(0, 10));
  DestroyWindow(foreign);
}

TEST_F(ScrollWindow, WindowRectangleForAClientRectangle) {
  SetContent(2000, 1500);
  CSize bars = Bars();
  RECT outside = {0, 0, 300, 200};
  // A bar is added for each axis on which the content exceeds the given rectangle: 2000 by 1500
  // against 300 by 200 needs both.
  m_canvas.CalcWindowRect(&outside, CKWPScrollWnd::adjustOutside);
  EXPECT_EQ(CRect(outside), CRect(0, 0, 300 + bars.cx, 200 + bars.cy));
  SetContent(200, 1500);
  outside = {0, 0, 300, 200};
  m_canvas.CalcWindowRect(&outside, CKWPScrollWnd::adjustOutside);
  EXPECT_EQ(CRect(outside), CRect(0, 0, 300 + bars.cx, 200)) << "only the vertical bar is needed";

  // A style change alone doesn't make the system recompute the frame; SWP_FRAMECHANGED does.
  m_canvas.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
  SIZE sizes;
  m_canvas.GetScrollBarSizes(&sizes);
  // With a border the reported sizes are one pixel smaller, so a 17-pixel bar counts as 16.
  EXPECT_EQ(CSize(sizes), CSize(bars.cx - 1, bars.cy - 1));
  RECT border = {0, 0, 300, 200};
  m_canvas.CalcWindowRect(&border, CKWPScrollWnd::adjustBorder);
  RECT expected = {0, 0, 300, 200};
  // AdjustWindowRectEx leaves scroll bars out, so a match shows that adjustBorder adds the border
  // alone.
  AdjustWindowRectEx(&expected, m_canvas.GetStyle(), FALSE, 0);
  EXPECT_EQ(CRect(border), CRect(expected));
}

TEST(NamedWindowClass, RegisteredOnceForThisModule) {
  const char name[] = "SevrinTestNamedClass";
  // No other test may use this name, since a class stays registered until it is unregistered or
  // the process ends.
  EXPECT_FALSE(IsNamedWindowClassRegistered(name));
  HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
  EXPECT_EQ(EnsureNamedWindowClass(name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr, brush), name);
  ASSERT_TRUE(IsNamedWindowClassRegistered(name));
  EXPECT_EQ(EnsureNamedWindowClass(name, CS_OWNDC), name) << "a registered class is kept";
  // Registering directly fails on an existing name, whereas the ensuring call returns the name and
  // keeps the first style, as the class data read back below confirms.
  EXPECT_FALSE(RegisterNamedWindowClass(name, CS_OWNDC));
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
  EXPECT_EQ(wc.hbrBackground, brush);
  EXPECT_EQ(wc.hCursor, nullptr);
  CWnd window;
  EXPECT_TRUE(window.CreateEx(0, name, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
}

// Answers the old wheel driver's question with its own count.
LRESULT CALLBACK WheelDriverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message has the same number for everyone who registers that string, so one lookup
  // serves all calls.
  static const UINT question = RegisterWindowMessageA("MSH_SCROLL_LINES_MSG");
  if (message == question) return 7;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(MouseScrollLines, TheSystemOrAnOldWheelDriverSaysHowMany) {
  UINT system = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &system, 0));
  // An earlier test may have left a cached count, so it is dropped before the system's value is
  // compared.
  ForgetMouseScrollLines();
  EXPECT_EQ(GetMouseScrollLines(), system);

  WNDCLASSA wc = {};
  wc.lpfnWndProc = WheelDriverProcedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MouseZ";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND driver = CreateWindowExA(0, "MouseZ", "Magellan MSWHEEL", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(driver, nullptr);
  // The driver window now exists, yet the cached count still answers; the new window is noticed
  // after the count is forgotten.
  EXPECT_EQ(GetMouseScrollLines(), system) << "looked up once";
  ForgetMouseScrollLines();
  EXPECT_EQ(GetMouseScrollLines(), 7u);
  DestroyWindow(driver);
  ForgetMouseScrollLines();
  EXPECT_EQ(GetMouseScrollLines(), system);
  // A count set by hand takes the place of the lookup until it is forgotten, which the last line
  // does for the sake of later tests.
  SetMouseScrollLines(5);
  EXPECT_EQ(GetMouseScrollLines(), 5u);
  ForgetMouseScrollLines();
}

}  // namespace
