// The thumbnail control as a user meets it: the grid and the strip,
// scrolling, selection by mouse and keys, hover, drag and drop, and what it
// posts its owner.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>

#include "ThumbnailFixtures.h"
#include "uikit/UiKit.h"  // shows windows: runs alone

namespace {

using thumbs::ControlInWindow;
using thumbs::MakeTestImages;
using thumbs::Posted;
using uikit::WaitUntil;

// A COLORREF holds blue, green and red from high to low, so this is yellow, and the 0x0000FF used
// below is red.
constexpr COLORREF kFrameColour = 0x00FFFF;

// A control that is ready for testing: filled with count images, thumbnails loaded, and with no
// notification left over from the filling.
struct Filled : ControlInWindow {
  Filled(BOOL vertical, UINT columns, UINT rows, int count, int width = 520, int height = 400)
      : ControlInWindow(vertical, columns, rows, width, height), images(MakeTestImages(count, 320, 240)) {
    for (int i = 0; i < count; ++i) {
      const CString caption = FormatString("Image %d", i + 1);
      // Item i gets the value 100 + i, so tests can tell an item's value from its index: value 103
      // belongs to item 3.
      control->AppendFromImage(images[size_t(i)].get(), caption, uint64_t(100 + i));
    }
    // This is EXPECT and not ASSERT because a fatal assertion returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*control); }, "the thumbnails"));
    // Empties the host's list, so that a test compares only the notifications it causes itself.
    host.Take();
  }
  SCROLLINFO ScrollInfo() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // Also non-fatal, since the function returns a value. Without a scroll bar the test fails here
    // and gets a zeroed structure instead of a crash.
    EXPECT_NE(control->GetScrollBar(), nullptr);
    if (control->GetScrollBar()) control->GetScrollBar()->GetScrollInfo(&info);
    return info;
  }
  void Scroll(UINT message, UINT code) {
    // Imitates what a scroll bar control sends its parent: the code in WPARAM and the bar's own
    // handle in LPARAM. The position in the high word stays 0, so this suits line, page and end
    // codes but not thumb tracking.
    control->SendMessage(message, code, LPARAM(control->GetScrollBar()->m_hWnd));
  }
  // Keeps the source images beyond the constructor. As a member of the derived struct it is
  // destroyed before the control and the host in the base, by which time the constructor has
  // already waited for the thumbnails.
  std::vector<std::unique_ptr<CKIPImage>> images;
};

// Builds the expected list in the order of posting, so that one comparison checks the codes, the
// values, their order and that nothing else was posted.
std::vector<Posted> Codes(std::initializer_list<std::pair<WPARAM, LPARAM>> list) {
  std::vector<Posted> out;
  for (auto& [code, value] : list) out.push_back({code, value});
  return out;
}

TEST(ThumbnailControl, AVerticalGridScrollsByRowsWithItsScrollBar) {
  Filled grid(TRUE, 4, 3, 50);
  ASSERT_NE(grid.control->GetScrollBar(), nullptr);
  EXPECT_TRUE(grid.control->GetScrollBar()->GetStyle() & SBS_VERT);
  SCROLLINFO info = grid.ScrollInfo();
  EXPECT_EQ(info.nMin, 0);
  // 50 items in 4 columns need 13 rows, the last one half full. The range ends at the last
  // possible first row, 13 - 3 = 10, not at the last row.
  EXPECT_EQ(info.nMax, 10) << "13 rows of items, 3 visible";
  // There is one button for each visible cell, 4 x 3, and not one for each item. Scrolling gives
  // the same buttons other entries.
  EXPECT_EQ(grid.control->GetButtonCount(), 12);
  // Items fill rows: the second button shows the second item.
  EXPECT_EQ(grid.control->GetButton(1)->GetEntryIndex(), 1);
  EXPECT_EQ(uikit::RectInParent(grid.control->GetButton(1)->m_hWnd).top,
            uikit::RectInParent(grid.control->GetButton(0)->m_hWnd).top);

  // A page is the number of visible rows, 3, so the first button then shows item 3 x 4 = 12.
  grid.Scroll(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 3u);
  EXPECT_EQ(grid.ScrollInfo().nPos, 3);
  EXPECT_EQ(grid.control->GetButton(0)->GetEntryIndex(), 12);
  grid.Scroll(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 2u);
  grid.Scroll(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 10u);
  grid.Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 10u) << "clamped at the end";
  EXPECT_EQ(grid.control->GetButton(0)->GetEntryIndex(), 40);
  // With row 10 on top the first button shows item 40, so the eleventh would show item 50. The
  // last index is 49, and a cell without an item reports -1.
  EXPECT_EQ(grid.control->GetButton(10)->GetEntryIndex(), -1) << "past the last item";
  // The control is at its end, so a line down would prove nothing. A line up would move it to row
  // 9 if the message were not ignored.
  grid.Scroll(WM_HSCROLL, SB_LINEUP);
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 10u) << "the other direction does nothing";
}

