// Conveniences for combo boxes and list views; every control may be NULL.
#pragma once

#include <windows.h>

#include "framework/CommonControls.h"
#include "framework/Controls.h"

int ComboAddItemWithData(CComboBox* combo, const char* text, DWORD_PTR data);
bool ComboSelectByItemData(CComboBox* combo, DWORD_PTR data);
DWORD_PTR ComboGetSelectedItemData(CComboBox* combo, DWORD_PTR defaultData);

int GetFirstSelectedListItem(CListCtrl* list);
DWORD_PTR GetSelectedListItemData(CListCtrl* list, DWORD_PTR defaultData);
void ClearListSelection(CListCtrl* list);
bool SelectListItemByData(CListCtrl* list, DWORD_PTR data);
void EnableListFullRowSelect(CListCtrl* list);
void EnableListCheckBoxes(CListCtrl* list);
// Fits the column to its header and item texts (the first maxChars
// characters of the first maxItems items, 0 for all; 0xFFFFFFFF keeps whole
// texts), at least minWidth, plus firstColumnExtra for column 0, plus 20.
void AutoSizeListColumn(CListCtrl* list, int column, int minWidth, int firstColumnExtra, UINT maxChars,
                        UINT maxItems);
void AutoSizeListColumns(CListCtrl* list, int minWidth, int firstColumnExtra, UINT maxChars, UINT maxItems);
