/*
 * Runs the file type, clipboard and list helpers against the real registry, clipboard and Windows
 * controls. The tests build their own state first: registry keys through the RegisteredType
 * fixture, a packed bitmap in global memory, or a parent window with a combo box and a list.
 * Registry and clipboard outlive a test, so the fixture deletes its keys afterwards, while the
 * bitmap stays on the clipboard.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/CommonControls.h"
#include "framework/Controls.h"
#include "support/ClipboardDib.h"
#include "support/FileTypeInfo.h"
#include "support/ListHelpers.h"
#include "support/Translator.h"

namespace {

// A file type registered in the test prefix, removed afterwards.
class RegisteredType : public ::testing::Test {
protected:
  void SetUp() override {
    Set(".SEVRINTEST", "Sevrin.TestFile");
    Set("Sevrin.TestFile", "Sevrin Test File");
    Set("Sevrin.TestFile\\DefaultIcon", "shell32.dll,3");
    // This second type has no DefaultIcon key, so the lookup must succeed with an empty icon text.
    Set(".SEVRINBARE", "Sevrin.BareFile");
    Set("Sevrin.BareFile", "Bare File");
  }
  void TearDown() override {
    for (const char* key : {".SEVRINTEST", "Sevrin.TestFile", ".SEVRINBARE", "Sevrin.BareFile"})
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
  }
  static void Set(const char* key, const char* value) {
    HKEY handle = nullptr;
    RegCreateKeyA(HKEY_CLASSES_ROOT, key, &handle);
    // A null name writes the key's default value, where Windows keeps the file class of an
    // extension and the title of a class. The length counts the terminating zero.
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
    RegCloseKey(handle);
  }
};

TEST_F(RegisteredType, TypeNamesAndIconsOfAnExtension) {
  CString name, icon;
  EXPECT_TRUE(GetFileTypeInfo("sevrintest", &name, &icon));
  EXPECT_EQ(name, "Sevrin Test File");
  EXPECT_EQ(icon, "shell32.dll,3");
  EXPECT_TRUE(GetFileTypeInfoForExtension(".SEVRINBARE", &name, &icon));
  EXPECT_EQ(name, "Bare File");
  EXPECT_EQ(icon, "") << "no icon is no failure";
  EXPECT_FALSE(GetFileTypeInfo("", &name, &icon));
  EXPECT_FALSE(GetFileTypeInfo(".nosuchextension", &name, &icon));
  HICON handle = nullptr;
  // Loading the icon may fail without failing the test, but the type name must be filled in either
  // way, so it is checked after the block. A returned icon belongs to the caller.
  if (GetFileTypeIcon("C:\\scans\\image.sevrintest", &handle, &name)) {
    EXPECT_NE(handle, nullptr);
    DestroyIcon(handle);
  }
  EXPECT_EQ(name, "Sevrin Test File");
  EXPECT_FALSE(GetFileTypeIcon("no extension", &handle, &name));
  EXPECT_EQ(name, "");
}

TEST(Clipboard, APackedDibGoesOnTheClipboard) {
  EXPECT_FALSE(CopyDibToClipboard(nullptr, true));
  EXPECT_STREQ(GetLastErrorText(), "A NULL image object was specified.");
  // The 40-byte header is followed by one 24-bit pixel, padded to the 4-byte row that a bitmap
  // requires.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 4);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
  *header = {40, 1, 1, 1, 24, BI_RGB, 4, 0, 0, 0, 0};
  reinterpret_cast<BYTE*>(header)[40] = 0x7F;
  GlobalUnlock(dib);
  ASSERT_TRUE(CopyDibToClipboard(dib, true)) << GetLastErrorText().GetString();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  CloseClipboard();
}

TEST(ListHelpers, CombosAndListsFindTheirItemsByData) {
  CWnd parent;
  ASSERT_TRUE(parent.Create("STATIC", "", WS_POPUP, RECT{0, 0, 300, 300}, nullptr, 0));
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 100, 200}, &parent, 1));
  EXPECT_EQ(ComboGetSelectedItemData(&combo, 77), 77u);
  EXPECT_EQ(ComboAddItemWithData(&combo, "one", 10), 0);
  EXPECT_EQ(ComboAddItemWithData(&combo, "two", 20), 1);
  EXPECT_TRUE(ComboSelectByItemData(&combo, 20));
  EXPECT_EQ(ComboGetSelectedItemData(&combo, 77), 20u);
  EXPECT_FALSE(ComboSelectByItemData(&combo, 30));
  EXPECT_EQ(ComboAddItemWithData(nullptr, "x", 1), -1);

  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 200, 200}, &parent, 2));
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>("Name");
  column.cx = 10;
  list.SendMessage(LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 3; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(i == 1 ? "a rather longer item text" : "short");
    // Data 100 to 102 differs from the indexes 0 to 2, so a mix-up of the two would show: 102 must
    // select item 2.
    item.lParam = 100 + i;
    list.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(GetFirstSelectedListItem(&list), -1);
  EXPECT_TRUE(SelectListItemByData(&list, 102));
  EXPECT_EQ(GetFirstSelectedListItem(&list), 2);
  EXPECT_EQ(GetSelectedListItemData(&list, 0), 102u);
  ClearListSelection(&list);
  EXPECT_EQ(GetSelectedListItemData(&list, 9), 9u);
  AutoSizeListColumns(&list, 30, 5, 0xFFFFFFFF, 0);
  const int wide = list.GetColumnWidth(0);
  // The longest text sets the width, with 5 from the argument and a further 20 added, although the
  // column began at 10.
  EXPECT_EQ(wide, list.GetStringWidth("a rather longer item text") + 5 + 20);
  AutoSizeListColumn(&list, 0, 30, 0, 4, 0);
  EXPECT_LT(list.GetColumnWidth(0), wide);
  EXPECT_EQ(GetFirstSelectedListItem(nullptr), -1);
  // Destroying the parent also destroys its child windows, so the children go first, while their
  // handles are still valid.
  list.DestroyWindow();
  combo.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