TEST(ThumbnailControl, WithTheDirectionSwitchOffItemsFillColumnsAndScrollSideways) {
  Filled strip(FALSE, 3, 2, 13);
  ASSERT_NE(strip.control->GetScrollBar(), nullptr);
  EXPECT_FALSE(strip.control->GetScrollBar()->GetStyle() & SBS_VERT);
  // 13 items at 2 per column make 7 columns, and 7 - 3 visible ones leaves 4 as the last first
  // column.
  EXPECT_EQ(strip.ScrollInfo().nMax, 4) << "7 columns of items, 3 visible";
  // Items fill columns: the second button is below the first.
  EXPECT_EQ(uikit::RectInParent(strip.control->GetButton(1)->m_hWnd).left,
            uikit::RectInParent(strip.control->GetButton(0)->m_hWnd).left);
  EXPECT_EQ(strip.control->GetButton(2)->GetEntryIndex(), 2);
  // A page is 3 columns here, and 3 columns of 2 items put item 6 in the first cell.
  strip.Scroll(WM_HSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(strip.control->GetFirstVisibleColumn(), 3u);
  EXPECT_EQ(strip.control->GetButton(0)->GetEntryIndex(), 6);
  strip.Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(strip.control->GetFirstVisibleColumn(), 3u);

  // The strip stood at column 3, but the switch starts again at row 0. The new range is 5 rows
  // less 2 visible, which is 3.
  strip.control->SetVertical(TRUE);  // 3 x 2 filled by rows: 5 rows, 2 visible
  EXPECT_TRUE(strip.control->GetScrollBar()->GetStyle() & SBS_VERT);
  EXPECT_EQ(strip.ScrollInfo().nMax, 3);
  EXPECT_EQ(strip.control->GetFirstVisibleRow(), 0u);
}

TEST(ThumbnailControl, AScrollBarComesAndGoesWithTheItems) {
  // Four items fill the 2 x 2 cells exactly, so there is nothing to scroll. A fifth needs a third
  // row, and the range becomes 3 - 2 = 1.
  Filled grid(TRUE, 2, 2, 4);
  EXPECT_EQ(grid.control->GetScrollBar(), nullptr);
  grid.control->AppendCaptionOnly("fifth", 5);
  ASSERT_NE(grid.control->GetScrollBar(), nullptr);
  EXPECT_EQ(grid.ScrollInfo().nMax, 1);
  grid.control->RemoveEntryAt(4);
  EXPECT_EQ(grid.control->GetScrollBar(), nullptr);
}

TEST(ThumbnailControl, TheScrollBarsTipCountsTheVisibleItems) {
  Filled grid(TRUE, 4, 3, 50);
  const CRect bar = uikit::RectInParent(grid.control->GetScrollBar()->m_hWnd);
  CString text;
  // The point is in the control's client coordinates, which is why the bar's rectangle is taken
  // relative to its parent.
  ASSERT_TRUE(grid.control->GetToolTipText(bar.CenterPoint(), &text));
  EXPECT_EQ(text, "Items 1 through 12 of 50");
  grid.Scroll(WM_VSCROLL, SB_BOTTOM);
  ASSERT_TRUE(grid.control->GetToolTipText(bar.CenterPoint(), &text));
  // The top row is 10, so the first visible item is index 40, counted from 1 in the text. The last
  // two cells are empty, and the range stops at 50 instead of 52.
  EXPECT_EQ(text, "Items 41 through 50 of 50");

  Filled single(TRUE, 1, 1, 9, 200, 200);
  // Index 4 is the fifth item. With a single cell the tip names one item instead of a range.
  single.control->EnsureVisible(4);
  const CRect singleBar = uikit::RectInParent(single.control->GetScrollBar()->m_hWnd);
  ASSERT_TRUE(single.control->GetToolTipText(singleBar.CenterPoint(), &text));
  EXPECT_EQ(text, "Item 5 of 9");
}

// A handler in the owner's role. Returning FALSE means that the item has no tip, and item 1 stands
// for that case.
BOOL TipOfItem(CKIPThumbnailCtrl*, int index, uint64_t value, CString* text) {
  if (index == 1) return FALSE;
  *text = FormatString("Tip %d value %u", index, unsigned(value));
  return TRUE;
}

TEST(ThumbnailControl, AnItemsTipComesFromTheOwnersHandler) {
  Filled grid(TRUE, 2, 2, 3);
  grid.control->SetToolTipTextHandler(TipOfItem);
  CString text;
  ASSERT_TRUE(grid.control->GetToolTipText(CRect(uikit::RectInParent(grid.Button(2))).CenterPoint(), &text));
  EXPECT_EQ(text, "Tip 2 value 102");
  EXPECT_FALSE(grid.control->GetToolTipText(CRect(uikit::RectInParent(grid.Button(1))).CenterPoint(), &text));
  // The handler would return TRUE for any index but 1, so the FALSE expected here has to come from
  // the control, which gives no tip for a cell without an item.
  EXPECT_FALSE(grid.control->GetToolTipText(CRect(uikit::RectInParent(grid.control->GetButton(3)->m_hWnd)).CenterPoint(),
                                            &text))
      << "an empty cell";
}

TEST(ThumbnailControl, ClicksSelectOneItemAndTellTheOwner) {
  Filled grid(TRUE, 4, 3, 8);
  uikit::ClickAt(grid.Button(2), grid.CentreOf(2));
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 2);
  uikit::ClickAt(grid.Button(5), grid.CentreOf(5));
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 5);
  EXPECT_EQ(grid.control->CountSelected(), 1);
  uikit::ClickAt(grid.Button(5), grid.CentreOf(5));
  EXPECT_EQ(grid.control->CountSelected(), 0) << "a click on the selected item clears it";
  // Choosing item 5 also deselects item 2, yet only the clicked item is reported. The second 5 is
  // the click that clears it.
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailSelectionChanged, 2}, {kThumbnailSelectionChanged, 5},
                                     {kThumbnailSelectionChanged, 5}}));

  uikit::DoubleClickAt(grid.Button(3), grid.CentreOf(3));
  EXPECT_TRUE(grid.control->IsItemSelected(3));
  // Only the last notification is compared, because the clicks within a double click may report
  // selection changes before the activation.
  EXPECT_EQ(grid.host.Take().back(), (Posted{kThumbnailActivated, 3}));

  // With this switch a click on a selected item activates it instead of clearing it, and no
  // selection change is posted.
  grid.control->SetClickActivatesSelected(TRUE);
  uikit::ClickAt(grid.Button(3), grid.CentreOf(3));
  EXPECT_TRUE(grid.control->IsItemSelected(3));
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailActivated, 3}}));

  uikit::RightClickAt(grid.Button(6), POINT{10, 12});
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailRightClicked, 6}}));
  const POINT origin = CRect(uikit::RectInParent(grid.Button(6))).TopLeft();
  // The click was given relative to the button, but the control reports it in its own coordinates:
  // the cell's corner plus 10, 12.
  EXPECT_EQ(grid.control->GetLastClickPoint(), CPoint(origin.x + 10, origin.y + 12));
}

