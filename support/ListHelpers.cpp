/*
 * Finds, adds and selects rows of combo boxes and list views by the data value stored with each
 * row, and sizes list columns to their texts. Searches run from the first row and stop at the
 * first match, so with duplicate data the topmost row wins. AutoSizeListColumns works by calling
 * AutoSizeListColumn once per column until no further header can be read.
 */
#include "support/ListHelpers.h"

#include <algorithm>
#include <commctrl.h>

int ComboAddItemWithData(CComboBox* combo, const char* text, DWORD_PTR data) {
  if (!combo) return -1;
  const int index = combo->AddString(text);
  // A failed AddString gives a negative code, which is returned as it is; only a real row gets the
  // data.
  if (index >= 0) combo->SetItemData(index, data);
  return index;
}

// Without a match the current selection stays as it was, unlike in SelectListItemByData.
bool ComboSelectByItemData(CComboBox* combo, DWORD_PTR data) {
  if (!combo) return false;
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (combo->GetItemData(i) == data) {
      combo->SetCurSel(i);
      return true;
    }
  }
  return false;
}

DWORD_PTR ComboGetSelectedItemData(CComboBox* combo, DWORD_PTR defaultData) {
  if (!combo) return defaultData;
  const int selected = combo->GetCurSel();
  return selected == CB_ERR ? defaultData : combo->GetItemData(selected);
}

int GetFirstSelectedListItem(CListCtrl* list) { return list ? list->GetNextItem(-1, LVNI_SELECTED) : -1; }

DWORD_PTR GetSelectedListItemData(CListCtrl* list, DWORD_PTR defaultData) {
  const int item = GetFirstSelectedListItem(list);
  return item < 0 ? defaultData : list->GetItemData(item);
}

void ClearListSelection(CListCtrl* list) {
  if (!list) return;
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// The old selection is cleared before the search, so a value that is not found leaves the list
// with nothing selected.
bool SelectListItemByData(CListCtrl* list, DWORD_PTR data) {
  if (!list) return false;
  ClearListSelection(list);
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItemData(i) == data) {
      list->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      list->EnsureVisible(i, FALSE);
      return true;
    }
  }
  return false;
}

void EnableListFullRowSelect(CListCtrl* list) {
  if (list) list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

void EnableListCheckBoxes(CListCtrl* list) {
  if (list) list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
}

namespace {

bool ReadColumnHeader(CListCtrl* list, int column, CString* text) {
  char buffer[256] = {};
  LVCOLUMNA info{};
  info.mask = LVCF_TEXT;
  info.pszText = buffer;
  info.cchTextMax = 255;
  // The message fails for a column that does not exist, and this false is what ends the loop in
  // AutoSizeListColumns.
  if (!list->SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info))) return false;
  *text = buffer;
  return true;
}

}  // namespace

void AutoSizeListColumn(CListCtrl* list, int column, int minWidth, int firstColumnExtra, UINT maxChars,
                        UINT maxItems) {
  CString header;
  if (!list || !ReadColumnHeader(list, column, &header)) return;
  int width = list->GetStringWidth(header);
  const int items = list->GetItemCount();
  const int limit = maxItems ? std::min<int>(items, static_cast<int>(maxItems)) : items;
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(list->SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
  for (int i = 0; i < limit; ++i) {
    CString text = list->GetItemText(i, column);
    // The test has to come before the cast, since 0xFFFFFFFF would turn into a length of -1. A
    // maxChars of 0 leaves an empty text, so that only the header and minWidth count.
    if (maxChars != 0xFFFFFFFF) text = text.Left(static_cast<int>(maxChars));
    int itemWidth = list->GetStringWidth(text);
    if (i == 0 && images) {
      int cx = 0, cy = 0;
      if (ImageList_GetIconSize(images, &cx, &cy)) itemWidth += cx;
    }
    width = std::max(width, itemWidth);
  }
  width = std::max(width, minWidth);
  // The extra is added after the minimum has been applied. In column 0, a widest measure of 75
  // with minWidth 60 and an extra of 16 gives 75 + 16 + 20 = 111.
  if (column == 0) width += firstColumnExtra;
  list->SetColumnWidth(column, width + 20);
}

void AutoSizeListColumns(CListCtrl* list, int minWidth, int firstColumnExtra, UINT maxChars, UINT maxItems) {
  if (!list) return;
  CString header;
  for (int column = 0; ReadColumnHeader(list, column, &header); ++column)
    AutoSizeListColumn(list, column, minWidth, firstColumnExtra, maxChars, maxItems);
}
