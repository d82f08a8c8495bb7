/*
 * Tests how windows, drop targets and tool tips are placed and found on the screen. Pure rectangle
 * functions are checked with tables, and the rest runs on real windows whose positions are read
 * back from the system. Most checks convert between screen coordinates and the client coordinates
 * of some window, so it matters which of the two a call expects. Helper windows stand in for a
 * drag source, a tool tip and an anchor, and record or answer the messages sent to them. The fixed
 * positions assume a screen large enough to hold the windows.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "DrawingWindow.h"
#include "support/KWPDropTarget.h"
#include "support/ScreenRects.h"
#include "support/TextMeasuring.h"
#include "support/ToolTipPlacement.h"
#include "support/WindowPlacement.h"
#include "uikit/UiKit.h"

namespace {

// RECT has no comparison operator. Comparing texts gets round that and prints the coordinates when
// a check fails.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The window's rectangle in the client coordinates of another.
RECT RectIn(HWND window, HWND container) {
  RECT r = WindowRect(window);
  // The rectangle is passed as two points, top left and bottom right, which is why the count is 2.
  // Null as the source means screen coordinates.
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(DropTarget, KeepsEachWindowOnce) {
  CKWPDropTarget target;
  // Made-up handles will do, because this test only stores and compares them and never asks for a
  // hit.
  HWND a = reinterpret_cast<HWND>(0x100), b = reinterpret_cast<HWND>(0x200);
  target.Add(a);
  target.Add(b);
  target.Add(a);
  // Null is an ordinary entry, stored once like the others. In a hit test it stands for any
  // window.
  target.Add(nullptr);
  target.Add(nullptr);
  EXPECT_EQ(target.Find(a), 0);
  EXPECT_EQ(target.Find(b), 1);
  EXPECT_EQ(target.Find(nullptr), 2);
  target.Remove(a);
  EXPECT_FALSE(target.Contains(a));
  // Removing an entry closes the gap, so indexes found earlier are out of date after a Remove.
  EXPECT_EQ(target.Find(b), 0);
  // Removing a handle that is no longer listed must leave the others alone.
  target.Remove(a);
  EXPECT_TRUE(target.Contains(nullptr));
  target.RemoveAll();
  EXPECT_FALSE(target.Contains(b));
  EXPECT_FALSE(target.Contains(nullptr));
}

// The list is searched from the front, and the first window that is visible, enabled and contains
// the point is the answer. The rectangle is half open: left and top belong to it, right and bottom
// do not.
TEST(DropTarget, FindsTheListedWindowUnderAPointInListOrder) {
  DrawingWindow under(700, 100, 200, 150);
  DrawingWindow over(850, 150, 200, 150);  // overlaps the first at x 850-900, y 150-250
  const RECT u = WindowRect(under.m_hWnd);
  const RECT o = WindowRect(over.m_hWnd);
  CKWPDropTarget target;
  EXPECT_EQ(target.HitTest(u.left + 5, u.top + 5), nullptr) << "an empty list finds nothing";
  target.Add(under.m_hWnd);
  target.Add(over.m_hWnd);

  EXPECT_EQ(target.HitTest(u.left, u.top), under.m_hWnd) << "left and top edges are inside";
  EXPECT_EQ(target.HitTest(u.right - 1, u.bottom - 1), under.m_hWnd);
  EXPECT_EQ(target.HitTest(u.left - 1, u.top), nullptr);
  EXPECT_EQ(target.HitTest(o.right, o.bottom - 1), nullptr) << "right and bottom edges are outside";
  EXPECT_EQ(target.HitTest(o.left + 5, o.top + 5), under.m_hWnd) << "list order decides, not z-order";
  EXPECT_EQ(target.HitTest(o.right - 5, o.top + 5), over.m_hWnd);

  under.EnableWindow(FALSE);
  EXPECT_EQ(target.HitTest(o.left + 5, o.top + 5), over.m_hWnd) << "a disabled window is skipped";
  under.EnableWindow(TRUE);
  under.ShowWindow(SW_HIDE);
  EXPECT_EQ(target.HitTest(o.left + 5, o.top + 5), over.m_hWnd) << "a hidden window is skipped";
  EXPECT_EQ(target.HitTest(u.left + 5, u.top + 5), nullptr);
  // Shown again without activation, because the checks below need both windows to take part.
  under.ShowWindow(SW_SHOWNOACTIVATE);

  // Client point (1, 1) of over is about (851, 151) on the screen, inside both windows, so the
  // list order decides. At x 150 the point lies near 1000, past the right edge of under at 900.
  EXPECT_EQ(target.HitTestClient(over.m_hWnd, 1, 1), under.m_hWnd) << "client point of over, inside both";
  EXPECT_EQ(target.HitTestClient(over.m_hWnd, 150, 1), over.m_hWnd);
  EXPECT_EQ(target.HitTestClient(nullptr, 150, 1), nullptr);

  // Saved before the window goes, because the list is asked for this handle afterwards. A
  // destroyed window stays listed until it is removed; only the hit test skips it.
  const HWND gone = under.m_hWnd;
  under.DestroyWindow();
  EXPECT_EQ(target.HitTest(u.left + 5, u.top + 5), nullptr) << "a destroyed window is skipped";
  EXPECT_TRUE(target.Contains(gone));
}

TEST(DropTarget, AnyWindowEntryAnswersWhateverLiesUnderThePoint) {
  DrawingWindow listed(700, 100, 200, 150);
  DrawingWindow other(950, 100, 200, 150);
  CKWPDropTarget target;
  // Added first so that it answers before the listed window. The point lies over a window that was
  // never added, yet that window is found.
  target.Add(nullptr);
  target.Add(listed.m_hWnd);
  const RECT r = WindowRect(other.m_hWnd);
  const POINT inside{r.left + 20, r.top + 20};
  EXPECT_EQ(target.HitTest(inside.x, inside.y), WindowFromPoint(inside));
  EXPECT_EQ(target.HitTest(inside.x, inside.y), other.m_hWnd);
}

// Runs its own drag with the mouse captured, as the thumbnail control and
// the layout view do, and asks the drop target where the drag ended.
class DragSource : public DrawingWindow {
public:
  DragSource(CKWPDropTarget& target) : DrawingWindow(700, 420, 120, 80), m_target(target) {}
  // The capture keeps mouse messages coming after the pointer has left this window. Their points
  // stay relative to this client area and may lie outside it, and HitTestClient converts them to
  // the screen.
  void OnLButtonDown(UINT, CPoint) override { SetCapture(); }
  void OnMouseMove(UINT flags, CPoint point) override {
    if (GetCapture() == m_hWnd && (flags & MK_LBUTTON))
      hovered.push_back(m_target.HitTestClient(m_hWnd, point.x, point.y));
  }
  void OnLButtonUp(UINT, CPoint point) override {
    // A button release without a drag of its own must not count as a drop.
    if (GetCapture() != m_hWnd) return;
    ReleaseCapture();
    dropped = m_target.HitTestClient(m_hWnd, point.x, point.y);
    ++drops;
  }

  std::vector<HWND> hovered;
  HWND dropped = nullptr;
  int drops = 0;

private:
  CKWPDropTarget& m_target;
};

TEST(DropTarget, TellsTheOwnerOfADragWhereItEnds) {
  CKWPDropTarget target;
  DragSource source(target);
  DrawingWindow bin(900, 420, 100, 80, [](CDC& dc) { dc.FillSolidRect(0, 0, 100, 80, RGB(255, 230, 200)); });
  target.Add(bin.m_hWnd);
  // The centre of the bin on the screen. In client coordinates of the source it is about (250,
  // 40), well outside its width of 120, so the drag has to leave the window.
  POINT onBin{950, 460};
  ScreenToClient(source.m_hWnd, &onBin);
  uikit::Drag(source.m_hWnd, POINT{20, 20}, onBin, 4);
  ASSERT_EQ(source.drops, 1);
  EXPECT_EQ(source.dropped, bin.m_hWnd);
  ASSERT_FALSE(source.hovered.empty());
  EXPECT_EQ(source.hovered.front(), nullptr) << "over the source itself, which is not listed";
  EXPECT_EQ(source.hovered.back(), bin.m_hWnd);

  bin.EnableWindow(FALSE);
  uikit::Drag(source.m_hWnd, POINT{20, 20}, onBin, 2);
  // The drag still ends and is counted; only the answer of the drop target changes.
  ASSERT_EQ(source.drops, 2);
  EXPECT_EQ(source.dropped, nullptr) << "a disabled window takes no drop";
}

// Child windows of a parent, for z-order checks.
struct Stack {
  Stack() : parent(100, 100, 300, 200) {
    for (int i = 0; i < 3; ++i)
      children[i].CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(10 * i, 0, 100, 50), &parent, 10 + i);
  }
  std::vector<HWND> Order() const {
    std::vector<HWND> order;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the list runs from top
    // to bottom.
    for (HWND w = GetWindow(parent.m_hWnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    return order;
  }
  // Declared before the children, so it is destroyed after them.
  DrawingWindow parent;
  CWnd children[3];
};

// The first entry of the array ends on top, with the others below it in array order. In the second
// round only b and c are listed, so a drops beneath them although it was between them and the top
// before.
TEST(ZOrder, StacksTheArrayTopDown) {
  Stack s;
  HWND a = s.children[0].m_hWnd, b = s.children[1].m_hWnd, c = s.children[2].m_hWnd;
  CArray<CWnd*> order;
  order.Add(&s.children[2]);
  order.Add(&s.children[0]);
  order.Add(&s.children[1]);
  StackWindowsInZOrder(order);
  EXPECT_EQ(s.Order(), (std::vector<HWND>{c, a, b}));

  CArray<CWnd*> withGap;
  withGap.Add(&s.children[1]);
  withGap.Add(nullptr);
  withGap.Add(&s.children[2]);
  StackWindowsInZOrder(withGap);
  EXPECT_EQ(s.Order(), (std::vector<HWND>{b, c, a})) << "a missing window leaves no gap";

  MoveWindowToTop(&s.children[0]);
  EXPECT_EQ(s.Order().front(), a);
  MoveWindowToTop(nullptr);
  MakeWindowTopMost(nullptr);
}

TEST(ZOrder, TopMostGoesIntoTheTopmostBand) {
  CWnd window;
  // A top-level popup that is never shown: the topmost style can be read without putting the
  // window over others.
  ASSERT_TRUE(window.CreateEx(0, PlainWindowClass(), "plain", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  EXPECT_EQ(window.GetExStyle() & WS_EX_TOPMOST, 0u);
  MakeWindowTopMost(&window);
  EXPECT_NE(window.GetExStyle() & WS_EX_TOPMOST, 0u);
}

// A rectangle is first grown to the minimum size, towards the right and bottom, then moved, and
// clipped only if it is still too large. {980, 790, 990, 795} with a minimum of 50 by 40 becomes
// {980, 790, 1030, 830}, which is moved by 30 to the left and 30 up to {950, 760, 1000, 800}.
TEST(KeepRect, MovesLeftAndUpFirstThenRightAndDownThenClips) {
  const RECT bounds{0, 0, 1000, 800};
  const SIZE none{0, 0};
  struct Case {
    RECT rect;
    // Tells only whether a minimum is passed at all; the size itself comes from min.
    const SIZE* minSize;
    SIZE min;
    RECT expected;
  };
  const SIZE wide{1200, 100};
  const SIZE grow{50, 40};
  const Case cases[] = {
      {{10, 10, 110, 60}, nullptr, none, {10, 10, 110, 60}},
      {{950, 10, 1050, 60}, nullptr, none, {900, 10, 1000, 60}},
      {{10, 780, 110, 830}, nullptr, none, {10, 750, 110, 800}},
      {{-30, -20, 70, 30}, nullptr, none, {0, 0, 100, 50}},
      {{-100, 10, 1100, 60}, nullptr, none, {0, 10, 1000, 60}},  // wider than the bounds
      {{-100, 10, 1100, 60}, &wide, wide, {0, 10, 1000, 110}},   // and a minimum as wide as it was
      {{10, -500, 60, 1500}, nullptr, none, {10, 0, 60, 800}},
      {{10, 10, 20, 20}, &grow, grow, {10, 10, 60, 50}},
      {{980, 790, 990, 795}, &grow, grow, {950, 760, 1000, 800}},
      {{10, 10, 110, 60}, &grow, grow, {10, 10, 110, 60}},
  };
  for (const Case& c : cases) {
    RECT r = c.rect;
    // The minimum is optional, and null leaves the size as it is unless the bounds clip it.
    KeepRectInBounds(&r, bounds, c.minSize ? &c.min : nullptr);
    EXPECT_EQ(Text(r), Text(c.expected)) << Text(c.rect);
  }
  KeepRectInBounds(nullptr, bounds, nullptr);
}

TEST(KeepRect, OnTheScreenAndOnAWindowsMonitor) {
  RECT screen{};
  GetVirtualScreenRect(&screen, false);
  // A rectangle of 100 by 40 that sticks out 40 to the left and 30 below. It must come back whole,
  // because it would fit.
  RECT r{screen.left - 40, screen.bottom - 10, screen.left + 60, screen.bottom + 30};
  KeepRectOnScreen(&r, nullptr, false);
  EXPECT_EQ(Text(r), Text({screen.left, screen.bottom - 40, screen.left + 100, screen.bottom}));

  RECT work{};
  // With true the work area is returned, which leaves out the task bar. KeepRectOnScreen takes the
  // same flag, so both must be given the same value.
  GetVirtualScreenRect(&work, true);
  r = RECT{work.right - 10, work.bottom - 10, work.right + 90, work.bottom + 40};
  KeepRectOnScreen(&r, nullptr, true);
  EXPECT_EQ(Text(r), Text({work.right - 100, work.bottom - 50, work.right, work.bottom}));

  DrawingWindow window(100, 100, 100, 100);
  RECT monitor{};
  GetWindowMonitorRect(&monitor, window.m_hWnd);
  ASSERT_FALSE(IsRectEmpty(&monitor));
  // 40 wide with half of it beyond the edge. The minimum of 60 by 30 first makes it reach 40 past
  // the edge, and the move then brings its right side back to the monitor's.
  r = RECT{monitor.right - 20, 50, monitor.right + 20, 60};
  const SIZE minSize{60, 30};
  KeepRectOnMonitor(window.m_hWnd, &r, &minSize);
  EXPECT_EQ(Text(r), Text({monitor.right - 60, 50, monitor.right, 80}));
  // Without a window there is no monitor to keep to, so even a rectangle partly off the screen
  // stays unchanged.
  const RECT untouched{-5, -5, 5, 5};
  r = untouched;
  KeepRectOnMonitor(nullptr, &r, nullptr);
  EXPECT_EQ(Text(r), Text(untouched));
}

TEST(FitToMonitor, FillsOrMaximises) {
  // Filling the monitor shows and activates: inside a hidden parent the
  // windows cover none of the other tests' windows meanwhile.
  CWnd hidden, fill, maximise;
  ASSERT_TRUE(hidden.CreateEx(0, PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  // The frame styles include the maximise box and caption, so the children act like ordinary
  // framed windows when they are maximised.
  const DWORD framedChild = WS_CHILD | WS_OVERLAPPEDWINDOW;
  ASSERT_TRUE(fill.CreateEx(0, PlainWindowClass(), "", framedChild, CRect(5, 5, 50, 50), &hidden, 1));
  ASSERT_TRUE(maximise.CreateEx(0, PlainWindowClass(), "", framedChild, CRect(5, 5, 50, 50), &hidden, 2));
  RECT monitor{};
  GetWindowMonitorRect(&monitor, fill.m_hWnd);
  ASSERT_FALSE(IsRectEmpty(&monitor));
  FitWindowToMonitor(&fill, false);
  // A child is positioned in the client coordinates of its parent, so the monitor's numbers have
  // to be found there and not on the screen.
  EXPECT_EQ(Text(RectIn(fill.m_hWnd, hidden.m_hWnd)), Text(monitor));
  // The style bit is read directly. IsWindowVisible would say no, because it also looks at the
  // hidden parent.
  EXPECT_NE(fill.GetStyle() & WS_VISIBLE, 0u) << "and shown";
  // Filling only sets position and size, so the window must not count as maximised.
  EXPECT_FALSE(IsZoomed(fill.m_hWnd));
  FitWindowToMonitor(&maximise, true);
  EXPECT_TRUE(IsZoomed(maximise.m_hWnd));
  FitWindowToMonitor(nullptr, true);
}

// Docking keeps one dimension and stretches the other. The side window is 120 wide, so its left
// edge lands at 400 - 120 = 280. The bottom window is 60 high, so its top lands at 300 - 60 = 240.
TEST(Docking, TakesTheEdgeAndKeepsTheWindowsOwnWidthOrHeight) {
  DrawingWindow container(80, 80, 400, 300, [](CDC& dc) { dc.FillSolidRect(0, 0, 400, 300, RGB(230, 230, 250)); });
  CWnd side, bottom;
  ASSERT_TRUE(side.CreateEx(0, "STATIC", "Docked right", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | SS_CENTER,
                            CRect(10, 10, 130, 60), &container, 1));
  ASSERT_TRUE(bottom.CreateEx(0, "STATIC", "Docked at the bottom", WS_CHILD | WS_VISIBLE | WS_THICKFRAME | SS_CENTER,
                              CRect(10, 80, 60, 140), &container, 2));
  // Repeated on purpose: with a thick frame the client area is smaller than the window, and taking
  // one for the other would change the width on every call.
  for (int call = 0; call < 3; ++call) {
    DockWindowRight(&container, &side);
    EXPECT_EQ(Text(RectIn(side.m_hWnd, container.m_hWnd)), Text({280, 0, 400, 300})) << "call " << call;
  }
  for (int call = 0; call < 3; ++call) {
    DockWindowBottom(&container, &bottom);
    EXPECT_EQ(Text(RectIn(bottom.m_hWnd, container.m_hWnd)), Text({0, 240, 400, 300})) << "call " << call;
  }
  container.UpdateWindow();
  uikit::SaveScreen(container.m_hWnd, "docked");

  // A top-level window is placed in screen coordinates and a child in those of its parent, so this
  // takes another conversion to reach the same edge.
  DrawingWindow floating(600, 100, 90, 60);
  DockWindowRight(&container, &floating);
  // Measured after docking, so the expected left edge follows from the width the window really
  // has.
  const RECT own = WindowRect(floating.m_hWnd);
  const RECT expected{400 - (own.right - own.left), 0, 400, 300};
  EXPECT_EQ(Text(RectIn(floating.m_hWnd, container.m_hWnd)), Text(expected)) << "a top-level window too";
  DockWindowRight(nullptr, &side);
  DockWindowBottom(&container, nullptr);
}

// Stands in for a tool tip: answers the current-tool question with a tool
// rectangle of the given size (none for 0 x 0) and records where it is sent.
class RecordingTip : public CWnd {
public:
  explicit RecordingTip(SIZE tool) : m_tool(tool) {
    CreateEx(0, PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == TTM_GETCURRENTTOOLA) {
      ++asked;
      // FALSE means that the tip has no current tool, and the caller has to look for a size
      // elsewhere.
      if (m_tool.cx == 0 && m_tool.cy == 0) return FALSE;
      auto* tool = reinterpret_cast<TTTOOLINFOA*>(lParam);
      // The offset of 7 and 9 keeps right and bottom different from width and height, so code that
      // forgets to subtract gives a wrong position.
      tool->rect = RECT{7, 9, 7 + m_tool.cx, 9 + m_tool.cy};
      return TRUE;
    }
    if (message == TTM_TRACKPOSITION) {
      // Both coordinates travel as 16-bit halves of one value. The cast to short restores the
      // sign, without which -13 would read as 65523.
      positions.push_back(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::string Last() const {
    if (positions.empty()) return "none";
    return std::to_string(positions.back().x) + ", " + std::to_string(positions.back().y);
  }

  std::vector<POINT> positions;
  int asked = 0;

private:
  SIZE m_tool;
};

// Writes a position in the same form as RecordingTip::Last, so the two can be compared as text.
std::string At(int x, int y) { return std::to_string(x) + ", " + std::to_string(y); }

// The tip keeps a gap of 2 from the anchor. Below the first anchor it starts at 200 + 2 = 202, and
// above it at 100 - 2 - 30 = 68. An end exactly on the monitor's edge still fits, as 994 + 30 =
// 1024 shows. Above and below use the given x of 150, right and left the given y of 400. If no
// side has room, the tip goes above even when that leaves the monitor.
TEST(ToolTipPlacement, ChoosesBelowAboveRightLeftInThatOrder) {
  const RECT monitor{0, 0, 1280, 1024};
  const SIZE tip{120, 30};
  struct Case {
    RECT anchor;
    bool preferAbove;
    RECT expected;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, false, {150, 202, 270, 232}},     // below
      {{100, 100, 300, 200}, true, {150, 68, 270, 98}},        // above when asked
      {{100, 10, 300, 200}, true, {150, 202, 270, 232}},       // no room above: below
      {{100, 900, 300, 1000}, false, {150, 868, 270, 898}},    // near the bottom: above
      {{100, 900, 300, 992}, false, {150, 994, 270, 1024}},    // just fits below
      {{100, 10, 900, 1000}, false, {902, 400, 1022, 430}},    // neither: right
      {{1100, 10, 1270, 1000}, false, {978, 400, 1098, 430}},  // bottom-right corner: left
      {{0, 10, 1270, 1000}, true, {150, -22, 270, 8}},         // nowhere: above
  };
  for (const Case& c : cases) {
    const RECT got = ChooseToolTipRect(c.anchor, tip, c.preferAbove, 150, 400, monitor);
    EXPECT_EQ(Text(got), Text(c.expected)) << Text(c.anchor) << (c.preferAbove ? " prefer above" : "");
  }
}

TEST(ToolTipPlacement, TracksBesideTheAnchorOnTheWorkArea) {
  RECT work{};
  GetVirtualScreenRect(&work, true);
  RecordingTip tip(SIZE{120, 30});
  DrawingWindow anchor(200, 300, 200, 100);
  const RECT a = WindowRect(anchor.m_hWnd);

  PlaceToolTipNearWindow(tip.m_hWnd, anchor.m_hWnd, false, 250, 320, nullptr);
  EXPECT_EQ(tip.Last(), At(250, a.bottom + 2));
  PlaceToolTipNearWindow(tip.m_hWnd, anchor.m_hWnd, true, 250, 320, nullptr);
  EXPECT_EQ(tip.Last(), At(250, a.top - 2 - 30));
  // A tip of 120 starting 50 before the edge would stick out by 70, so it is moved left until its
  // right side meets the work area.
  PlaceToolTipNearWindow(tip.m_hWnd, anchor.m_hWnd, false, work.right - 50, 320, nullptr);
  EXPECT_EQ(tip.Last(), At(work.right - 120, a.bottom + 2)) << "kept on the work area";

  SIZE line{};
  // Measured with the anchor window, as the expected height depends on the font in use.
  MeasureWindowTextExtent(&line, &anchor, "Two\nlines");
  ASSERT_GT(line.cy, 0);
  // Asking for the place above makes the height visible: there the top edge depends on it, while
  // below the anchor it does not.
  PlaceToolTipNearWindow(tip.m_hWnd, anchor.m_hWnd, true, 250, 320, "Two\nlines");
  EXPECT_EQ(tip.Last(), At(250, a.top - 2 - line.cy)) << "a text gives the height";

  // Leaves no room on three sides of a 1280 by 1024 screen: above ends at 20, below starts at
  // 1012, and right starts at 1272. Only the left remains, at 1100 - 2 - 120 = 978.
  anchor.MoveWindow(1100, 20, 170, 990);
  const RECT corner = WindowRect(anchor.m_hWnd);
  PlaceToolTipNearWindow(tip.m_hWnd, anchor.m_hWnd, false, 1150, 500, nullptr);
  EXPECT_EQ(tip.Last(), At(corner.left - 2 - 120, 500)) << "no room above or below, none right: left";
}

// The tip is asked for its current tool first and the anchor second. If neither has one, no
// position is sent. Without an anchor the tip goes to the cursor.
TEST(ToolTipPlacement, TakesTheSizeFromTheAnchorOrGoesToTheCursor) {
  RecordingTip empty(SIZE{0, 0});
  RecordingTip anchorWithTool(SIZE{80, 20});
  anchorWithTool.MoveWindow(300, 300, 100, 40);
  anchorWithTool.ShowWindow(SW_SHOWNOACTIVATE);
  PlaceToolTipNearWindow(empty.m_hWnd, anchorWithTool.m_hWnd, true, 310, 0, nullptr);
  EXPECT_EQ(empty.Last(), At(310, 300 - 2 - 20)) << "the anchor's tool gives the size";

  // Forgets the earlier position, so that an empty list proves that nothing was sent.
  empty.positions.clear();
  RecordingTip silentAnchor(SIZE{0, 0});
  PlaceToolTipNearWindow(empty.m_hWnd, silentAnchor.m_hWnd, false, 0, 0, nullptr);
  EXPECT_TRUE(empty.positions.empty()) << "no tool anywhere: nothing happens";
  EXPECT_EQ(silentAnchor.asked, 1);

  ASSERT_TRUE(SetCursorPos(400, 300));
  PlaceToolTipNearWindow(empty.m_hWnd, nullptr, false, 0, 0, nullptr);
  // The tip stands 10 to the right of the cursor and 20 above it, so (400, 300) becomes (410,
  // 280). TrackToolTipAt adds the same offset to the point it is given.
  EXPECT_EQ(empty.Last(), At(410, 280));
  TrackToolTipAt(empty.m_hWnd, -5, 7);
  EXPECT_EQ(empty.Last(), At(5, -13));
  TrackToolTipAt(nullptr, 1, 1);
  PlaceToolTipNearWindow(nullptr, anchorWithTool.m_hWnd, false, 0, 0, nullptr);
}

// A shown window that answers the current-tool question for a tip that
// has none (a tracking tip under this system reports no current tool).
class AnsweringAnchor : public DrawingWindow {
public:
  AnsweringAnchor(int x, int y, int w, int h, SIZE tool)
      : DrawingWindow(x, y, w, h, [w, h](CDC& dc) { dc.FillSolidRect(0, 0, w, h, RGB(200, 220, 255)); }),
        m_tool(tool) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Answers just this one question and passes the rest on, so the window still paints and
    // behaves as usual.
    if (message != TTM_GETCURRENTTOOLA) return DrawingWindow::WindowProc(message, wParam, lParam);
    reinterpret_cast<TTTOOLINFOA*>(lParam)->rect = RECT{0, 0, m_tool.cx, m_tool.cy};
    return TRUE;
  }

private:
  SIZE m_tool;
};

TEST(ToolTipPlacement, ARealTrackingTipShowsWhereItIsPlaced) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  AnsweringAnchor anchor(200, 300, 240, 120, SIZE{150, 24});
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                             0, 0, anchor.m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(tip, nullptr);
  // An array rather than a literal, because lpszText takes a pointer to writable characters.
  char text[] = "Tooth 14, bitewing";
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_TRACK lets the program position the tip itself, and TTF_ABSOLUTE makes the control use
  // exactly the coordinates it is sent instead of moving the tip beside the tool.
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = anchor.m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(anchor.m_hWnd);
  tool.lpszText = text;
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
  // A tracking tip does not appear by hovering; it has to be activated, and the positions below
  // are read only after it is visible.
  SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  ASSERT_TRUE(uikit::WaitUntil([&] { return IsWindowVisible(tip) != FALSE; }, "the tip shows"));

  const RECT a = WindowRect(anchor.m_hWnd);
  PlaceToolTipNearWindow(tip, anchor.m_hWnd, false, a.left + 20, 0, nullptr);
  // Read from the real window, which may differ slightly from the position sent, so 2 pixels are
  // allowed.
  EXPECT_NEAR(WindowRect(tip).left, a.left + 20, 2);
  EXPECT_NEAR(WindowRect(tip).top, a.bottom + 2, 2);
  uikit::SaveScreen(tip, "tool_tip_below");

  PlaceToolTipNearWindow(tip, anchor.m_hWnd, true, a.left + 20, 0, nullptr);
  EXPECT_NEAR(WindowRect(tip).left, a.left + 20, 2);
  // The 24 is the height the anchor reports, not the measured height of the tip, because the
  // placement is worked out from that answer.
  EXPECT_NEAR(WindowRect(tip).top, a.top - 2 - 24, 2);
  uikit::SaveScreen(tip, "tool_tip_above");

  TrackToolTipAt(tip, 600, 500);
  EXPECT_NEAR(WindowRect(tip).left, 610, 2);
  EXPECT_NEAR(WindowRect(tip).top, 480, 2);
  DestroyWindow(tip);
}

}  // namespace