TEST(ThumbnailControl, APressReleasedOutsideTheCellDoesNothing) {
  Filled grid(TRUE, 4, 3, 8);
  // The release point is relative to the button, so -30, -30 lies above and to the left of the
  // cell. A press alone must neither select nor notify.
  uikit::Drag(grid.Button(1), grid.CentreOf(1), POINT{-30, -30});
  EXPECT_EQ(grid.control->CountSelected(), 0);
  EXPECT_TRUE(grid.host.Take().empty());
}

TEST(ThumbnailControl, ShiftClicksSelectARangeWithMultipleSelection) {
  Filled grid(TRUE, 4, 3, 10);
  grid.control->SetMultiSelect(TRUE);
  uikit::ClickAt(grid.Button(3), grid.CentreOf(3));
  uikit::ClickAt(grid.Button(7), grid.CentreOf(7), uikit::MouseButton::Left, uikit::kShift);
  EXPECT_EQ(grid.control->CountSelected(), 5);
  for (int i = 3; i <= 7; ++i) EXPECT_TRUE(grid.control->IsItemSelected(i)) << i;
  // The first click posts 3. The shift click then posts every item of the range 3 to 7, including
  // item 3, which was already selected, so 3 appears twice and there are six notifications in all.
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailSelectionChanged, 3}, {kThumbnailSelectionChanged, 3},
                                     {kThumbnailSelectionChanged, 4}, {kThumbnailSelectionChanged, 5},
                                     {kThumbnailSelectionChanged, 6}, {kThumbnailSelectionChanged, 7}}));
  grid.control->SelectAll();
  EXPECT_EQ(grid.control->CountSelected(), 10);
  // The search starts after the given index, so 8 yields 9.
  EXPECT_EQ(grid.control->GetNextSelectedIndex(8), 9);
  grid.control->ClearSelection();
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), -1);
}

