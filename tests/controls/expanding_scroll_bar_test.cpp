/*
 * Moves the mouse over and away from a scroll bar that rests as a short stub, and checks its
 * rectangle, the mouse capture, the animation steps and the cursor position. BarWindow sets up a
 * dialog with one bar in it, and RecordingBar notes the bar's length after each timer tick.
 * Without animation a mouse move changes the size at once and the tests compare directly; with it
 * they wait until the bar stops animating and then compare the whole list of lengths. Coordinates
 * given to MoveTo are relative to the bar, so negative ones lie to the left of it or above it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "InMemoryDialog.h"
#include "controls/ControlAnimation.h"
#include "controls/KCTRLPScrollBar.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// Keeps the bar's length after every animation tick.
struct RecordingBar : CKCTRLPScrollBar {
  // The base class goes first, so the length noted is the one after this step. atTick receives the
  // number of lengths noted so far, counting from 1; clearing lengths starts the count again.
  void OnTimer(UINT_PTR id) override {
    CKCTRLPScrollBar::OnTimer(id);
    const CRect r = RectInParent();
    lengths.push_back(m_vertical ? r.Height() : r.Width());
    if (atTick) atTick(static_cast<int>(lengths.size()));
  }
  CRect RectInParent() const {
    CRect r;
    GetWindowRect(&r);
    ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&r), 2);
    // Mapping two points converts both corners of the rectangle from screen to parent coordinates.
    return r;
  }
  std::vector<int> lengths;
  std::function<void(int)> atTick;
};

struct BarWindow {
  explicit BarWindow(UINT anchor, BOOL vertical = TRUE) : dialogTemplate("Expanding scroll bar", 240, 120) {
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 300));
    // Otherwise a finished expansion would move the cursor away from where the test has just put
    // it.
    bar.m_moveCursorToThumb = 0;
    EXPECT_TRUE(bar.Create(&dialog, anchor, vertical));
    bar.SetScrollRange(0, 100, FALSE);
    dialog.GetClientRect(&client);
    thickness = ::GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
  }
  CPoint Middle() const {
    CRect r;
    bar.GetClientRect(&r);
    return r.CenterPoint();
  }
  int FullLength() const { return bar.m_vertical ? client.Height() : client.Width(); }
  void Paint() { dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

  DialogTemplate dialogTemplate;
  TestDialog dialog;
  // Declared after the dialog, so the bar is destroyed before its parent.
  RecordingBar bar;
  CRect client;
  int thickness = 0;
};

TEST(ExpandingScrollBar, LiesAsAStubAtItsAnchorAndGrowsToTheFullLengthUnderTheMouse) {
  for (UINT anchor = 0; anchor < 9; ++anchor) {
    for (BOOL vertical : {TRUE, FALSE}) {
      SCOPED_TRACE(testing::Message() << "anchor " << anchor << " vertical " << vertical);
      BarWindow window(anchor, vertical);
      const int t = window.thickness;
      // An anchor is row * 3 + column. Anchor 5, for example, gives column 2 and row 1: at the
      // right edge, halfway down.
      const auto expected = [&](CSize size) {
        const UINT column = anchor % 3, row = anchor / 3;
        const int x = column == 0 ? 0 : column == 1 ? (window.client.Width() - size.cx) / 2 : window.client.Width() - size.cx;
        const int y = row == 0 ? 0 : row == 1 ? (window.client.Height() - size.cy) / 2 : window.client.Height() - size.cy;
        return CRect(CPoint(x, y), size);
      };
      EXPECT_EQ(window.bar.RectInParent(), expected(vertical ? CSize(t, 2 * t) : CSize(2 * t, t)));
      MoveTo(window.bar, window.Middle());
      EXPECT_TRUE(window.bar.IsExpanded());
      EXPECT_EQ(::GetCapture(), window.bar.GetSafeHwnd()) << "it follows the mouse while it holds the capture";
      const CSize full = vertical ? CSize(t, window.client.Height()) : CSize(window.client.Width(), t);
      EXPECT_EQ(window.bar.RectInParent(), expected(full));
      MoveTo(window.bar, CPoint(-300, -300));
      EXPECT_FALSE(window.bar.IsExpanded());
      EXPECT_EQ(::GetCapture(), nullptr);
      EXPECT_EQ(window.bar.RectInParent(), expected(vertical ? CSize(t, 2 * t) : CSize(2 * t, t)));
    }
  }
}

TEST(ExpandingScrollBar, CollapsesOnlyBeyondTheHoverMarginAndGivesTheCaptureBack) {
  BarWindow window(CKCTRLPScrollBar::kMiddleRight);
  // The bar sits at the right edge, so x = -8 is 8 pixels to its left and inside the margin of 10,
  // while -12 is outside.
  window.bar.m_hoverMargin = 10;
  MoveTo(window.bar, window.Middle());
  ASSERT_TRUE(window.bar.IsExpanded());
  const int y = window.Middle().y;
  MoveTo(window.bar, CPoint(-8, y));
  EXPECT_TRUE(window.bar.IsExpanded()) << "within the margin";
  EXPECT_EQ(::GetCapture(), window.bar.GetSafeHwnd());
  MoveTo(window.bar, CPoint(-12, y));
  EXPECT_FALSE(window.bar.IsExpanded()) << "beyond the margin";
  EXPECT_EQ(::GetCapture(), nullptr);

  // Someone else held the capture before: it gets it back.
  window.dialog.SetCapture();
  // Sent straight to the bar: with the capture at the dialog, a real mouse move would go there
  // instead.
  window.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(window.Middle().x, 10));
  EXPECT_TRUE(window.bar.IsExpanded());
  EXPECT_EQ(::GetCapture(), window.bar.GetSafeHwnd());
  // The cast packs -100 into the low word, so the bar has to read the coordinate as a signed
  // 16-bit number.
  window.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-100), 10));
  EXPECT_FALSE(window.bar.IsExpanded());
  EXPECT_EQ(::GetCapture(), window.dialog.GetSafeHwnd());
  ::ReleaseCapture();

  // The capture taken away: the state follows where the mouse last was.
  MoveTo(window.bar, window.Middle());
  ASSERT_TRUE(window.bar.IsExpanded());
  MoveCursorTo(window.dialog, CPoint(20, 20));
  // A message taken with the cursor there gives the last message position.
  ::PostMessage(window.dialog, WM_NULL, 0, 0);
  MSG message;
  while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&message);
  // Taking the capture sends the bar WM_CAPTURECHANGED, which carries no mouse position; hence the
  // message taken above.
  window.dialog.SetCapture();
  EXPECT_FALSE(window.bar.IsExpanded());
  ::ReleaseCapture();
}

TEST(ExpandingScrollBar, AnimatedGrowthDoublesItsStepsAndShrinksBackTheSameWay) {
  ControlAnimationIntervalScope fast(1);
  BarWindow window(CKCTRLPScrollBar::kBottomRight);
  window.bar.SetAnimated(true);
  window.Paint();
  SaveScreen(window.dialog, "rest");
  const int stub = 2 * window.thickness;
  const int full = window.FullLength();
  // Each growing length is the stub plus a power of two, until the full length caps it. With a
  // stub of 34 and a full length of 195 that is 35, 36, 38, 42, 50, 66, 98, 162 and then 195,
  // leaving k at 8.
  std::vector<int> growing;
  int k = 0;
  for (; (1 << k) + stub < full; ++k) growing.push_back((1 << k) + stub);
  growing.push_back(full);

  window.bar.atTick = [&](int tick) {
    if (tick != 4) return;
    // Held still while the picture is taken, which pumps messages.
    window.bar.KillTimer(CKCTRLPScrollBar::kAnimationTimer);
    window.Paint();
    SaveScreen(window.dialog, "growing");
    window.bar.SetTimer(CKCTRLPScrollBar::kAnimationTimer, 1);
  };
  MoveTo(window.bar, window.Middle());
  EXPECT_TRUE(window.bar.IsAnimating());
  WaitUntil([&] { return !window.bar.IsAnimating(); }, "the growth to end");
  EXPECT_EQ(window.bar.lengths, growing);
  // The bar is anchored at the bottom, so it grows upwards until it reaches the top of the client
  // area.
  EXPECT_EQ(window.bar.RectInParent().top, 0);
  window.Paint();
  SaveScreen(window.dialog, "expanded");

  window.bar.lengths.clear();
  // Without this the fourth tick of the shrinking would stop the timer and save the "growing"
  // picture again.
  window.bar.atTick = nullptr;
  MoveTo(window.bar, CPoint(-300, 10));
  WaitUntil([&] { return !window.bar.IsAnimating(); }, "the shrinking to end");
  // The first tick still finds the full length, then the powers run backwards down to 2. With the
  // numbers above: 195, 162, 98, 66, 50, 42, 38, 36 and finally the stub of 34; the step of 1 does
  // not appear.
  std::vector<int> shrinking{full};
  for (int step = k - 1; step >= 1; --step) shrinking.push_back((1 << step) + stub);
  shrinking.push_back(stub);
  EXPECT_EQ(window.bar.lengths, shrinking);
  EXPECT_EQ(window.bar.RectInParent().bottom, window.client.bottom);
}

TEST(ExpandingScrollBar, AFinishedExpansionPutsTheCursorOnTheThumb) {
  BarWindow window(CKCTRLPScrollBar::kTopLeft);
  // Turns back on what BarWindow switched off.
  window.bar.m_moveCursorToThumb = 1;
  window.bar.SetScrollPos(0);
  MoveTo(window.bar, window.Middle());
  ASSERT_TRUE(window.bar.IsExpanded());
  CRect bar;
  window.bar.GetWindowRect(&bar);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  EXPECT_NEAR(cursor.x, bar.CenterPoint().x, 1);
  EXPECT_GT(cursor.y, bar.top + window.thickness) << "below the upper arrow";
  EXPECT_LT(cursor.y, bar.top + bar.Height() / 3) << "on the thumb at the top";
  // Leaves the bar, so that it collapses and gives up the capture before the window is destroyed.
  MoveTo(window.bar, CPoint(-300, 10));
}

}  // namespace
