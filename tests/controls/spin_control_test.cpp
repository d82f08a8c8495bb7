/*
 * Checks a spin control with a band between its two arrows that can be dragged or double-clicked
 * to change the value. SpinWindow creates the spin in a dialog, sets the range 0 to 1000 and the
 * position 100, and has the band measured so that Band can give a point on it. OwnerDialog
 * collects the UDN_DELTAPOS notifications for the test of the notifying mode. Most tests send
 * mouse input and read the position back; the proportional mapping is checked on a spin without a
 * window, with its fields filled in by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "InMemoryDialog.h"
#include "controls/KCTRLPSpinCtrl.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr WORD kEditId = 100;
constexpr UINT kSpinId = 400;

struct Change {
  int position;
  int delta;
};

// Keeps the spin's UDN_DELTAPOS notifications.
struct OwnerDialog : TestDialog {
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Both code and id are checked, so notifications from other controls are not counted. They are
    // still passed on to the base class, as the spin's own are.
    if (header->code == UDN_DELTAPOS && header->idFrom == kSpinId) {
      const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
      changes.push_back({change->iPos, change->iDelta});
    }
    return TestDialog::OnNotify(wParam, lParam, result);
  }
  std::vector<Change> changes;
};

struct SpinWindow {
  explicit SpinWindow(BOOL dragEnabled = TRUE, DWORD style = 0, CRect rect = CRect(20, 20, 40, 100))
      : dialogTemplate("Spin control", 200, 90), spin(dragEnabled) {
    dialogTemplate.Add(DialogTemplate::kEdit, "", kEditId, 100, 10, 40, 12, WS_BORDER | ES_NUMBER);
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 320));
    EXPECT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | style, rect, &dialog, kSpinId));
    spin.SetRange32(0, 1000);
    spin.SetPos32(100);
    // Brings the band's limits and the direction up to date, on which Band relies to find its
    // point.
    spin.UpdateMetrics();
  }
  CPoint Band() const {
    const int middle = (spin.m_bandStart + spin.m_bandEnd) / 2;
    CRect client;
    spin.GetClientRect(&client);
    // The limits run along the spin's direction, so their middle is an x when it is horizontal and
    // a y when it is vertical. The other coordinate is the middle of the client area.
    return spin.m_horizontal ? CPoint(middle, client.Height() / 2) : CPoint(client.Width() / 2, middle);
  }
  void Paint() { dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

  DialogTemplate dialogTemplate;
  OwnerDialog dialog;
  CKCTRLPSpinCtrl spin;
};

TEST(SpinControl, TheBandShrinksToTheMiddleBetweenTheArrows) {
  struct Case {
    BOOL dragEnabled;
    DWORD style;
    CRect rect;
    int start, end;
  };
  // In a spin 80 high the band is 5 pixels around the middle, 38 to 43, or a single pixel from 40
  // when dragging is off. In one 61 wide it runs from 28 to 33.
  const Case cases[] = {
      {TRUE, 0, CRect(20, 20, 40, 100), 38, 43},
      {FALSE, 0, CRect(20, 20, 40, 100), 40, 41},
      {TRUE, UDS_HORZ, CRect(20, 20, 81, 40), 28, 33},
  };
  for (const Case& c : cases) {
    SpinWindow window(c.dragEnabled, c.style, c.rect);
    EXPECT_EQ(window.spin.m_bandStart, c.start);
    EXPECT_EQ(window.spin.m_bandEnd, c.end);
    EXPECT_EQ(window.spin.m_horizontal, c.style & UDS_HORZ ? 1u : 0u);
    EXPECT_EQ(window.spin.PartAt(CPoint(5, 5)), CKCTRLPSpinCtrl::kPartFirstArrow);
    EXPECT_EQ(window.spin.PartAt(CPoint(c.rect.Width() - 2, c.rect.Height() - 2)),
              CKCTRLPSpinCtrl::kPartSecondArrow);
    EXPECT_EQ(window.spin.PartAt(window.Band()),
              c.dragEnabled ? CKCTRLPSpinCtrl::kPartBand : CKCTRLPSpinCtrl::kPartNone);
  }
}

TEST(SpinControl, DraggingTheBandChangesTheValueByThePixelsMoved) {
  SpinWindow window;
  const CPoint band = window.Band();
  Drag(window.spin, band, CPoint(band.x, band.y - 30));
  EXPECT_EQ(window.spin.GetPos32(), 130) << "up counts up";
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(window.spin.m_pressedPart, CKCTRLPSpinCtrl::kPartNone);
  // From 130, 200 pixels down would give -70, so the range's lower end holds it at 0.
  Drag(window.spin, band, CPoint(band.x, band.y + 200));
  EXPECT_EQ(window.spin.GetPos32(), 0) << "held at the range's end; two quick drags are no double click";
  EXPECT_TRUE(window.dialog.changes.empty()) << "no notifications outside notify-delta mode";

  SpinWindow across(TRUE, UDS_HORZ, CRect(20, 20, 81, 40));
  // The 3 pixels of movement across the spin's direction must not count: 100 + 25 = 125.
  Drag(across.spin, across.Band(), CPoint(across.Band().x + 25, across.Band().y + 3));
  EXPECT_EQ(across.spin.GetPos32(), 125) << "right counts up";

  MoveTo(window.spin, band);
  EXPECT_EQ(::GetCursor(), window.spin.DragCursor()) << "the drag cursor over the band";
  EXPECT_NE(window.spin.DragCursor(), ::LoadCursor(nullptr, IDC_SIZENS)) << "the module's own cursor";
}

TEST(SpinControl, NotifyDeltaModeTellsTheOwnerEveryChange) {
  SpinWindow window;
  window.spin.m_notifyDelta = 1;
  window.spin.SetPos32(0);
  const CPoint band = window.Band();
  // The drag goes in several moves, so that the owner can hear of more than one change.
  Drag(window.spin, band, CPoint(band.x, band.y - 12), 4);
  EXPECT_EQ(window.spin.GetPos32(), 12) << "counted from 0 in this mode";
  const std::vector<Change>& changes = window.dialog.changes;
  ASSERT_FALSE(changes.empty());
  int position = 0;
  // Replays the notifications: each must start from the position that the earlier changes add up
  // to, so a lost or doubled one breaks the chain.
  for (const Change& change : changes) {
    EXPECT_EQ(change.position, position) << "the previous position";
    position += change.delta;
  }
  EXPECT_EQ(position, 12);
}

TEST(SpinControl, ProportionalDragMapsTheWayToTheScreenEdgeOntoTheRange) {
  CKCTRLPSpinCtrl spin(TRUE);  // the mapping needs no window
  spin.m_valueMode = CKCTRLPSpinCtrl::kValueProportional;
  spin.m_rangeMin = 0;
  spin.m_rangeMax = 100;
  spin.m_startValue = 50;
  spin.m_screenExtent = 1001;  // pixels 0 to 1000
  struct Case {
    UINT horizontal;
    int dragStart;
    int delta;
    int expected;
  };
  // The rest of the range is spread over the pixels left to the screen edge. From 500 by 100 this
  // gives 50 * 100 / 500 = 10, so 60. From 900 by -300 it is 50 * 300 / 900, cut to 16, so 34.
  // Vertically a positive delta means up, and the way is the distance to the top edge. Starting at
  // an edge leaves no pixels to divide by, so that case goes straight to the end of the range.
  const Case cases[] = {
      {1, 500, 100, 60},   // 100 of 500 pixels to the right edge: a fifth of 50
      {1, 500, -250, 25},  // half the way to the left edge
      {1, 900, 50, 75},    // half the way to the near right edge
      {1, 900, -300, 34},  // a third of the way to the left edge
      {1, 500, 0, 50},
      {1, 1000, 5, 100},  // at the right edge already: the far end
      {1, 0, -5, 0},      // at the left edge: the near end
      {0, 0, 5, 100},     // up from the top edge
      {0, 200, 100, 75},  // up half the way to the top edge
      {0, 1000, -1, 0},   // down from the bottom edge
  };
  for (const Case& c : cases) {
    spin.m_horizontal = c.horizontal;
    spin.m_dragStart = c.dragStart;
    EXPECT_EQ(spin.GetDragValue(c.delta), c.expected)
        << "horizontal " << c.horizontal << " from " << c.dragStart << " by " << c.delta;
  }
  spin.m_valueMode = CKCTRLPSpinCtrl::kValueLinear;
  EXPECT_EQ(spin.GetDragValue(-20), 30);
  // One unit per pixel would give 50 + 70 = 120, which is held at 100.
  EXPECT_EQ(spin.GetDragValue(70), 100);
}

TEST(SpinControl, DoubleClickOnTheBandJumpsToAnEndOfTheRange) {
  SpinWindow window;
  window.spin.SetRange32(0, 100);
  struct Case {
    int from, to;
  };
  // From an end the value jumps to the other end, and from in between to the nearer one. 50 is
  // equally far from both and goes up.
  const Case cases[] = {{0, 100}, {100, 0}, {30, 0}, {70, 100}, {50, 100}};
  for (const Case& c : cases) {
    window.spin.SetPos32(c.from);
    DoubleClickAt(window.spin, window.Band());
    EXPECT_EQ(window.spin.GetPos32(), c.to) << "from " << c.from;
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST(SpinControl, ArrowsKeepTheCommonControlsStepsAndAllPartsArePainted) {
  SpinWindow window(TRUE, UDS_ALIGNRIGHT | UDS_SETBUDDYINT);
  window.spin.SetBuddy(::GetDlgItem(window.dialog, kEditId));
  // Set again after the buddy is attached, so that the edit gets the text too.
  window.spin.SetPos32(100);
  window.Paint();
  SaveScreen(window.dialog, "rest");
  ClickAt(window.spin, CPoint(8, 3));
  EXPECT_EQ(window.spin.GetPos32(), 101) << "the upper arrow";
  CRect client;
  // Read after SetBuddy, because aligning to the buddy moves and resizes the spin.
  window.spin.GetClientRect(&client);
  ClickAt(window.spin, CPoint(8, client.bottom - 3));
  EXPECT_EQ(window.spin.GetPos32(), 100) << "the lower arrow";
  EXPECT_EQ(Text(window.dialog, kEditId), "100") << "the buddy follows";

  // Held down on the band: all three parts are drawn pressed.
  window.spin.UpdateMetrics();
  const CPoint band = window.Band();
  // Only the press is sent, so the spin stays held while it is painted and captured. The release
  // follows after the picture and must free the capture.
  window.spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(band.x, band.y));
  window.spin.UpdateWindow();
  SaveScreen(window.dialog, "dragging");
  const Picture held = CaptureClient(window.spin);
  window.spin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(band.x, band.y));
  EXPECT_EQ(::GetCapture(), nullptr);
  window.spin.UpdateWindow();
  const Picture rest = CaptureClient(window.spin);
  // Half of the band's start is halfway down the upper arrow, where its black triangle should be.
  const CPoint upperArrow((2 + client.Width()) / 2, window.spin.m_bandStart / 2);
  EXPECT_TRUE(PixelNear(rest, upperArrow, RGB(0, 0, 0), 16)) << "the upper triangle";
  EXPECT_FALSE(PixelNear(held, CPoint(3, 1), rest.At(3, 1), 4)) << "pressed frames look different";
}

}  // namespace