TEST(ThumbnailControl, ArrowKeysMoveTheSelectionAndScrollItIntoView) {
  Filled grid(TRUE, 2, 2, 7);
  grid.control->SelectItem(2, TRUE);
  EXPECT_TRUE(grid.host.Take().empty()) << "selecting by program posts nothing";
  uikit::PressKey(grid.Button(2), VK_RIGHT);
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 3);
  // Down goes to the next item, as Right does, and not to the cell below: from 3 it reaches 4,
  // although 5 lies beneath it in two columns.
  uikit::PressKey(grid.Button(3), VK_DOWN);
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 4);
  // Rows 1 and 2 would also show item 4, but its own row is brought to the top.
  EXPECT_EQ(grid.control->GetFirstVisibleRow(), 2u) << "item 4 is on the third row";
  // The fixture's Button takes an item's index, not a cell's: the grid has only four cells, and
  // item 4 now sits in the first of them.
  uikit::PressKey(grid.Button(4), VK_LEFT);
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 3);
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailSelectionChanged, 3}, {kThumbnailSelectionChanged, 4},
                                     {kThumbnailSelectionChanged, 3}}));
  grid.control->SelectItem(0, TRUE);
  // The call succeeds at either end although the selection has nowhere to go, so its result does
  // not tell whether the selection moved.
  EXPECT_TRUE(grid.control->SelectPreviousItem());
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 0) << "stays at the first";
  grid.control->SelectItem(6, TRUE);
  EXPECT_TRUE(grid.control->SelectNextItem());
  EXPECT_EQ(grid.control->GetFirstSelectedIndex(), 6) << "stays at the last";
}

TEST(ThumbnailControl, MovingOverAFilledCellPostsHoverEachTime) {
  Filled grid(TRUE, 2, 2, 3);
  uikit::MoveTo(grid.Button(1), POINT{20, 20});
  // The point differs by two pixels but stays in the same cell. Hover is posted for each move, not
  // just on entering, so an owner must expect repeats.
  uikit::MoveTo(grid.Button(1), POINT{22, 20});
  uikit::MoveTo(grid.control->GetButton(3)->m_hWnd, POINT{20, 20});  // empty cell
  EXPECT_EQ(grid.host.Take(true), Codes({{kThumbnailHovered, 1}, {kThumbnailHovered, 1}}));
}

