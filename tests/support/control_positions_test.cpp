/*
 * Checks where child controls go when their parent changes size: first the rectangle arithmetic of
 * ApplyRules on plain numbers, then the position list on live windows. The list tests share one
 * dialog whose constructor fills the list and whose size handler runs a full repositioning pass.
 * The help line and Cancel are placed from the list box and OK, which are added to the list before
 * them. Results are read back in the dialog's client coordinates and compared as text.
 */
#include <gtest/gtest.h>

#include "DrawingWindow.h"
#include "framework/Controls.h"
#include "support/KWPControlPositionList.h"
#include "uikit/UiKit.h"

namespace {

// Joins the two halves into the 64-bit flag word; flagsHigh 1 with flags 0 gives 0x100000000. The
// cast comes before the shift because shifting a 32-bit value by 32 is undefined.
tagKWPControlPositionEntry Entry(uint32_t flags, int offset, double ratio, uint32_t flagsHigh = 0) {
  tagKWPControlPositionEntry entry;
  entry.flags = (uint64_t{flagsHigh} << 32) | flags;
  entry.offset = offset;
  entry.ratio = ratio;
  return entry;
}

// RECT has no operator== of its own, so rectangles are compared as strings, and a failure prints
// the four edges.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

TEST(ControlPositionRules, EachFlagMovesItsEdge) {
  // Parent 400 x 300; the control 100 x 50 at (10, 20); the relative window
  // at (150, 100, 250, 140); offset 5.
  const RECT P{0, 0, 400, 300};
  const RECT C{10, 20, 110, 70};
  const RECT R{150, 100, 250, 140};
  struct Case {
    uint32_t flags;
    double ratio;
    RECT expected;
    uint32_t flagsHigh = 0;
  };
  // 0x20000 puts the right edge at 400 - 5 = 395 and leaves the left at 10; bit 0x1 keeps the
  // width of 100, so 0x20001 also brings the left to 295. 0x400001 with ratio 0.5 gives 0.5 * 400
  // + 5 = 205. 0x10010000 ends with left 200 and right 110: a result may be inverted.
  const Case cases[] = {
      {0x10000, 0, {5, 20, 110, 70}},
      {0x10001, 0, {5, 20, 105, 70}},
      {0x20000, 0, {10, 20, 395, 70}},
      {0x20001, 0, {295, 20, 395, 70}},
      {0x40000, 0, {10, 5, 110, 70}},
      {0x80000, 0, {10, 20, 110, 295}},
      {0x80001, 0, {10, 245, 110, 295}},
      {0x70000, 0, {5, 5, 395, 70}},
      {0xA0001, 0, {295, 245, 395, 295}},
      {0x90001, 0, {5, 245, 105, 295}},
      {0x100000, 0, {150, 20, 250, 70}},
      {0x200000, 0, {10, 125, 110, 175}},
      {0x400001, 0.5, {205, 20, 305, 70}},
      {0x400001, 0.00125, {6, 20, 106, 70}},  // 0.5 rounds up to 1
      {0x800001, 0.5, {95, 20, 195, 70}},
      {0x1000001, 0.5, {10, 155, 110, 205}},
      {0x2000001, 0.5, {10, 95, 110, 145}},
      {0x11, 0, {10, 145, 110, 195}},
      {0x80003, 0, {45, 245, 145, 295}},
      {0x5, 0, {255, 20, 355, 70}},
      {0x9, 0, {10, 45, 110, 95}},
      {0x20, 0, {150, 20, 250, 70}},
      {0x40, 0, {10, 95, 110, 145}},
      {0x81, 0, {155, 20, 255, 70}},
      {0x101, 0, {145, 20, 245, 70}},
      {0x201, 0, {10, 105, 110, 155}},
      {0x401, 0, {10, 95, 110, 145}},  // the offset is added to the bottom
      {0x4000000, 80.9, {10, 20, 90, 70}},
      {0x8000000, 30, {10, 20, 110, 50}},
      {0x4010001, 60, {5, 20, 65, 70}},  // a fixed width ignores keep-size
      {0x10000001, 0, {200, 20, 300, 70}},
      {0x10010000, 0, {200, 20, 110, 70}},  // a later rule wins on its edge
      {0x20000000, 0, {10, 20, 200, 70}},
      {0x40000001, 0, {10, 150, 110, 200}},
      {0x80000000, 0, {10, 20, 110, 150}},
      {0, 0, {10, 20, 110, 150}, 1},  // any high bit acts as 0x80000000
      {0, 0, {10, 20, 110, 70}},
  };
  for (const Case& c : cases) {
    const RECT got = CKWPControlPositionList::ApplyRules(Entry(c.flags, 5, c.ratio, c.flagsHigh), P, C, &R);
    EXPECT_EQ(Text(got), Text(c.expected)) << std::hex << "flags 0x" << c.flags << " high " << c.flagsHigh;
  }
  for (uint32_t relativeOnly : {0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x80u, 0x100u, 0x200u, 0x400u}) {
    const RECT got = CKWPControlPositionList::ApplyRules(Entry(relativeOnly | 1, 5, 0), P, C, nullptr);
    EXPECT_EQ(Text(got), Text(C)) << std::hex << "0x" << relativeOnly << " needs a relative window";
  }
}

// A dialog-like window with a list, a help line below it and two buttons.
class AnchoredDialog : public DrawingWindow {
public:
  AnchoredDialog() : DrawingWindow(640, 60, 400, 300) {
    list.CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 10, 200),
                  this, 1);
    help.CreateEx(0, "STATIC", "The help line stays below the list", WS_CHILD | WS_VISIBLE, CRect(5, 0, 255, 20),
                  this, 2);
    ok.CreateEx(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 26), this, IDOK);
    cancel.CreateEx(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 26), this, IDCANCEL);
    // 0x70000 holds the left, top and right edges 5 pixels inside the parent, so the list box
    // keeps the bottom of 200 it was created with.
    positions.Add(&list, 0x70000, 0, 5, 0, nullptr, 0.0);
    positions.Add(&help, 0x11, 0, 4, 0, &list, 0.0);
    positions.Add(&ok, 0xA0001, 0, 10, 0, nullptr, 0.0);
    positions.Add(&cancel, 0x80003, 0, 10, 0, &ok, 0.0);
    // An entry without a control, which a pass over the list has to get past.
    positions.Add(nullptr, 0x70000, 0, 5, 0, nullptr, 0.0);
  }
  void OnSize(UINT type, int cx, int cy) override {
    DrawingWindow::OnSize(type, cx, cy);
    positions.RepositionAll(this, true, true);
  }
  void SetClientSize(int width, int height) {
    // The frame can push left and top below zero, so the outer size is the difference of the
    // edges, not right and bottom alone.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow();
  }
  RECT Placed(CWnd& control) const {
    RECT r{};
    control.GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates; a null source window means the screen, and the
    // RECT is mapped as its two corner points.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // The position list is given the addresses of these members. Declared before it, they are
  // destroyed after it.
  CWnd list, help, ok, cancel;
  CKWPControlPositionList positions;
};

