/*
 * Exercises a list of picture buttons with mouse, wheel and keyboard input and checks what it
 * reports, where it puts its entries, how it paints, scrolls and reorders them, and how its pop-up
 * sub-lists open and close. ListDialog holds the host dialog and the list; entries and most
 * options are set before Create. Clicks reach the host as WM_COMMAND and are read with Reported,
 * while the list's other messages are kept by HostDialog in the order they arrive. Rectangles of
 * entries are valid only after a layout, which CentreOf forces. Since the reports are posted, the
 * tests wait for them or let the queue settle before they compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestResources.h"
#include "InMemoryDialog.h"
#include "controls/ControlAnimation.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"
#include "controls/KCTRLPScrollBar.h"
#include "resources/ControlResources.h"
#include "resources/DialogResources.h"
#include "uikit/UiKit.h"

namespace {

using uikit::Centre;
using uikit::ClickAt;
using uikit::Settle;
using uikit::WaitUntil;

constexpr UINT kListId = 300;
constexpr WORD kOtherButton = 301;
enum : UINT { kAcquire = 501, kReview = 502, kDisabled = 503, kFilters = 504, kSharpen = 505, kMore = 506,
              kEmboss = 507, kExport = 508 };
// Messages from WM_APP upwards are left to applications, so these three can't collide with a
// system message.
constexpr UINT kOwnerMessage = WM_APP + 7;
constexpr UINT kRightClickMessage = WM_APP + 8;
constexpr UINT kReorderMessage = WM_APP + 9;

// A dialog that keeps what the list posts it besides WM_COMMAND.
class HostDialog : public TestDialog {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // These messages end here; the rest, WM_COMMAND among them, goes on to TestDialog, which keeps
    // the notifications.
    if (message == kOwnerMessage || message == kRightClickMessage || message == kReorderMessage) {
      posted.push_back({message, wParam, lParam});
      return 0;
    }
    return TestDialog::WindowProc(message, wParam, lParam);
  }
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Posted> posted;
};

// Ids of the entries in their order.
std::vector<UINT> Ids(const CKCTRLPGraphicButtonListCtrl& list) {
  // Separators are listed as well, under their shared id, which the grouping cases at the end rely
  // on.
  std::vector<UINT> ids;
  for (int i = 0; i < list.GetEntryCount(); ++i) ids.push_back(list.GetEntry(i)->id);
  return ids;
}

struct ListDialog {
  explicit ListDialog(int height = 260) : dialogTemplate("Graphic button list", 260, 200) {
    dialogTemplate.Add(DialogTemplate::kButton, "Other", kOtherButton, 190, 170, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 200));
    listHeight = height;
  }
  void Create() {
    // The width of 220 is behind several numbers further down: items of 220 - 5, a scroll bar
    // ending at 220 and a pop-up 220 + 8 wide. A failed ASSERT leaves just this helper, not the
    // test that called it.
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 230, 10 + listHeight), &dialog, kListId));
    list.UpdateWindow();
  }
  // The standard entries: two plain, one disabled, a separator and a sub-list.
  void AddStandardEntries() {
    list.AddEntryById(kAcquire, IDB_BUTTON_OK, "Acquire", "Read a plate from the scanner");
    list.AddEntryById(kReview, IDB_BUTTON_CANCEL, "Review", "Look at the last images");
    list.AddEntryById(kDisabled, IDB_BUTTON_OK, "Not now", "Disabled", 0, FALSE);
    // The separator counts as an entry: it takes index 3 and moves Filters to index 4, the numbers
    // the tests use.
    list.AddSeparator(3);
    list.AddSubListEntryById(kFilters, IDB_BUTTON_CANCEL, "Filters", "Choose a filter chain");
    // The sub-list object exists as soon as its entry is added, long before it has a window, so it
    // can be filled straight away.
    CKCTRLPGraphicButtonListCtrl* filters = list.FindSubList(kFilters);
    filters->AddEntryById(kSharpen, IDB_BUTTON_OK, "Sharpen", nullptr);
    filters->AddSubListEntryById(kMore, IDB_BUTTON_CANCEL, "More", nullptr);
    filters->FindSubList(kMore)->AddEntryById(kEmboss, IDB_BUTTON_OK, "Emboss", nullptr);
  }
  POINT CentreOf(CKCTRLPGraphicButtonListCtrl& of, int index) {
    // The result does not matter. Without this call itemRect could still hold the places from
    // before the last change.
    of.HitTest(CPoint(0, 0));  // lays the list out
    return Centre(of.GetEntry(index)->itemRect);
  }
  // Gives -1 for an unknown id. ClickEntry passes the result on unchecked, so it needs an id that
  // is in that very list.
  int IndexOf(const CKCTRLPGraphicButtonListCtrl& of, UINT id) {
    for (int i = 0; i < of.GetEntryCount(); ++i) {
      if (of.GetEntry(i)->id == id) return i;
    }
    return -1;
  }
  void ClickEntry(CKCTRLPGraphicButtonListCtrl& of, UINT id) { ClickAt(of, CentreOf(of, IndexOf(of, id))); }
  std::vector<Notification> Reported() {
    // Lets posted messages arrive first; an empty result then means that nothing was reported, not
    // that it is still on its way. Taking the notifications also removes them, so the next call
    // shows just what is new.
    Settle(dialog);
    return dialog.TakeNotifications();
  }

  DialogTemplate dialogTemplate;
  HostDialog dialog;
  // Declared after the dialog and therefore destroyed before it.
  CKCTRLPGraphicButtonListCtrl list;
  int listHeight = 260;
};

TEST(GraphicButtonList, ReportsAClickOnlyWhenPressedAndReleasedOnOneEnabledEntry) {
  ListDialog box;
  box.AddStandardEntries();
  box.Create();
  uikit::SaveScreen(box.dialog, "at_rest");

  box.ClickEntry(box.list, kAcquire);
  ASSERT_TRUE(WaitUntil([&] { return !box.dialog.m_notifications.empty(); }, "the click's WM_COMMAND"));
  EXPECT_EQ(box.Reported(), (std::vector<Notification>{{int(kAcquire), 0}}));

  // Four gestures are made in a row and checked together, so any one of them that reported would
  // fail the test.
  box.ClickEntry(box.list, kDisabled);
  ClickAt(box.list, box.CentreOf(box.list, 3));  // the separator
  uikit::Drag(box.list, box.CentreOf(box.list, 0), box.CentreOf(box.list, 1));
  ClickAt(box.list, CPoint(5, box.listHeight - 3));  // below every entry
  EXPECT_TRUE(box.Reported().empty()) << "disabled entry, separator, press and release apart, no entry";

  box.list.m_displayOnly = 1;
  box.ClickEntry(box.list, kReview);
  EXPECT_TRUE(box.Reported().empty()) << "a display-only list";
  // Switched off again, because the clicks that follow have to be reported.
  box.list.m_displayOnly = 0;

  box.list.EnableEntry(kDisabled, TRUE);
  box.list.EnableEntry(12345, FALSE);  // unknown: nothing
  box.ClickEntry(box.list, kDisabled);
  EXPECT_EQ(box.Reported(), (std::vector<Notification>{{int(kDisabled), 0}}));

  // The owner's message instead: the list object and the id.
  box.list.m_commandMode = 0;
  // With the command mode off, this message goes to the parent in place of WM_COMMAND, as the last
  // check of the test confirms.
  box.list.m_notifyMessage = kOwnerMessage;
  box.ClickEntry(box.list, kReview);
  ASSERT_TRUE(WaitUntil([&] { return !box.dialog.posted.empty(); }, "the owner's message"));
  EXPECT_EQ(box.dialog.posted[0].wParam, reinterpret_cast<WPARAM>(&box.list));
  EXPECT_EQ(box.dialog.posted[0].lParam, LPARAM(kReview));
  EXPECT_TRUE(box.Reported().empty());
}

TEST(GraphicButtonList, RightClicksNameTheEntryUnderThePointer) {
  ListDialog box;
  box.AddStandardEntries();
  box.Create();
  uikit::RightClickAt(box.list, box.CentreOf(box.list, 1));
  Settle(box.dialog);
  EXPECT_TRUE(box.dialog.posted.empty()) << "not sent without a window";
  box.list.m_rightClickWindow = box.dialog.m_hWnd;
  box.list.m_rightClickMessage = kRightClickMessage;
  // Any value would do: the list passes it back unchanged as wParam.
  box.list.m_rightClickWParam = 77;
  uikit::RightClickAt(box.list, box.CentreOf(box.list, 1));
  // Below the last entry the list still sends the message, but with the no-entry value instead of
  // an id.
  uikit::RightClickAt(box.list, CPoint(5, box.listHeight - 3));
  ASSERT_TRUE(WaitUntil([&] { return box.dialog.posted.size() == 2; }, "two right-clicks"));
  EXPECT_EQ(box.dialog.posted[0].wParam, 77u);
  EXPECT_EQ(box.dialog.posted[0].lParam, LPARAM(kReview));
  EXPECT_EQ(box.dialog.posted[1].lParam, LPARAM(kGraphicButtonListNoEntry));
}

TEST(GraphicButtonList, LaysEntriesOutByPlacementMarginsAndOptions) {
  ListDialog box;
  box.list.AddEntryById(kAcquire, IDB_BUTTON_OK, "Acquire", "Help");
  box.list.AddEntryById(kReview, IDB_INFORMATION_BOX, "Review", "Help", 20);
  box.list.AddEntryById(kExport, 9999, "No bitmap", nullptr);  // cannot be loaded
  box.list.AddSeparator(4);
  box.list.AddSubListEntryById(kFilters, IDB_BUTTON_OK, "Filters", nullptr);
  box.Create();
  // Called just for the layout it forces.
  box.CentreOf(box.list, 0);
  // References to the list's own entries, so after each later layout they show the new rectangles.
  const auto& acquire = *box.list.GetEntry(0);
  const auto& review = *box.list.GetEntry(1);
  EXPECT_EQ(acquire.bitmapRect.left, 5) << "the leading margin";
  // The leading margin of 5 plus the indent of 20 given when the entry was added.
  EXPECT_EQ(review.bitmapRect.left, 25) << "plus the indent";
  EXPECT_EQ(acquire.bitmapRect.Width(), 48) << "every bitmap column as wide as the widest";
  // Traced through: 5 for the margin, 48 for the bitmap column and 5 for the gap put the text at
  // 58.
  EXPECT_EQ(acquire.textRect.left, acquire.bitmapRect.right + 5) << "the text after the gap";
  EXPECT_EQ(box.list.GetEntry(2)->bitmap, nullptr);
  // The space of 4 above and below plus two pixel rows for the line, 10 in all.
  EXPECT_EQ(box.list.GetEntry(3)->extent, 2 * 4 + 2) << "a separator's band";
  const auto& filters = *box.list.GetEntry(4);
  EXPECT_EQ(filters.arrowRect.Width(), 14);
  EXPECT_EQ(filters.itemRect.Width(), 220 - 5) << "the client width less the trailing margin";
  EXPECT_EQ(acquire.itemRect.top, 5) << "the top margin";
  EXPECT_EQ(review.itemRect.top, acquire.itemRect.bottom);
  EXPECT_GE(acquire.extent, 48);

  // Bitmaps above texts, and a horizontal list of fixed-width items.
  box.list.m_bitmapsAboveTexts = 1;
  box.list.SetFaceColor(RGB(0xC0, 0xC0, 0xC0));  // any change lays out again
  box.CentreOf(box.list, 0);
  EXPECT_GE(acquire.textRect.top, acquire.bitmapRect.bottom + 5);
  // The option for bitmaps above the texts stays on, so both apply to this layout. Setting a
  // member does not lay out again by itself; the colour setter after it sees to that.
  box.list.m_horizontal = 1;
  box.list.SetShadowColor(RGB(0x80, 0x80, 0x80));
  box.CentreOf(box.list, 0);
  EXPECT_EQ(acquire.itemRect.Width(), 120);
  EXPECT_EQ(review.itemRect.left, acquire.itemRect.right);
  EXPECT_EQ(filters.arrowRect.Height(), 14) << "the arrow band at the bottom";
  // Four items of 120 already need 480 pixels and the client area has 220, so there has to be a
  // scroll bar.
  EXPECT_EQ(uikit::RectInParent(*box.list.GetScrollBar()).bottom, box.listHeight) << "docked to the bottom";
  // SBS_HORZ is zero, so a horizontal bar can be told only by the missing vertical bit.
  EXPECT_FALSE(box.list.GetScrollBar()->GetStyle() & SBS_VERT);
  uikit::SaveScreen(box.dialog, "horizontal");
}

TEST(GraphicButtonList, PaintsTheSubListArrowTheSeparatorAndDisabledLook) {
  ListDialog box;
  box.AddStandardEntries();
  box.Create();
  uikit::Picture picture = uikit::CaptureClient(box.list);
  const auto& filters = *box.list.GetEntry(4);
  // arrowRect is measured from the corner of its item, so the item's position is added to get
  // client coordinates.
  EXPECT_TRUE(uikit::PixelNear(picture, Centre(CRect(filters.arrowRect.left + filters.itemRect.left,
                                                     filters.arrowRect.top + filters.itemRect.top,
                                                     filters.arrowRect.right + filters.itemRect.left,
                                                     filters.arrowRect.bottom + filters.itemRect.top)),
                               RGB(0, 0, 0x80)));
  const auto& separator = *box.list.GetEntry(3);
  // The separator was added with 3, so its band is 2 * 3 + 2 = 8 high and the middle lies 4 below
  // its top. The dark row is there and the light row directly beneath it.
  const int middle = separator.itemRect.top + separator.itemRect.Height() / 2;
  EXPECT_TRUE(uikit::PixelNear(picture, CPoint(50, middle), RGB(0x80, 0x80, 0x80)));
  EXPECT_TRUE(uikit::PixelNear(picture, CPoint(50, middle + 1), RGB(0xC0, 0xC0, 0xC0)));
  EXPECT_TRUE(uikit::PixelNear(picture, CPoint(200, box.listHeight - 3), RGB(255, 255, 255))) << "the background";

  const POINT first = box.CentreOf(box.list, 0);
  uikit::MoveTo(box.list, first);
  uikit::MoveTo(box.list, CPoint(first.x + 4, first.y));  // entering the list cleared the hover
  picture = uikit::CaptureClient(box.list);
  EXPECT_TRUE(uikit::PixelNear(picture, box.list.GetEntry(0)->itemRect.TopLeft(), GetSysColor(COLOR_BTNHIGHLIGHT)))
      << "the raised frame of the entry under the pointer";
  uikit::SaveScreen(box.dialog, "hover");
  box.list.EnableWindow(FALSE);
  picture = uikit::CaptureClient(box.list);
  // The same point was white before; a disabled list paints its background in the dialog face
  // colour.
  EXPECT_TRUE(uikit::PixelNear(picture, CPoint(200, box.listHeight - 3), GetSysColor(COLOR_3DFACE)));
  uikit::SaveScreen(box.dialog, "disabled");
}

TEST(GraphicButtonList, APopUpChainReportsTheChoiceAtItsRootAndClosesWithoutOne) {
  ListDialog box;
  box.AddStandardEntries();
  box.Create();
  // The sub-lists outlive their windows, so these references hold for the whole test. A null
  // m_hWnd means that the pop-up is closed.
  CKCTRLPGraphicButtonListCtrl& filters = *box.list.FindSubList(kFilters);
  CKCTRLPGraphicButtonListCtrl& more = *filters.FindSubList(kMore);
  EXPECT_EQ(filters.m_listId, kFilters);
  EXPECT_EQ(box.list.FindSubList(kAcquire), nullptr);

  // Each part of the test ends with the chain closed, so the next one has to open it afresh.
  auto openFilters = [&] {
    box.ClickEntry(box.list, kFilters);
    return WaitUntil([&] { return filters.IsWindowVisible() != FALSE; }, "the filters pop-up");
  };
  ASSERT_TRUE(openFilters());
  EXPECT_TRUE(filters.IsPopup());
  EXPECT_TRUE(filters.GetExStyle() & WS_EX_TOPMOST);
  // The capture is what lets the pop-up notice a click outside its own window, which is used
  // further down.
  EXPECT_EQ(CWnd::GetCapture(), filters.m_hWnd);
  const RECT popup = uikit::ScreenRect(filters);
  // A copy, because ClientToScreen changes it and the list's own rectangle must stay in client
  // coordinates.
  CRect filtersEntry = box.list.GetEntry(4)->itemRect;
  box.list.ClientToScreen(&filtersEntry);
  // The pop-up is larger by 4 on each side, so its left edge reaches 4 pixels back over the entry,
  // and its width is 220 + 4 + 4 = 228.
  EXPECT_EQ(popup.left, filtersEntry.right - 4) << "beside the entry, grown by 4";
  EXPECT_EQ(popup.right - popup.left, 220 + 8) << "as wide as the list";
  uikit::SaveScreen(filters, "open");

  // Choosing in the second pop-up closes both; the root list reports.
  box.ClickEntry(filters, kMore);
  ASSERT_TRUE(WaitUntil([&] { return more.IsWindowVisible() != FALSE; }, "the second pop-up"));
  uikit::SaveScreen(more, "second_open");
  box.ClickEntry(more, kEmboss);
  ASSERT_TRUE(WaitUntil([&] { return !more.m_hWnd && !filters.m_hWnd; }, "the chain closed"));
  ASSERT_TRUE(WaitUntil([&] { return !box.dialog.m_notifications.empty(); }, "the chosen id"));
  // The id was chosen two levels down, yet it arrives as one ordinary WM_COMMAND of the root list.
  EXPECT_EQ(box.Reported(), (std::vector<Notification>{{int(kEmboss), 0}}));

  // A click outside closes the pop-up and reports nothing.
  ASSERT_TRUE(openFilters());
  // The point is 40 pixels left of the pop-up; the click still goes to it because it holds the
  // capture.
  ClickAt(filters, CPoint(-40, 5));
  ASSERT_TRUE(WaitUntil([&] { return !filters.m_hWnd; }, "the pop-up closed by a click outside"));
  EXPECT_TRUE(box.Reported().empty());

  // Escape closes one level at a time.
  ASSERT_TRUE(openFilters());
  box.ClickEntry(filters, kMore);
  ASSERT_TRUE(WaitUntil([&] { return more.IsWindowVisible() != FALSE; }, "the second pop-up"));
  uikit::PressKey(more, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !more.m_hWnd; }, "the second pop-up closed by Escape"));
  // Gives a closing of the first pop-up that is still queued time to happen, so that the next
  // check means something.
  Settle(box.dialog);
  EXPECT_TRUE(filters.IsWindowVisible()) << "the first stays open";
  // The second pop-up had taken the capture; without it back, the first could no longer see clicks
  // outside.
  EXPECT_TRUE(WaitUntil([&] { return CWnd::GetCapture() == filters.m_hWnd; }, "the mouse back"));
  uikit::PressKey(filters, VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !filters.m_hWnd; }, "the first pop-up closed by Escape"));
  EXPECT_TRUE(box.Reported().empty());

  // The focus going elsewhere closes the whole chain.
  ASSERT_TRUE(openFilters());
  box.ClickEntry(filters, kMore);
  ASSERT_TRUE(WaitUntil([&] { return more.IsWindowVisible() != FALSE; }, "the second pop-up"));
  ::SetFocus(box.dialog.GetDlgItem(kOtherButton));
  ASSERT_TRUE(WaitUntil([&] { return !more.m_hWnd && !filters.m_hWnd; }, "the chain closed by the focus leaving"));
  EXPECT_TRUE(box.Reported().empty());
}

TEST(GraphicButtonList, ScrollsByWheelAndScrollBarWithinTheEntries) {
  // Eight entries of at least 48 pixels need 384 or more, so a list 150 high has to scroll.
  ListDialog box(150);
  for (UINT i = 0; i < 8; ++i) box.list.AddEntryById(600 + i, IDB_BUTTON_OK, "Entry", nullptr);
  box.Create();
  CScrollBar* bar = box.list.GetScrollBar();
  ASSERT_NE(bar, nullptr) << "the entries do not all fit";
  EXPECT_EQ(uikit::RectInParent(*bar).right, 220) << "docked to the right edge";
  // The largest index that can stand at the top while the last entry is fully visible. If the last
  // fully visible entry is now index 1, two fit, and the result is 8 - 1 - 1 = 6.
  const int last = 8 - box.list.GetLastFullyVisible() - 1;

  // Ten notches are more than the eight entries need, so the loop also shows that scrolling stops
  // at the end.
  for (int i = 0; i < 10; ++i) uikit::Wheel(box.list, CPoint(50, 50), -1);
  EXPECT_EQ(box.list.GetLastFullyVisible(), 7) << "stops once the last entry is fully visible";
  EXPECT_EQ(box.list.GetFirstVisible(), last);
  EXPECT_EQ(bar->GetScrollPos(), last);
  uikit::SaveScreen(box.dialog, "scrolled");
  for (int i = 0; i < 10; ++i) uikit::Wheel(box.list, CPoint(50, 50), 1);
  EXPECT_EQ(box.list.GetFirstVisible(), 0) << "stops at the first entry";

  // The order matters, since each step starts where the one before left off: 0 to 1, 2, back to 1,
  // to the end, where a further line down does nothing, then to 0, where page up does nothing.
  const std::pair<UINT, int> steps[] = {{SB_LINEDOWN, 1}, {SB_PAGEDOWN, 2}, {SB_LINEUP, 1}, {SB_BOTTOM, last},
                                        {SB_LINEDOWN, last}, {SB_TOP, 0}, {SB_PAGEUP, 0}};
  for (auto [code, expected] : steps) {
    // The bar's handle in lParam makes the message look as if the scroll bar control itself had
    // sent it.
    box.list.SendMessage(WM_VSCROLL, code, reinterpret_cast<LPARAM>(bar->m_hWnd));
    EXPECT_EQ(box.list.GetFirstVisible(), expected) << "code " << code;
    EXPECT_EQ(bar->GetScrollPos(), expected);
  }
  // While the thumb is dragged the high word carries the position, here the index of the entry to
  // put first.
  box.list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), reinterpret_cast<LPARAM>(bar->m_hWnd));
  EXPECT_EQ(box.list.GetFirstVisible(), 2);

  box.list.m_neverShowScrollBar = 1;
  // The option alone does not change the window; the setter asks for a new layout and CentreOf
  // carries it out, which removes the bar.
  box.list.SetFaceColor(RGB(0xC0, 0xC0, 0xC0));
  box.CentreOf(box.list, 0);
  EXPECT_EQ(box.list.GetScrollBar(), nullptr);
}

TEST(GraphicButtonList, TheExpandingScrollBarOptionScrollsTheSameWay) {
  ListDialog box(150);
  for (UINT i = 0; i < 8; ++i) box.list.AddEntryById(600 + i, IDB_BUTTON_OK, "Entry", nullptr);
  // Chosen before Create, which makes the bar.
  box.list.m_plainScrollBar = 0;
  box.Create();
  // The cast gives null for an ordinary scroll bar as well as for none, so the check after it
  // covers both.
  auto* bar = dynamic_cast<CKCTRLPScrollBar*>(box.list.GetScrollBar());
  ASSERT_NE(bar, nullptr) << "the entries do not all fit, and the option asks for the expanding bar";
  EXPECT_TRUE(bar->GetStyle() & SBS_VERT);
  EXPECT_EQ(bar->m_anchor, CKCTRLPScrollBar::kTopRight);
  EXPECT_FALSE(bar->IsExpanded());
  EXPECT_EQ(uikit::RectInParent(*bar).right, 220) << "along the right edge";
  uikit::SaveScreen(box.dialog, "expanding_bar");

  box.list.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->m_hWnd));
  EXPECT_EQ(box.list.GetFirstVisible(), 1);
  // The bar does not move itself here: the list scrolls and then sets the bar's position, as it
  // does for the wheel below.
  EXPECT_EQ(bar->GetScrollPos(), 1);
  uikit::Wheel(box.list, CPoint(50, 50), 1);
  EXPECT_EQ(box.list.GetFirstVisible(), 0);
  EXPECT_EQ(bar->GetScrollPos(), 0);
}

TEST(GraphicButtonList, DraggingBeyondAnEdgeScrollsOneEntryEachTick) {
  // Has to come before the scope on the next line, which shortens the interval.
  EXPECT_EQ(EdgeScrollInterval(), 200u) << "the interval users get";
  ControlAnimationIntervalScope quick(10);
  ListDialog box(150);
  for (UINT i = 0; i < 8; ++i) box.list.AddEntryById(600 + i, IDB_BUTTON_OK, "Entry", nullptr);
  box.list.m_reorderByDragging = 1;
  box.Create();
  const POINT start = box.CentreOf(box.list, 1);
  // Posted rather than sent, so the messages are handled in order while WaitUntil runs. MAKELPARAM
  // keeps the low 16 bits, so a y of -10 arrives correctly only if it is read as signed.
  auto post = [&](UINT message, WPARAM keys, POINT at) { box.list.PostMessage(message, keys, MAKELPARAM(at.x, at.y)); };
  post(WM_MOUSEMOVE, 0, start);
  // The press falls on the entry with index 1, id 601; that is the one being dragged for the rest
  // of the test.
  post(WM_LBUTTONDOWN, MK_LBUTTON, start);
  post(WM_MOUSEMOVE, MK_LBUTTON, box.CentreOf(box.list, 2));  // the drag begins
  // The mouse is held beyond an edge as a hand holds it: it moves now and
  // then. Wine sends the window that holds the capture a move of the real,
  // unpressed mouse whenever any window of the shared desktop changes under
  // it, which stops the scrolling as a release would; a held mouse that has
  // stopped scrolling for a while moves again.
  auto holdBeyond = [&](POINT at, const std::function<bool()>& arrived) {
    // The first move is posted as soon as holdBeyond is called; the function it returns is the
    // condition that WaitUntil asks again and again.
    post(WM_MOUSEMOVE, MK_LBUTTON, at);
    UINT lastFirst = box.list.GetFirstVisible();
    DWORD lastChange = GetTickCount();
    // The parameters and the two counters are copied, because they are gone once holdBeyond has
    // returned, and mutable lets the copies change from one call to the next.
    return [&, at, arrived, lastFirst, lastChange]() mutable {
      if (arrived()) return true;
      if (box.list.GetFirstVisible() != lastFirst) {
        lastFirst = box.list.GetFirstVisible();
        // Scrolling is alive as long as the first entry keeps changing. At an interval of 10 ms,
        // 150 ms without a change is about fifteen missed ticks, enough to take it as stopped.
        lastChange = GetTickCount();
      } else if (GetTickCount() - lastChange > 150) {
        post(WM_MOUSEMOVE, MK_LBUTTON, at);
        lastChange = GetTickCount();
      }
      return false;
    };
  };
  EXPECT_TRUE(WaitUntil(holdBeyond(CPoint(start.x, box.listHeight + 20),
                                   [&] { return box.list.GetLastFullyVisible() == 7; }),
                        "scrolled to the last entry"));
  uikit::SaveScreen(box.dialog, "edge_scrolled");
  EXPECT_TRUE(WaitUntil(holdBeyond(CPoint(start.x, -10), [&] { return box.list.GetFirstVisible() == 0; }),
                        "scrolled back to the first entry"));
  // Released above the list, so the dragged entry goes to index 0 and not to where it was picked
  // up.
  post(WM_LBUTTONUP, 0, CPoint(start.x, -10));
  Settle(box.dialog);
  EXPECT_EQ(box.list.GetEntry(0)->id, 601u) << "a drop beyond the leading edge goes first";
}

TEST(GraphicButtonList, DragsEntriesToNewPlacesAndTellsTheOwner) {
  ListDialog box;
  box.list.AddEntryById(kAcquire, IDB_BUTTON_OK, "Acquire", nullptr);
  box.list.AddEntryById(kReview, IDB_BUTTON_CANCEL, "Review", nullptr);
  box.list.AddEntryById(kExport, IDB_BUTTON_OK, "Export", nullptr);
  box.list.m_reorderByDragging = 1;
  box.list.m_reorderWindow = box.dialog.m_hWnd;
  box.list.m_reorderMessage = kReorderMessage;
  // Passed to the owner as wParam, so that one window can serve several lists.
  box.list.m_listId = 42;
  box.Create();
  CRect target = box.list.GetEntry(2)->itemRect;
  // Three pixels above the bottom edge of the last entry counts as behind it, so the dragged entry
  // lands at the end.
  uikit::Drag(box.list, box.CentreOf(box.list, 0), CPoint(target.left + 20, target.bottom - 3));
  EXPECT_EQ(Ids(box.list), (std::vector<UINT>{kReview, kExport, kAcquire}));
  ASSERT_TRUE(WaitUntil([&] { return !box.dialog.posted.empty(); }, "the reorder notification"));
  EXPECT_EQ(box.dialog.posted[0].wParam, 42u);
  EXPECT_EQ(box.dialog.posted[0].lParam, reinterpret_cast<LPARAM>(&box.list));
  EXPECT_TRUE(box.Reported().empty()) << "a drag is no click";
}

TEST(GraphicButtonList, MovesEntriesAndGroupsThemOnDrop) {
  constexpr UINT S = kGraphicButtonListSeparatorId;
  struct Case {
    // Grouping adds a separator only when an entry is dropped on its own place, and puts it in
    // front of that entry: 1 to 2 in {1, 2, 3} gives {1, S, 2, 3}. An entry that really moves, as
    // in {1, S, 2, S, 3} from 2 to 0, gets none.
    bool group;
    std::vector<UINT> before;
    // The target is the index to insert before, counted while the entry is still in the list.
    // Moving 0 to 2 puts 1 in front of 3 and gives {2, 1, 3}; for the same reason, 1 to 1 and 1 to
    // 2 both change nothing. A target of -1 or one past the end means the end.
    int from, to;
    // Leading and doubled separators are cleared away after the drop. In {1, S, S, 2}, moving 1 to
    // the end leaves both separators in front, so just {2, 1} remains.
    std::vector<UINT> after;
  } cases[] = {
      {false, {1, 2, 3}, 0, 2, {2, 1, 3}},
      {false, {1, 2, 3}, 2, 0, {3, 1, 2}},
      {false, {1, 2, 3}, 0, -1, {2, 3, 1}},
      {false, {1, 2, 3}, 0, 99, {2, 3, 1}},
      {false, {1, 2, 3}, 1, 1, {1, 2, 3}},
      {false, {1, 2, 3}, 1, 2, {1, 2, 3}},  // next to itself
      {false, {1, 2, 3}, 5, 0, {1, 2, 3}},  // outside the list
      {true, {1, 2, 3}, 1, 2, {1, S, 2, 3}},
      {true, {1, 2, 3}, 2, -1, {1, 2, S, 3}},
      {true, {1, 2, 3}, 0, 1, {1, 2, 3}},  // a leading separator goes again
      {true, {1, S, 2, S, 3}, 2, 0, {2, 1, S, 3}},  // the emptied group's separator goes
      {true, {1, S, S, 2}, 0, -1, {2, 1}},
  };
  for (const Case& c : cases) {
    // The list never gets a window here: adding and moving entries works on the list object alone.
    CKCTRLPGraphicButtonListCtrl list;
    list.m_groupOnDrop = c.group;
    for (UINT id : c.before) {
      if (id == S) list.AddSeparator(5);
      else list.AddEntry(id, nullptr, "Entry", nullptr);
    }
    list.MoveEntry(c.from, c.to);
    EXPECT_EQ(Ids(list), c.after) << "group " << c.group << " from " << c.from << " to " << c.to;
  }
}

}  // namespace