// Builds the memory block that WM_DROPFILES carries: a DROPFILES header, then the names, each
// ended by a null, then one more null that ends the list.
HGLOBAL MakeFileList(const std::vector<std::string>& files) {
  // The extra byte is the null that closes the list. For the two names used below, 17 characters
  // each, that makes 20 + 1 + 18 + 18 = 57 bytes.
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const auto& file : files) bytes += file.size() + 1;
  // GMEM_ZEROINIT does two jobs: it supplies the closing null, and it leaves fWide at 0, which
  // marks the names as single-byte text.
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(handle));
  // The offset from the start of the block to the first name.
  drop->pFiles = sizeof(DROPFILES);
  char* at = reinterpret_cast<char*>(drop + 1);
  for (const auto& file : files) {
    // The size includes the name's own null, which separates it from the next name.
    std::memcpy(at, file.c_str(), file.size() + 1);
    at += file.size() + 1;
  }
  GlobalUnlock(handle);
  // The block is unlocked but not freed. By the convention of WM_DROPFILES its receiver releases
  // it with DragFinish.
  return handle;
}

TEST(ThumbnailControl, DroppedFilesGoToTheOwnerWithTheDropHandle) {
  Filled grid(TRUE, 2, 2, 1);
  grid.control->SetAcceptFiles(TRUE);
  // The style is checked separately, because the message below is posted directly to the window
  // and so does not show that the shell would deliver one.
  EXPECT_TRUE(grid.control->GetExStyle() & WS_EX_ACCEPTFILES);
  grid.control->PostMessage(WM_DROPFILES, WPARAM(MakeFileList({"C:\\plates\\one.bmp", "C:\\plates\\two.bmp"})));
  uikit::Settle(grid.control->m_hWnd);
  const auto posted = grid.host.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(kThumbnailFilesDropped));
  // The host reads the files through the handle it is passed, so the block must still exist when
  // the notification arrives.
  EXPECT_EQ(grid.host.droppedFiles, 2u);
  EXPECT_EQ(grid.host.firstDroppedFile, "C:\\plates\\one.bmp");
}

TEST(ThumbnailControl, AnItemDraggedOntoARegisteredWindowIsReported) {
  Filled grid(TRUE, 2, 2, 3);
  thumbs::HostWindow target(700, 60, 200, 200, "Drop here");
  grid.control->SetDragEnabled(TRUE);
  grid.control->AddDropWindow(target.m_hWnd);
  const HWND button = grid.Button(1);
  // Drag expects points relative to the button, so the target's centre is converted from screen
  // coordinates. The result lies far outside the button.
  POINT into = uikit::Centre(uikit::ScreenRect(target.m_hWnd));
  ::ScreenToClient(button, &into);
  uikit::Drag(button, grid.CentreOf(1), into);
  // The value is the dragged item's index. The drag does not count as a click, so no selection
  // change comes with it.
  EXPECT_EQ(grid.host.Take(), Codes({{kThumbnailDropped, 1}}));
  EXPECT_EQ(grid.control->GetLastDropWindow(), target.m_hWnd);

  // Over no registered window: the drag just ends.
  POINT nowhere = uikit::Centre(uikit::ScreenRect(grid.host.m_hWnd));
  // 60 pixels below the host's lower edge, away from both the control and the registered window.
  nowhere.y = uikit::ScreenRect(grid.host.m_hWnd).bottom + 60;
  ::ScreenToClient(button, &nowhere);
  uikit::Drag(button, grid.CentreOf(1), nowhere);
  EXPECT_TRUE(grid.host.Take().empty());
  // A drag that ends nowhere resets the drop window, so the one from the previous drop is not
  // reported again.
  EXPECT_EQ(grid.control->GetLastDropWindow(), nullptr);
  EXPECT_FALSE(grid.control->GetButton(1)->IsDragging());
}

TEST(ThumbnailControl, NotificationsGoToTheNotifyWindowWhenOneIsSet) {
  Filled grid(TRUE, 2, 2, 2);
  thumbs::HostWindow other(700, 60, 100, 100, "Owner");
  grid.control->SetNotifyWindow(other.m_hWnd);
  uikit::ClickAt(grid.Button(0), grid.CentreOf(0));
  // The notify window replaces the parent as receiver. The parent does not get a copy.
  EXPECT_TRUE(grid.host.Take().empty());
  EXPECT_EQ(other.Take(), Codes({{kThumbnailSelectionChanged, 0}}));
}

