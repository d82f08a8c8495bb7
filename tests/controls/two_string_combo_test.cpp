/*
 * Runs a two-string combo box inside a dialog built in memory and checks its sorting, its 64-bit
 * item values, the life of its records and its drawing. ComboDialog opens the dialog and attaches
 * a CountingCombo to the control, so the overrides see the real window messages. Content tests
 * read the records back through the item data, while drawing tests select an item, repaint the
 * field and count pixels near a given colour. Notification counts build up until TakeNotifications
 * empties them, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InMemoryDialog.h"
#include "PictureInk.h"
#include "controls/KCTRLP2StringComboBox.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using uikit::CaptureClient;
using uikit::Picture;
using uikit::SaveScreen;

constexpr WORD kCombo = 300;
constexpr WORD kOk = 301;
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kNavy = RGB(0, 0, 128);

// Counts the records the box frees, and notes where it was last told to
// draw an item.
struct CountingCombo : CKCTRLP2StringComboBox {
  // The call has to go on to the base class, which frees the record; counting alone would leak it.
  void DeleteItem(LPDELETEITEMSTRUCT item) override {
    ++deleted;
    CKCTRLP2StringComboBox::DeleteItem(item);
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    // Items of a dropped list are drawn through here too, so the rectangle is that of the
    // selection field only after a repaint with the list closed.
    drawnRect = item->rcItem;
    CKCTRLP2StringComboBox::DrawItem(item);
  }
  int deleted = 0;
  RECT drawnRect{};
};

struct ComboDialog {
  ComboDialog() : dialogTemplate("Two-string combo box", 260, 120) {
    // Without CBS_HASSTRINGS an owner-drawn box stores the pointer it is given as item data, and
    // CBS_SORT makes it ask for a comparison of two items instead of comparing text itself.
    dialogTemplate
        .Add(DialogTemplate::kComboBox, "", kCombo, 10, 10, 240, 90,
             CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP)
        .Add(DialogTemplate::kButton, "OK", kOk, 10, 90, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    EXPECT_TRUE(dialog.Open(dialogTemplate));
    EXPECT_TRUE(combo.SubclassDlgItem(kCombo, &dialog));
    // With the focus on the button the field is drawn in its normal colours, not highlighted.
    // Clearing the notifications afterwards lets each test count from zero.
    uikit::Focus(dialog, kOk);
    dialog.TakeNotifications();
  }
  // The index must be that of an existing item: for others GetItemData gives CB_ERR, which would
  // turn into a bad pointer. An item whose data was set to 0 gives null.
  const _KCTRLP2StringComboBoxItem* Record(int index) const {
    return reinterpret_cast<const _KCTRLP2StringComboBoxItem*>(combo.GetItemData(index));
  }
  COMBOBOXINFO Info() const {
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the size is filled in first.
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info;
  }
  // The selection field as it shows now.
  Picture Field() {
    // RDW_UPDATENOW paints before the call returns, so both the capture and drawnRect belong to
    // the current selection.
    combo.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return CaptureClient(combo);
  }

  // The constructor fills the template before opening the dialog from it. Members go in reverse
  // order, so the combo object is destroyed before the dialog it is attached to.
  DialogTemplate dialogTemplate;
  TestDialog dialog;
  CountingCombo combo;
};

struct Strings {
  std::string first, second;
  bool operator==(const Strings&) const = default;
};

// Copies the strings, so the result stays valid after the box frees its records. Each item must
// have a record.
std::vector<Strings> Listed(const ComboDialog& box) {
  std::vector<Strings> listed;
  for (int i = 0; i < box.combo.GetCount(); ++i) listed.push_back({box.Record(i)->first, box.Record(i)->second});
  return listed;
}

TEST(TwoStringCombo, ItemsAreSortedByBothStringsByteByByteAndKeepTheirValues) {
  ComboDialog box;
  // Two first strings occur twice, so the second string has to decide their order; an empty one
  // sorts first.
  const std::vector<Strings> added = {
      {"Periapical", "IO"}, {"Bitewing", "IO"}, {"\xC9tude", "x"}, {"Periapical", "DX"},
      {"bitewing", "lower"}, {"Bitewing", ""},
  };
  for (size_t k = 0; k < added.size(); ++k) {
    const int index = box.combo.AddItem(added[k].first.c_str(), added[k].second.c_str());
    ASSERT_GE(index, 0);
    // The index holds only until the next insertion, so the value is set at once. For k = 2 it is
    // 0x300000002: k + 1 in the upper half, k in the lowest byte.
    EXPECT_EQ(box.combo.SetItemData64(index, 0x100000000ull * (k + 1) + k), index);
  }
  // Upper case before lower case, and a byte above 0x7F after both.
  const std::vector<Strings> sorted = {
      {"Bitewing", ""}, {"Bitewing", "IO"}, {"Periapical", "DX"}, {"Periapical", "IO"},
      {"bitewing", "lower"}, {"\xC9tude", "x"},
  };
  EXPECT_EQ(Listed(box), sorted);
  for (int i = 0; i < box.combo.GetCount(); ++i) {
    const uint64_t value = box.combo.GetItemData64(i);
    // The low byte tells which added item this was, wherever sorting put it. The upper half is
    // never 0, so a value cut to 32 bits would be noticed.
    const size_t k = static_cast<size_t>(value & 0xFF);
    ASSERT_LT(k, added.size());
    EXPECT_EQ(value >> 32, k + 1) << "all 64 bits kept";
    EXPECT_EQ(added[k], Listed(box)[static_cast<size_t>(i)]) << "the value travels with its item";
  }
}

TEST(TwoStringCombo, AddStringSplitsAtTheFirstLineFeedAndLongStringsAreCut) {
  ComboDialog box;
  struct Case {
    std::string text;
    Strings expected;
  };
  const Case cases[] = {
      {"IO\nIntra-oral", {"IO", "Intra-oral"}},
      {"A\nB\nC", {"A", "B\nC"}},
      {"No line feed", {"No line feed", ""}},
      {"\nSecond only", {"", "Second only"}},
      {std::string(200, 'f'), {std::string(127, 'f'), ""}},
      {"a\n" + std::string(300, 's'), {"a", std::string(255, 's')}},
  };
  for (const Case& c : cases) {
    // Emptying the box for each case keeps the new item at index 0, whatever its text sorts like.
    box.combo.ResetContent();
    const int index = box.combo.AddString(c.text.c_str());
    ASSERT_EQ(index, 0);
    EXPECT_EQ((Strings{box.Record(0)->first, box.Record(0)->second}), c.expected) << c.text.substr(0, 20);
    EXPECT_EQ(box.combo.GetItemData64(0), 0u) << "a new record starts with value 0";
  }
  // The last case left one item, so a count of 2 shows that a null text still adds an item.
  box.combo.AddString(nullptr);
  EXPECT_EQ(box.combo.GetCount(), 2);
}

TEST(TwoStringCombo, ValuesOfMissingItemsAndOfItemsWithoutRecord) {
  ComboDialog box;
  box.combo.AddItem("IO", "Intra-oral");
  // With one item in the box, -1 and 1 are the nearest indexes outside the range. Reading them
  // gives all bits set, which looks the same as a stored value of all ones.
  EXPECT_EQ(box.combo.SetItemData64(-1, 5), CB_ERR);
  EXPECT_EQ(box.combo.SetItemData64(1, 5), CB_ERR);
  EXPECT_EQ(box.combo.GetItemData64(-1), ~uint64_t{0});
  EXPECT_EQ(box.combo.GetItemData64(1), ~uint64_t{0});

  // Keeps the only pointer to the record while the item data is zero.
  const DWORD_PTR record = box.combo.GetItemData(0);
  box.combo.SetItemData(0, 0);
  // The 0 returned is the item's index, not an error; the 7 is not stored, as the next read shows.
  EXPECT_EQ(box.combo.SetItemData64(0, 7), 0) << "left alone";
  EXPECT_EQ(box.combo.GetItemData64(0), 0u);
  box.combo.SetCurSel(0);
  box.Field();  // drawn and measured without a record: nothing happens
  // Puts the record back, so that it can take a value again and be freed with its item.
  box.combo.SetItemData(0, record);
  EXPECT_EQ(box.combo.SetItemData64(0, 7), 0);
  EXPECT_EQ(box.combo.GetItemData64(0), 7u);

  CKCTRLP2StringComboBox noWindow;
  EXPECT_EQ(noWindow.AddItem("IO", "Intra-oral"), -1);
  EXPECT_EQ(noWindow.GetItemData64(0), ~uint64_t{0});
}

TEST(TwoStringCombo, EveryRecordIsFreedOnceWhenItsItemGoes) {
  int deletedAtDestroy = 0;
  {
    ComboDialog box;
    for (const char* text : {"c\n3", "a\n1", "b\n2", "d\n4"}) box.combo.AddString(text);
    // Sorted, the items are a, b, c, d, so this removes b. The reset frees the other three, making
    // 4, and the two added later bring the total to 6.
    box.combo.DeleteString(1);
    EXPECT_EQ(box.combo.deleted, 1);
    box.combo.ResetContent();
    EXPECT_EQ(box.combo.deleted, 4);
    for (const char* text : {"x\n1", "y\n2"}) box.combo.AddString(text);
    box.dialog.DestroyWindow();
    // Read while the combo object still exists, so the number covers just what the window's
    // destruction freed.
    deletedAtDestroy = box.combo.deleted;
  }
  EXPECT_EQ(deletedAtDestroy, 6) << "the box's own destruction frees the rest";
}

TEST(TwoStringCombo, TheUserPicksWithMouseAndKeyboardAndTheOwnerHearsOfIt) {
  ComboDialog box;
  for (const char* text : {"3: IO Taken 2026/12/24 10:00:00\n12 KB", "1: IO Taken 2026/12/20 09:30:00\n4 KB",
                           "2: PAN Taken 2026/12/22 15:45:10\n2 MB", "4: Taken 2026/12/25 08:00:00\n900 Bytes"})
    box.combo.AddString(text);
  EXPECT_EQ(uikit::Selection(box.dialog, kCombo), -1);
  const int itemHeight = box.combo.GetItemHeight(0);
  EXPECT_GE(itemHeight, 10);
  EXPECT_LE(itemHeight, 30);
  for (int i = 1; i < box.combo.GetCount(); ++i) EXPECT_EQ(box.combo.GetItemHeight(i), itemHeight);

  // Dropped by a click, an item picked by a click in the list.
  uikit::ClickAt(box.combo, uikit::Centre(uikit::ClientRect(box.combo)));
  ASSERT_TRUE(box.combo.GetDroppedState());
  EXPECT_EQ(box.dialog.CountOf(kCombo, CBN_DROPDOWN), 1);
  // The dropped list is a window of its own, so its handle has to be asked for.
  const HWND list = box.Info().hwndList;
  SaveScreen(list, "dropped_list");
  RECT item{};
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // The dropped list holds the capture: a click given to the box reaches
  // it, where the item lies on the screen.
  POINT itemCentre = uikit::Centre(item);
  // The item's rectangle is in the list's client coordinates, but the click is given in the box's.
  MapWindowPoints(list, box.combo, &itemCentre, 1);
  uikit::ClickAt(box.combo, itemCentre);
  EXPECT_FALSE(box.combo.GetDroppedState());
  EXPECT_EQ(uikit::Selection(box.dialog, kCombo), 2);
  EXPECT_EQ(box.dialog.CountOf(kCombo, CBN_SELCHANGE), 1);
  EXPECT_EQ(box.dialog.CountOf(kCombo, CBN_CLOSEUP), 1);
  EXPECT_EQ(std::string(box.Record(2)->first), "3: IO Taken 2026/12/24 10:00:00");

  // A click outside the dropped list closes it and changes nothing.
  uikit::ClickAt(box.combo, uikit::Centre(uikit::ClientRect(box.combo)));
  ASSERT_TRUE(box.combo.GetDroppedState());
  // Five pixels in from the lower left corner, the point lies clear of the controls and of the
  // list.
  uikit::ClickAt(box.dialog, POINT{5, uikit::ClientRect(box.dialog).bottom - 5});
  EXPECT_FALSE(box.combo.GetDroppedState());
  EXPECT_EQ(uikit::Selection(box.dialog, kCombo), 2);
  EXPECT_EQ(box.dialog.CountOf(kCombo, CBN_SELCHANGE), 1);

  // The keyboard moves through the sorted items.
  uikit::Focus(box.dialog, kCombo);
  // Starts the count afresh: the two changes expected below are one for Down, from item 2 to 3,
  // and one for Home, back to 0.
  box.dialog.TakeNotifications();
  uikit::PressKey(box.combo, VK_DOWN);
  EXPECT_EQ(uikit::Selection(box.dialog, kCombo), 3);
  uikit::PressKey(box.combo, VK_HOME);
  EXPECT_EQ(uikit::Selection(box.dialog, kCombo), 0);
  EXPECT_EQ(box.dialog.CountOf(kCombo, CBN_SELCHANGE), 2);

  const Picture focused = box.Field();
  SaveScreen(box.dialog, "focused");
  EXPECT_GT(FindInk(focused, Near(GetSysColor(COLOR_HIGHLIGHT), 10)).count, 50) << "the focused field is highlighted";
  uikit::Focus(box.dialog, kOk);
  const Picture normal = box.Field();
  SaveScreen(box.dialog, "normal");
  EXPECT_GT(FindInk(normal, Near(kBlue)).count, 10) << "the first string in its colour";
  EXPECT_GT(FindInk(normal, Near(kNavy)).count, 10) << "the second string in its colour";

  box.combo.EnableWindow(FALSE);
  EXPECT_FALSE(uikit::IsEnabled(box.dialog, kCombo));
  const Picture disabled = box.Field();
  SaveScreen(box.dialog, "disabled");
  EXPECT_EQ(FindInk(disabled, Near(kBlue)).count, 0) << "greyed";
  EXPECT_GT(FindInk(disabled, Near(GetSysColor(COLOR_GRAYTEXT), 30)).count, 10);
  box.combo.EnableWindow(TRUE);
}

TEST(TwoStringCombo, TheFirstStringKeepsToItsColumnUnlessTheSecondIsRightAligned) {
  ComboDialog box;
  const int shortItem = box.combo.AddItem("IO", "Intra-oral");
  const int longItem = box.combo.AddItem("PX", "Panoramic radiography of the upper and lower jaw, adult, full series");
  box.combo.SetCurSel(shortItem);
  box.Field();
  const RECT field = box.combo.drawnRect;
  // The text keeps 5 pixels from each side of the field, which is also why 10 is taken off the
  // usable width below.
  const int left = field.left + 5;
  const int right = field.right - 5;
  const int column = box.combo.m_columnWidth;
  EXPECT_GT(column, 10);

  // Thin strokes come out lighter than the text colour: the text's right
  // end is found as any ink right of the first column.
  struct Look {
    Ink first, second, end;
  };
  // Selects an item, repaints and measures the ink of each string by colour, plus whatever is not
  // nearly white beyond the first column.
  auto show = [&](int index, const char* state) {
    box.combo.SetCurSel(index);
    const Picture picture = box.Field();
    SaveScreen(box.dialog, state);
    const RECT rightPart{left + column, field.top, field.right, field.bottom};
    return Look{FindInk(picture, field, Near(kBlue)), FindInk(picture, field, Near(kNavy)),
                FindInk(picture, rightPart, NotNear(RGB(255, 255, 255), 60))};
  };
  Look look = show(shortItem, "column");
  ASSERT_GT(look.first.count, 0);
  ASSERT_GT(look.second.count, 0);
  EXPECT_NEAR(look.first.left, left, 3) << "from the left margin";
  EXPECT_LT(look.first.right, left + column);
  // right is exclusive, and glyphs keep a pixel or two of side bearing.
  EXPECT_LT(look.end.right, right) << "the second string ends at the right margin";
  // If right is 295, an end from 291 to 294 passes.
  EXPECT_GE(look.end.right, right - 4);
  look = show(longItem, "column_long_second");
  EXPECT_GE(look.second.left, left + column - 1) << "and starts after the column";
  EXPECT_GT(look.second.count, 0);

  box.combo.SetSecondStringRightAligned(TRUE);
  EXPECT_EQ(box.combo.m_columnMode, FALSE);
  look = show(longItem, "right_aligned");
  // The same long text stayed right of the column before, so starting further left shows that the
  // column no longer limits it.
  EXPECT_LT(look.second.left, left + column - 1) << "over the whole width";
  look = show(shortItem, "right_aligned_short");
  EXPECT_LT(look.end.right, right);
  EXPECT_GE(look.end.right, right - 4);
  EXPECT_NEAR(look.first.left, left, 3);

  // A long first string: the column takes at most half the usable width.
  box.combo.SetSecondStringRightAligned(FALSE);
  box.combo.ResetContent();
  const int wide = box.combo.AddItem(std::string(100, 'W').c_str(), "2 KB");
  // A client width of 310 gives 300 usable pixels and a column of 150.
  const int usable = uikit::ClientRect(box.combo).right - 10;
  EXPECT_EQ(box.combo.m_columnWidth, usable / 2);
  look = show(wide, "long_first");
  EXPECT_LT(look.first.right, left + usable / 2) << "cut with an ellipsis inside its column";
}

// Ignores its input, so any record passed through it would show the fixed word.
void __stdcall ToUpperEverything(const char*, char* out, UINT size) { strncpy(out, "TRANSLATED", size - 1); }

TEST(TwoStringCombo, TranslatingTheDialogLeavesTheRecordsAlone) {
  ComboDialog box;
  box.combo.AddString("IO\nIntra-oral");
  box.combo.AddString("PX\nPanoramic");
  TheTextTranslator.SetCallback(ToUpperEverything);
  TranslateWindowTree(&box.dialog);
  // The translator is shared, so the callback must be removed before other tests run.
  TheTextTranslator.SetCallback(nullptr);
  EXPECT_EQ(uikit::Text(box.dialog, kOk), "TRANSLATED") << "the rest of the dialog is translated";
  EXPECT_EQ(Listed(box), (std::vector<Strings>{{"IO", "Intra-oral"}, {"PX", "Panoramic"}}));
  // Equal strings alone would not rule out that items were deleted and added again.
  EXPECT_EQ(box.combo.deleted, 0);
}

}  // namespace