TEST(ControlPositionList, FollowsTheParentAsItIsResized) {
  AnchoredDialog dialog;
  dialog.positions.RepositionAll(&dialog, true, true);
  dialog.UpdateWindow();
  EXPECT_EQ(Text(dialog.Placed(dialog.list)), Text({5, 5, 395, 200}));
  EXPECT_EQ(Text(dialog.Placed(dialog.help)), Text({5, 204, 255, 224}));
  EXPECT_EQ(Text(dialog.Placed(dialog.ok)), Text({310, 264, 390, 290}));
  EXPECT_EQ(Text(dialog.Placed(dialog.cancel)), Text({220, 264, 300, 290}));
  uikit::SaveScreen(dialog.m_hWnd, "anchored_400x300");

  // The client area grows by 160 x 80. OK moves by just that, from 310 to 470 and from 264 to 344,
  // and Cancel stays 10 pixels left of it; the help line stays at 200 + 4, since the list box only
  // gets wider.
  dialog.SetClientSize(560, 380);
  EXPECT_EQ(Text(dialog.Placed(dialog.list)), Text({5, 5, 555, 200}));
  EXPECT_EQ(Text(dialog.Placed(dialog.help)), Text({5, 204, 255, 224}));
  EXPECT_EQ(Text(dialog.Placed(dialog.ok)), Text({470, 344, 550, 370}));
  EXPECT_EQ(Text(dialog.Placed(dialog.cancel)), Text({380, 344, 460, 370}));
  uikit::SaveScreen(dialog.m_hWnd, "anchored_560x380");
}