TEST(ThumbnailControl, SelectionAndCrossedBoxesArePainted) {
  Filled grid(TRUE, 2, 2, 2);
  grid.control->SetUseVisualTheme(FALSE);
  grid.control->SetFrameColours(kFrameColour, 0x0000FF);
  grid.control->AppendCaptionOnly("Caption only", 3);
  grid.control->SelectItem(0, TRUE);
  const uikit::Picture picture = uikit::CaptureClient(grid.control->m_hWnd);
  const CRect first = uikit::RectInParent(grid.Button(0));
  const CRect second = uikit::RectInParent(grid.Button(1));
  // Sampled halfway down the cell to keep clear of the corners. Six pixels in lies on the
  // selection's frame, while the outermost pixel is black. The same offset in the unselected
  // second cell must not show the frame's colour.
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{first.left + 6, first.CenterPoint().y}, kFrameColour));
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{first.left, first.CenterPoint().y}, 0));
  EXPECT_FALSE(uikit::ColorNear(picture.At(second.left + 6, second.CenterPoint().y), kFrameColour));
  // Without a picture an entry shows a crossed box.
  grid.control->AppendFromDib(nullptr, "no picture", 4, TRUE);
  // Two images and the caption-only entry come first, so this entry has index 3. Only the absent
  // thumbnail is checked here; the crossed box itself goes into the saved picture.
  EXPECT_EQ(grid.control->GetEntry(3)->GetThumbnail(), nullptr);
  uikit::SaveScreen(grid.host.m_hWnd, "selected_and_crossed");
}

TEST(ThumbnailControl, TheEmptyTextShowsOnlyWhenAskedFor) {
  ControlInWindow window(TRUE, 2, 2, 300, 200);
  // On pure black any drawn pixel stands out, and the inverse used for the text is white.
  window.control->SetBackgroundColour(0x000000);
  const uikit::Picture plain = uikit::CaptureClient(window.control->m_hWnd);
  bool allBackground = true;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) allBackground = allBackground && plain.At(x, y) == 0;
  EXPECT_TRUE(allBackground);
  window.control->SetShowEmptyText(TRUE);
  const uikit::Picture shown = uikit::CaptureClient(window.control->m_hWnd);
  // Smoothed letters have few pure white pixels, hence the tolerance of 60. A low count of 20
  // shows that there is text without depending on the font.
  int light = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) light += uikit::ColorNear(shown.At(x, y), 0xFFFFFF, 60) ? 1 : 0;
  EXPECT_GT(light, 20) << "the text in the background's inverse";
  EXPECT_EQ(window.control->GetEmptyText(), "<No Images>");
  uikit::SaveScreen(window.host.m_hWnd, "empty_text");
}

TEST(ThumbnailControl, ItemValuesTextsAndRemovalByValue) {
  Filled grid(TRUE, 2, 2, 5);
  EXPECT_EQ(grid.control->FindItemByValue(103), 3);
  EXPECT_EQ(grid.control->FindItemByValue(999), -1);
  // The second argument is what an index out of range returns, so a caller can tell it from a real
  // value. A caption simply comes back empty.
  EXPECT_EQ(grid.control->GetItemValue(99, 7), 7u);
  EXPECT_EQ(grid.control->GetItemCaption(99), "");
  grid.control->SetItemText2(1, "second text");
  EXPECT_EQ(grid.control->GetItemText2(1), "second text");
  // Inserting at 0 moves the others up by one, so the item with value 100 is now at index 1.
  grid.control->InsertCaptionOnly(0, "first", 1);
  EXPECT_EQ(grid.control->GetItemValue(0, 0), 1u);
  EXPECT_EQ(grid.control->GetItemValue(1, 0), 100u);
  grid.control->RemoveEntryByValue(102);
  EXPECT_EQ(grid.control->GetEntryCount(), 5);
  EXPECT_EQ(grid.control->FindItemByValue(102), -1);
  // The values are now 1, 100, 101, 103, 104, so 104 is at index 4, the same index it had before
  // the insertion and the removal.
  EXPECT_EQ(grid.control->GetEntryByValue(104), grid.control->GetEntry(4));
}

