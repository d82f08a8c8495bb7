/*
 * Checks a panel that slides out of a corner of its parent and carries a content window and a
 * handle. PanelWindow sets up the panel before creating it, Strip supplies content of a fixed
 * size, and RecordingSlider notes the panel's rectangle after each animation tick. The tests
 * expand and collapse the panel by call or by click, then compare its rectangle, the content's
 * clip rectangle, the window region and painted pixels with sizes worked out from the constants.
 * Animated tests pump messages with WaitUntil, because the panel moves only as its timer messages
 * arrive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "InMemoryDialog.h"
#include "controls/ControlAnimation.h"
#include "controls/KCTRLPSliderCtrl.h"
#include "framework/CDC.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr UINT kPanelId = 300;
constexpr COLORREF kNavy = RGB(0x00, 0x00, 0x60);
constexpr COLORREF kOrange = RGB(0xFF, 0x80, 0x00);
constexpr int kContentWidth = 150;
constexpr int kContentHeight = 40;
constexpr int kHandle = 24;
// Content, flat border (1 on each side) and the gap of 3.
constexpr int kFullAlong = kContentWidth + 2 + 3;
constexpr int kFullAcross = kContentHeight + 2;

// Content of a fixed size painted orange, with a short handle.
struct Strip : CKCTRLPSliderContainer {
  // The panel takes its size from this, so the expected sizes in the tests depend on these two
  // constants.
  void GetDesiredSize(SIZE& size) override { size = SIZE{kContentWidth, kContentHeight}; }
  int GetHandleLength() override { return 20; }
  void Draw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kOrange);
  }
};

// Keeps the panel's rectangle in its parent after every animation tick,
// and may act at a given tick.
struct RecordingSlider : CKCTRLPSliderCtrl {
  void OnTimer(UINT_PTR id) override {
    // The base class moves the panel first, so the rectangle kept here is the one after the step.
    CKCTRLPSliderCtrl::OnTimer(id);
    ticks.push_back(RectInParent());
    // Tick numbers start at 1, since the rectangle has just been added. The callback runs inside
    // the timer handler and may reverse or stop the animation from there.
    if (atTick) atTick(static_cast<int>(ticks.size()));
  }
  CRect RectInParent() const {
    CRect r;
    GetWindowRect(&r);
    ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::vector<CRect> ticks;
  std::function<void(int)> atTick;
};

struct PanelWindow {
  explicit PanelWindow(UINT corner, UINT horizontal = 1, bool animated = false)
      : dialogTemplate("Slide-out panel", 260, 130) {
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 300));
    // Everything up to Create is set while the panel has no window, so its first layout already
    // uses these values.
    panel.m_horizontal = horizontal;
    panel.m_background.m_mode = CKSPBackground::kModeColor;
    panel.m_background.SetColor(kNavy);
    panel.SetAnimated(animated);
    panel.SetOffset(5, 7);
    EXPECT_TRUE(panel.Create(&dialog, &strip, corner, kPanelId));
  }
  CSize ParentSize() const {
    CRect client;
    dialog.GetClientRect(&client);
    return client.Size();
  }
  // Where the panel must lie with this size in its corner.
  CRect Expected(CSize size) const {
    const CSize parent = ParentSize();
    const UINT c = panel.m_corner;
    const int x = (c == 2 || c == 4) ? parent.cx - 5 - size.cx : 5;
    const int y = (c == 3 || c == 4) ? parent.cy - 7 - size.cy : 7;
    return CRect(CPoint(x, y), size);
  }
  CRect ContentInPanel() const {
    CRect r;
    strip.GetWindowRect(&r);
    panel.ScreenToClient(&r);
    return r;
  }
  void Paint() { dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

  DialogTemplate dialogTemplate;
  TestDialog dialog;
  Strip strip;
  RecordingSlider panel;
};

TEST(SlideOutPanel, SitsInItsCornerWithTheHandleOnItsInnerSide) {
  struct Case {
    UINT corner;
    UINT horizontal;
    bool handleBefore;  // handle at the left (horizontal) or top (vertical)
  };
  // A horizontal panel slides sideways, so its handle is on the left in the right-hand corners 2
  // and 4. A vertical one slides up or down, so its handle is on top in the bottom corners 3 and
  // 4.
  const Case cases[] = {{1, 1, false}, {2, 1, true}, {3, 1, false}, {4, 1, true},
                        {1, 0, false}, {2, 0, false}, {3, 0, true}, {4, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner << " horizontal " << c.horizontal);
    PanelWindow window(c.corner, c.horizontal);
    // Horizontally this is 155 + 24 = 179 by 42, vertically 152 by 42 + 3 + 24 = 69. The gap and
    // the handle add only to the sliding direction.
    const CSize fullSize = c.horizontal ? CSize(kFullAlong + kHandle, kFullAcross)
                                        : CSize(kContentWidth + 2, kContentHeight + 2 + 3 + kHandle);
    const CSize handleOnly = c.horizontal ? CSize(kHandle, kFullAcross) : CSize(kContentWidth + 2, kHandle);
    EXPECT_EQ(window.panel.RectInParent(), window.Expected(handleOnly)) << "collapsed at first";
    EXPECT_TRUE(window.strip.m_clipRect.IsRectEmpty()) << "nothing of the content shows";

    window.panel.Expand(false);
    EXPECT_EQ(window.panel.RectInParent(), window.Expected(fullSize));
    const CRect handle = window.panel.HandleArea();
    const CRect client(CPoint(0, 0), fullSize);
    if (c.horizontal) {
      EXPECT_EQ(handle.left, c.handleBefore ? 0 : client.right - kHandle);
      EXPECT_EQ(handle.Width(), kHandle);
      // The tab is 20 long plus a border on both ends, so in a panel 42 high it covers y from 20
      // to 42.
      EXPECT_EQ(handle.bottom, kFullAcross) << "placed at the end of its side";
      EXPECT_EQ(handle.Height(), 20 + 2);
    } else {
      EXPECT_EQ(handle.top, c.handleBefore ? 0 : client.bottom - kHandle);
      EXPECT_EQ(handle.Height(), kHandle);
      EXPECT_EQ(handle.right, kContentWidth + 2);
    }
    // Handle and gap together push the content by 27 when they come before it: in corner 2 it
    // starts at x = 1 + 27 = 28, in corner 1 at x = 1.
    const int past = kHandle + 3;
    const CPoint contentAt(1 + (c.horizontal && c.handleBefore ? past : 0),
                           1 + (!c.horizontal && c.handleBefore ? past : 0));
    EXPECT_EQ(window.ContentInPanel(), CRect(contentAt, CSize(kContentWidth, kContentHeight)));
    // The clip rectangle is in the content's own coordinates, so it starts at 0, 0 wherever the
    // content lies in the panel.
    EXPECT_EQ(window.strip.m_clipRect, CRect(0, 0, kContentWidth, kContentHeight)) << "all of it shows";

    // The window's shape: the tab's outer corners are cut, the panel area
    // is whole, and the side of the handle beyond the tab is no window.
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, and returns ERROR when the window
    // has none. The copy belongs to the test, which deletes it below.
    ASSERT_NE(::GetWindowRgn(window.panel, shape), ERROR);
    const CPoint middle = handle.CenterPoint();
    EXPECT_TRUE(::PtInRegion(shape, middle.x, middle.y));
    // Right and bottom are exclusive in a rectangle, so the last pixel inside is one less.
    const CPoint outerCorner(c.horizontal ? (c.handleBefore ? handle.left : handle.right - 1) : handle.left,
                             c.horizontal ? handle.top : (c.handleBefore ? handle.top : handle.bottom - 1));
    EXPECT_FALSE(::PtInRegion(shape, outerCorner.x, outerCorner.y)) << "cut corner";
    // The horizontal tab starts at y = 20, so y = 2 in the handle's column lies beside it. There
    // the parent has to stay visible and get the clicks.
    const CPoint besideTab = c.horizontal ? CPoint(middle.x, 2) : CPoint(2, middle.y);
    EXPECT_FALSE(::PtInRegion(shape, besideTab.x, besideTab.y)) << "no window beside the tab";
    const CPoint inPanel = window.panel.PanelArea().CenterPoint();
    EXPECT_TRUE(::PtInRegion(shape, inPanel.x, inPanel.y));
    ::DeleteObject(shape);

    window.panel.Collapse(false);
    EXPECT_EQ(window.panel.RectInParent(), window.Expected(handleOnly));
    EXPECT_TRUE(window.strip.m_clipRect.IsRectEmpty());
  }
}

TEST(SlideOutPanel, SettersOnAPanelWithoutAWindowOnlyStore) {
  CKCTRLPSliderCtrl panel;
  panel.SetHandleSize(30);
  panel.SetHandleGap(5);
  panel.SetOffset(4, 9);
  panel.SetCorner(2);
  // Only the expanded state can change here; an animation needs a window to own its timer.
  panel.Expand(true);
  UINT x = 0, y = 0;
  panel.GetOffset(x, y);
  EXPECT_EQ(panel.GetHandleSize(), 30u);
  EXPECT_EQ(panel.GetHandleGap(), 5u);
  EXPECT_EQ(x, 4u);
  EXPECT_EQ(y, 9u);
  EXPECT_TRUE(panel.IsExpanded());
  EXPECT_FALSE(panel.IsAnimating()) << "no timer without a window";
  Strip strip;
  EXPECT_FALSE(panel.Create(nullptr, &strip, 1, kPanelId)) << "no parent";
  EXPECT_FALSE(strip.Create(&panel)) << "no panel window";
  // A failed Create must not leave the content pointing to the panel.
  EXPECT_EQ(strip.m_slider, nullptr);
}

TEST(SlideOutPanel, AnimatedOpeningGrowsByTheStepsAndStopsAtTheFullSize) {
  // Set before the panel opens, so that its timer already runs at the short interval.
  ControlAnimationIntervalScope fast(1);
  PanelWindow window(4, 1, true);
  window.Paint();
  SaveScreen(window.dialog, "collapsed");
  window.panel.atTick = [&](int tick) {
    if (tick != 6) return;
    // Held still while the picture is taken, which pumps messages.
    window.panel.KillTimer(CKCTRLPSliderCtrl::kAnimationTimer);
    window.Paint();
    SaveScreen(window.dialog, "opening");
    // The same timer id and a 1 ms interval let the animation go on from the step where it was
    // held.
    window.panel.SetTimer(CKCTRLPSliderCtrl::kAnimationTimer, 1);
  };
  window.panel.Expand(true);
  EXPECT_TRUE(window.panel.IsAnimating());
  WaitUntil([&] { return !window.panel.IsAnimating(); }, "the opening to end");

  // 1, 2, 4, 6, 10, 16, 26, 42 pixels, then the last one stops at the full width.
  const int expected[] = {1, 3, 7, 13, 23, 39, 65, 107, kFullAlong};
  // Asserted before the loop, which reads the recorded ticks by index.
  ASSERT_EQ(window.panel.ticks.size(), std::size(expected));
  const CSize parent = window.ParentSize();
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CRect& r = window.panel.ticks[i];
    EXPECT_EQ(r.Width(), kHandle + expected[i]) << "tick " << i + 1;
    EXPECT_EQ(r.right, parent.cx - 5) << "anchored at the right, growing to the left";
    EXPECT_EQ(r.bottom, parent.cy - 7);
  }
  EXPECT_TRUE(window.panel.IsExpanded());
  // A step of -1 marks a panel at rest, after closing as well as after opening.
  EXPECT_EQ(window.panel.m_animationStep, -1);
  EXPECT_EQ(window.strip.m_clipRect, CRect(0, 0, kContentWidth, kContentHeight));

  window.Paint();
  SaveScreen(window.dialog, "open");
  const Picture open = CaptureClient(window.dialog);
  const CRect r = window.panel.RectInParent();
  // The point is 10 pixels into the content, past the handle (24), the gap (3) and the border (1).
  // The next check, one pixel past the handle, falls in the gap.
  EXPECT_TRUE(PixelNear(open, CPoint(r.left + kHandle + 3 + 1 + 10, r.top + 10), kOrange, 12)) << "content";
  EXPECT_TRUE(PixelNear(open, CPoint(r.left + kHandle + 1, r.top + 10), kNavy, 12)) << "gap on the background";
  EXPECT_TRUE(PixelNear(open, CPoint(r.right - 1, r.top + 10), RGB(0, 0, 0), 12)) << "flat border";
}

TEST(SlideOutPanel, ClosingDuringAnOpeningTurnsRoundAtTheCurrentStep) {
  ControlAnimationIntervalScope fast(1);
  PanelWindow window(4, 1, true);
  window.panel.atTick = [&](int tick) {
    // Called from within the fourth tick, when 13 pixels are out, so the timer is still running as
    // the direction changes.
    if (tick == 4) window.panel.Collapse(true);
  };
  window.panel.Expand(true);
  WaitUntil([&] { return !window.panel.IsAnimating(); }, "the animation to end");
  // Out by 1, 2, 4, 6, then back by 10 and the rest.
  const int expected[] = {1, 3, 7, 13, 3, 0};
  ASSERT_EQ(window.panel.ticks.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(window.panel.ticks[i].Width(), kHandle + expected[i]) << "tick " << i + 1;
  EXPECT_FALSE(window.panel.IsExpanded());
  EXPECT_TRUE(window.strip.m_clipRect.IsRectEmpty());
  EXPECT_EQ(window.panel.m_animationStep, -1);
}

TEST(SlideOutPanel, AClickOnThePanelTogglesItAndOnlyAWholeClickCounts) {
  PanelWindow window(2, 1, false);
  const CPoint onHandle = window.panel.HandleArea().CenterPoint();
  ClickAt(window.panel, onHandle);
  EXPECT_TRUE(window.panel.IsExpanded());
  EXPECT_EQ(window.panel.RectInParent().Width(), kFullAlong + kHandle) << "at once without animation";
  EXPECT_EQ(::GetCapture(), nullptr) << "the capture is given back";

  // Pressed on the panel, released outside it: nothing.
  Drag(window.panel, window.panel.HandleArea().CenterPoint(), CPoint(-40, 10));
  // The button went down on the panel and so took the capture. A release outside must give it back
  // without toggling.
  EXPECT_TRUE(window.panel.IsExpanded());
  EXPECT_EQ(::GetCapture(), nullptr);
  // A release with no press on the panel: nothing.
  window.panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(window.panel.IsExpanded());

  ClickAt(window.panel, window.panel.HandleArea().CenterPoint());
  EXPECT_FALSE(window.panel.IsExpanded());
  EXPECT_EQ(window.panel.RectInParent().Width(), kHandle);

  // Placed after the clicks that work without animation; it lasts to the end of the test.
  ControlAnimationIntervalScope fast(1);
  window.panel.SetAnimated(true);
  ClickAt(window.panel, window.panel.HandleArea().CenterPoint());
  EXPECT_TRUE(window.panel.IsAnimating());
  WaitUntil([&] { return !window.panel.IsAnimating(); }, "the opening to end");
  EXPECT_EQ(window.panel.RectInParent(), window.Expected(CSize(kFullAlong + kHandle, kFullAcross)));
}

TEST(SlideOutPanel, VerticalPanelWithARaisedBorderAndMargins) {
  PanelWindow window(3, 0, false);
  // Margins and border change on a panel that already has a window, so the new values must reach
  // the next layout.
  window.panel.SetMargins(4, 2);
  window.panel.SetBorderStyle(CKCTRLPSliderCtrl::kBorder3D);
  window.panel.Expand(false);
  // Inset 3 and margins 4 and 2 on each side, the gap and handle on top.
  const CSize size(kContentWidth + 2 * 7, kContentHeight + 2 * 5 + 3 + kHandle);
  EXPECT_EQ(window.panel.RectInParent(), window.Expected(size));
  // In a bottom corner the handle comes first, so the content starts at y = 5 + 24 + 3 = 32.
  EXPECT_EQ(window.ContentInPanel(), CRect(CPoint(7, 5 + kHandle + 3), CSize(kContentWidth, kContentHeight)));
  window.Paint();
  SaveScreen(window.dialog, "raised_open");
  const Picture picture = CaptureClient(window.dialog);
  const CRect r = window.panel.RectInParent();
  // Ten pixels above the bottom is well below the handle and the gap, so these two points lie on
  // the panel's own border.
  EXPECT_TRUE(PixelNear(picture, CPoint(r.left, r.bottom - 10), RGB(255, 255, 255), 12)) << "light outer edge";
  EXPECT_TRUE(PixelNear(picture, CPoint(r.right - 1, r.bottom - 10), ::GetSysColor(COLOR_BTNSHADOW), 12));
  window.panel.Collapse(false);
  window.Paint();
  SaveScreen(window.dialog, "raised_collapsed");
}

}  // namespace