TEST(ControlPositionList, RepositionsOneControlOnlyAndSkipsMissingWindows) {
  AnchoredDialog dialog;
  dialog.positions.RepositionAll(&dialog, false, false);
  dialog.ok.MoveWindow(0, 0, 80, 26);
  dialog.list.MoveWindow(0, 0, 10, 10);
  dialog.positions.RepositionControl(&dialog, &dialog.ok, false, false);
  EXPECT_EQ(Text(dialog.Placed(dialog.ok)), Text({310, 264, 390, 290}));
  EXPECT_EQ(Text(dialog.Placed(dialog.list)), Text({0, 0, 10, 10})) << "other entries stay";

  CWnd stray;
  ASSERT_TRUE(stray.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(1, 2, 30, 40), &dialog, 9));
  dialog.positions.RepositionControl(&dialog, &stray, false, false);
  EXPECT_EQ(Text(dialog.Placed(stray)), Text({1, 2, 30, 40})) << "a control without an entry stays";
  dialog.positions.RepositionControl(&dialog, nullptr, false, false);
  dialog.positions.RepositionAll(nullptr, false, false);
  EXPECT_EQ(Text(dialog.Placed(dialog.list)), Text({0, 0, 10, 10}));

  // The list box is now both a control without a window and the relative window of the help line.
  // The help line keeps the place of the first pass; measured from the list box's last bottom of
  // 10 it would have gone to 14.
  dialog.list.DestroyWindow();
  dialog.positions.RepositionAll(&dialog, false, false);
  EXPECT_EQ(Text(dialog.Placed(dialog.ok)), Text({310, 264, 390, 290}));
  EXPECT_EQ(Text(dialog.Placed(dialog.help)), Text({5, 204, 255, 224})) << "a missing relative window is skipped";

  dialog.positions.RemoveAll();
  dialog.ok.MoveWindow(0, 0, 80, 26);
  dialog.positions.RepositionAll(&dialog, false, false);
  EXPECT_EQ(Text(dialog.Placed(dialog.ok)), Text({0, 0, 80, 26}));
}

TEST(ControlPositionList, RedrawInvalidatesThePlacedControl) {
  AnchoredDialog dialog;
  dialog.positions.RepositionAll(&dialog, false, false);
  for (bool redraw : {false, true}) {
    // Both update regions are emptied first, and OK already stands in its final place, so a dirty
    // region afterwards can only come from the redraw argument. GetUpdateRect with FALSE looks
    // without sending an erase.
    dialog.UpdateWindow();
    dialog.ok.UpdateWindow();
    RECT dirty{};
    ASSERT_FALSE(GetUpdateRect(dialog.ok.m_hWnd, &dirty, FALSE));
    dialog.positions.RepositionControl(&dialog, &dialog.ok, redraw, false);
    EXPECT_EQ(GetUpdateRect(dialog.ok.m_hWnd, &dirty, FALSE) != FALSE, redraw) << redraw;
  }
}

}  // namespace