TEST(ThumbnailControl, ThumbnailSizesFromRectangles) {
  CKIPThumbnailCtrl control(TRUE, 2, 2, TRUE, 128);
  struct Case {
    RECT rect;
    UINT size;
  };
  // An empty rectangle falls back to 256, a small one is raised to 128, and swapped corners give
  // the same size as ordered ones.
  for (const Case& c : {Case{{0, 0, 0, 0}, 256}, Case{{0, 0, 100, 50}, 128}, Case{{0, 0, 600, 300}, 300},
                        Case{{600, 300, 0, 0}, 300}}) {
    control.SetThumbnailSizeFromRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    EXPECT_EQ(control.GetThumbnailSize(), c.size);
  }
  control.AutoThumbnailSize();
  // The previous call left 300, so 256 shows that the size really was reset, as for an empty
  // rectangle.
  EXPECT_EQ(control.GetThumbnailSize(), 256u) << "no window";
}

// The image selection dialog's set-up: a single row of 256-pixel thumbnails.
TEST(ThumbnailControl, ScreensOfAStripAndAGrid) {
  // The real cursor is shared with the tests that follow: put it back.
  struct CursorBack {
    CursorBack() { GetCursorPos(&where); }
    // Declared first in the test, this runs last, after the windows are gone, and also when the
    // assertion below ends the test early.
    ~CursorBack() { SetCursorPos(where.x, where.y); }
    POINT where{};
  } cursorBack;
  // These defaults belong to the class and not to one control, so they are set before the strip is
  // created and changed again before the grid is.
  CKIPThumbnailCtrl::SetDefaultCellColour(0x000000);
  CKIPThumbnailCtrl::SetDefaultCaptionColour(0x800000);
  CKIPThumbnailCtrl::SetDefaultSelectedCaptionColour(0xFF8080);
  {
    ControlInWindow strip(TRUE, 2, 2, 750, 260);
    // The strip is created as a vertical 2 x 2 grid and turned into a single sideways row
    // afterwards, which also exercises changing the layout of a live control.
    strip.control->SetVertical(FALSE);
    strip.control->SetBackgroundColour(0x000000);
    strip.control->SetThumbnailSize(256);
    strip.control->SetFrameColours(kFrameColour, kFrameColour);
    strip.control->Set3DEdges(FALSE);
    strip.control->SetGrid(3, 1);
    auto images = MakeTestImages(5, 640, 480);
    for (int i = 0; i < 5; ++i)
      strip.control->AppendFromImage(images[size_t(i)].get(), FormatString("Image %d", i + 1), uint64_t(i));
    strip.control->SelectItem(0, TRUE);
    // The picture is only useful once the thumbnails are in, so a timeout ends the test here.
    ASSERT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*strip.control); }, "the strip's thumbnails"));
    // The real cursor and the mouse message are given the same point, so that the cell under the
    // cursor is also the one that receives the move.
    uikit::MoveCursorTo(strip.Button(1), strip.CentreOf(1));
    uikit::MoveTo(strip.Button(1), strip.CentreOf(1));
    uikit::SaveScreen(strip.host.m_hWnd, "strip_selected_hover");
  }
  CKIPThumbnailCtrl::SetDefaultCellColour(GetSysColor(COLOR_BTNFACE));
  CKIPThumbnailCtrl::SetDefaultCaptionColour(0x000000);
  CKIPThumbnailCtrl::SetDefaultSelectedCaptionColour(0x0000FF);
  Filled grid(TRUE, 4, 3, 50, 620, 420);
  grid.control->SetFrameColours(kFrameColour, 0x0000FF);
  grid.control->SelectItem(5, TRUE);
  uikit::MoveCursorTo(grid.Button(6), grid.CentreOf(6));
  uikit::MoveTo(grid.Button(6), grid.CentreOf(6));
  uikit::SaveScreen(grid.host.m_hWnd, "grid_selected_hover");
  // The last page shows items 40 to 49 and two empty cells. The selected item 5 is scrolled out of
  // view.
  grid.Scroll(WM_VSCROLL, SB_BOTTOM);
  uikit::SaveScreen(grid.host.m_hWnd, "grid_last_page");
}

}  // namespace
