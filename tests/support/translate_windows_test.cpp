/*
 * Translates a live window tree through a fake host callback and reads the texts back with window
 * messages, so that the checks see what the controls really hold. The fixture builds a dialog with
 * plain children, a combo box, a tab control and a list control, some bound to framework objects
 * and some known by handle alone. That difference decides how the tree walk treats a control.
 * Separate tests at the end cover the mouse leave tracker and the loading of image lists from a
 * bitmap resource.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/CImageList.h"
#include "framework/CMenu.h"
#include "framework/CWnd.h"
#include "framework/CommonControls.h"
#include "framework/Controls.h"
#include "SupportTestResources.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/LoadImageListBitmap.h"
#include "support/Translator.h"

namespace {

std::vector<std::string> g_asked;
// Number of filler letters put into each answer, used to overrun the fixed buffers of the tab and
// column walkers.
size_t g_padding = 0;

void __stdcall Bracket(const char* text, char* out, UINT outSize) {
  g_asked.push_back(text);
  std::string answer = "[" + std::string(g_padding, 'p') + text + "]";
  // Leaves the last byte untouched, so a cut answer ends properly only in a buffer that was zeroed
  // before the call.
  std::strncpy(out, answer.c_str(), outSize - 1);
}

void __stdcall WriteNothing(const char*, char*, UINT) {}

std::string TextOf(HWND window) {
  char buffer[4096] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

std::string TabText(CTabCtrl& tabs, int index) {
  char buffer[2048] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  tabs.SendMessage(TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  // A tab control may point pszText at its own storage instead of filling the buffer, so the text
  // is read through the returned pointer.
  return item.pszText;
}

std::string ColumnText(CListCtrl& list, int index) {
  char buffer[512] = {};
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = buffer;
  column.cchTextMax = sizeof buffer;
  list.SendMessage(LVM_GETCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
  return column.pszText;
}

// Creates a child through the Win32 API alone, so no framework object is bound to its handle. The
// tree walk can then recognise it only as a plain window.
HWND RawChild(HWND parent, const char* className, const char* text, DWORD style = 0) {
  return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 100, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// A window holding one of each kind of child.
class TranslateWindows : public ::testing::Test {
protected:
  void SetUp() override {
    g_asked.clear();
    g_padding = 0;
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
    // controls being there.
    ASSERT_TRUE(m_dialog.CreateEx(0, "STATIC", "Preferences", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    m_label = RawChild(m_dialog.m_hWnd, "STATIC", "Storage folder");
    m_group = RawChild(m_dialog.m_hWnd, "STATIC", "Options");
    // Sits one level deeper than the other labels, so it is translated only if the walk descends
    // into children.
    m_nested = RawChild(m_group, "BUTTON", "Beep");
    m_empty = RawChild(m_dialog.m_hWnd, "STATIC", "");
    ASSERT_TRUE(m_combo.Create(CBS_DROPDOWNLIST | WS_CHILD, CRect(0, 0, 100, 100), &m_dialog, 10));
    m_combo.AddString("Yes");
    m_combo.AddString("No");
    // Two different values and a selection other than the first item make it visible if rebuilding
    // the items mixes up or drops them.
    m_combo.SetItemData(0, 111);
    m_combo.SetItemData(1, 222);
    m_combo.SetCurSel(1);
    ASSERT_TRUE(m_tabs.Create(WS_CHILD, CRect(0, 0, 200, 100), &m_dialog, 11));
    m_tabs.InsertItem(0, "General");
    m_tabs.InsertItem(1, "Filters");
    m_tabInner = RawChild(m_tabs.m_hWnd, "STATIC", "inside the tabs");
    ASSERT_TRUE(m_list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 200, 100), &m_dialog, 12));
    m_list.InsertColumn(0, "Name");
    m_list.InsertColumn(1, "Size");
    m_listInner = RawChild(m_list.m_hWnd, "STATIC", "inside the list");
    m_rawCombo = RawChild(m_dialog.m_hWnd, "COMBOBOX", "", CBS_DROPDOWNLIST);
    SendMessageA(m_rawCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Unbound item"));
  }
  void TearDown() override { TheTextTranslator.SetCallback(nullptr); }

  // Declared before the controls and therefore destroyed after them, so the parent object outlives
  // its children.
  CWnd m_dialog;
  CComboBox m_combo;
  CTabCtrl m_tabs;
  CListCtrl m_list;
  HWND m_label = nullptr, m_group = nullptr, m_nested = nullptr, m_empty = nullptr;
  HWND m_tabInner = nullptr, m_listInner = nullptr, m_rawCombo = nullptr;
};

// The walk sets a window's own text and then goes into its children, except for bound combo boxes,
// tabs and lists. Those go to functions that translate their items or columns, and their child
// windows are left as they were.
TEST_F(TranslateWindows, WalksTheTreeAndHandsControlsToTheirWalkers) {
  TheTextTranslator.SetCallback(Bracket);
  TranslateWindowTree(&m_dialog);
  EXPECT_EQ(TextOf(m_dialog.m_hWnd), "[Preferences]");
  EXPECT_EQ(TextOf(m_label), "[Storage folder]");
  EXPECT_EQ(TextOf(m_nested), "[Beep]") << "depth first";
  EXPECT_EQ(TextOf(m_empty), "");
  EXPECT_EQ(m_combo.GetLBText(0), "[Yes]");
  EXPECT_EQ(TabText(m_tabs, 1), "[Filters]");
  EXPECT_EQ(ColumnText(m_list, 0), "[Name]");
  EXPECT_EQ(ColumnText(m_list, 1), "[Size]");
  EXPECT_EQ(TextOf(m_tabInner), "inside the tabs") << "a control's children are not visited";
  EXPECT_EQ(TextOf(m_listInner), "inside the list");
  char item[64] = {};
  SendMessageA(m_rawCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "Unbound item") << "a combo box without an object is a plain window";
  // The fixture has windows with empty text, so this loop would catch a walk that passed them on.
  for (const std::string& asked : g_asked) EXPECT_NE(asked, "") << "empty texts never reach the host";
}

TEST_F(TranslateWindows, NothingChangesWithoutTranslation) {
  TranslateWindowTree(&m_dialog);
  TranslateWindowTree(nullptr);
  EXPECT_EQ(TextOf(m_dialog.m_hWnd), "Preferences");
  EXPECT_EQ(m_combo.GetLBText(0), "Yes");
  EXPECT_EQ(TabText(m_tabs, 0), "General");
  EXPECT_EQ(ColumnText(m_list, 0), "Name");
}

// An untouched answer buffer counts as an empty translation. The original is replaced by it and
// not kept as a fallback.
TEST_F(TranslateWindows, HostThatWritesNothingEmptiesTheTexts) {
  TheTextTranslator.SetCallback(WriteNothing);
  TranslateWindowTree(&m_dialog);
  EXPECT_EQ(TextOf(m_label), "");
  EXPECT_EQ(TabText(m_tabs, 0), "");
  EXPECT_EQ(m_combo.GetLBText(1), "");
}

TEST_F(TranslateWindows, ComboBoxKeepsItemDataAndSelection) {
  TheTextTranslator.SetCallback(Bracket);
  TranslateComboBox(&m_combo);
  ASSERT_EQ(m_combo.GetCount(), 2);
  EXPECT_EQ(m_combo.GetLBText(1), "[No]");
  EXPECT_EQ(m_combo.GetItemData(0), 111u);
  EXPECT_EQ(m_combo.GetItemData(1), 222u);
  EXPECT_EQ(m_combo.GetCurSel(), 1);

  // The second pass starts from the texts of the first, hence the double brackets below: no
  // original text is remembered, and translating twice is not neutral.
  m_combo.SetCurSel(-1);
  TranslateComboBox(&m_combo);
  EXPECT_EQ(m_combo.GetCurSel(), CB_ERR) << "no selection stays none";
  EXPECT_EQ(m_combo.GetLBText(0), "[[Yes]]");
}

// An owner-drawn combo box without CBS_HASSTRINGS stores the pointer it is given as item data, not
// a text. Treating that pointer as a string and adding a translated one would destroy the record,
// so neither the items nor the host may be touched.
TEST_F(TranslateWindows, ComboBoxOfRecordsIsLeftAlone) {
  CComboBox records;
  ASSERT_TRUE(records.Create(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_CHILD, CRect(0, 0, 100, 100), &m_dialog, 13));
  // The box keeps just the address, so the record must live as long as its items do.
  static char record[384] = "first";
  records.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record));
  TheTextTranslator.SetCallback(Bracket);
  TranslateComboBox(&records);
  ASSERT_EQ(records.GetCount(), 1);
  EXPECT_EQ(records.GetItemData(0), reinterpret_cast<DWORD_PTR>(record));
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(TranslateWindows, LongTranslationsAreCutToTheBuffers) {
  TheTextTranslator.SetCallback(Bracket);
  // Longer than both walkers' buffers, so one value tests both limits.
  g_padding = 1500;
  TranslateTabCtrl(&m_tabs);
  // One bracket and 1022 letters are 1023 characters, or 1024 bytes with the terminator. The
  // column below is cut at 255 characters, which makes 256 bytes.
  EXPECT_EQ(TabText(m_tabs, 0), "[" + std::string(1022, 'p'));
  TranslateListCtrlColumns(&m_list);
  EXPECT_EQ(ColumnText(m_list, 0), "[" + std::string(254, 'p'));
  TranslateTabCtrl(nullptr);
  TranslateListCtrlColumns(nullptr);
  TranslateComboBox(nullptr);
}

TEST_F(TranslateWindows, MenuObject) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 2, "Inner");
  // MF_POPUP passes the submenu to the menu, so sub is not destroyed separately here.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Outer");
  TheTextTranslator.SetCallback(Bracket);
  TranslateMenu(&menu);
  TranslateMenu(nullptr);
  char text[64] = {};
  GetMenuStringA(sub, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "[Inner]") << "submenus too";
}

TEST(MouseLeaveTracker, WindowObject) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CKSPMouseLeaveTracker tracker;
  // Without a window there is nothing to track, and the state must stay off so that the next real
  // move still counts as the first.
  tracker.OnMouseMove(nullptr, 0, 1, 1);
  EXPECT_FALSE(tracker.IsTracking());
  tracker.OnMouseMove(&window, 0, 1, 1);
  EXPECT_TRUE(tracker.IsTracking());
  MSG msg;
  // Entering is announced by a posted message, which must still wait in the queue. The equal lower
  // and upper limits make PeekMessage pass over other posted messages.
  EXPECT_TRUE(PeekMessageA(&msg, window.m_hWnd, WM_MOUSE_ENTERED, WM_MOUSE_ENTERED, PM_REMOVE));
}

// The caller gives only the width of one image, 16. The number of images follows from the width of
// the bitmap, and the image height is that of the bitmap.
TEST(LoadImageListBitmap, SplitsTheBitmapIntoImages) {
  CImageList list;
  ASSERT_TRUE(LoadImageListBitmap(&list, IDB_TWO_IMAGES, 16, 4, RGB(255, 0, 255)));
  EXPECT_EQ(list.GetImageCount(), 2);
  int cx = 0, cy = 0;
  list.GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16) << "the bitmap's height";
  IMAGEINFO info{};
  ASSERT_TRUE(list.GetImageInfo(0, &info));
  EXPECT_NE(info.hbmMask, nullptr) << "masked by the colour";
}

// Three separate reasons to fail: no list to fill, no bitmap with that id, and an image width of
// zero, by which no bitmap can be divided.
TEST(LoadImageListBitmap, Failures) {
  CImageList list;
  EXPECT_FALSE(LoadImageListBitmap(nullptr, IDB_TWO_IMAGES, 16, 4, 0));
  EXPECT_FALSE(LoadImageListBitmap(&list, 999, 16, 4, 0));
  EXPECT_FALSE(LoadImageListBitmap(&list, IDB_TWO_IMAGES, 0, 4, 0));
}

}  // namespace
