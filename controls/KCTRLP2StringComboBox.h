// An owner-drawn combo box whose items carry two strings, drawn in two
// fonts and colours, and a 64-bit value. Its templates give it
// CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT without
// CBS_HASSTRINGS: every item's data is a record the box owns, and the box
// sorts the records by their strings.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/Controls.h"
#include "framework/GdiObjects.h"

struct _KCTRLP2StringComboBoxItem {
  char first[128];   // NUL-terminated
  char second[256];  // NUL-terminated
  uint64_t value;
};
static_assert(offsetof(_KCTRLP2StringComboBoxItem, first) == 0);
static_assert(offsetof(_KCTRLP2StringComboBoxItem, second) == 128);
static_assert(offsetof(_KCTRLP2StringComboBoxItem, value) == 384);
static_assert(sizeof(_KCTRLP2StringComboBoxItem) == 392);

class CKCTRLP2StringComboBox : public CComboBox {
public:
  CKCTRLP2StringComboBox();
  // Frees the records of a window that outlives the object.
  ~CKCTRLP2StringComboBox() override;

  // The strings are cut to 127 and 255 characters. The item's index, or -1
  // when the box refuses it or there is no box.
  int AddItem(const char* first, const char* second);
  // The text before its first line feed is the first string, the rest the
  // second (empty without a line feed).
  int AddString(const char* text);
  // The index, or CB_ERR for an index out of range.
  int SetItemData64(int index, uint64_t value);
  // All bits set for an index out of range, 0 for an item without record.
  uint64_t GetItemData64(int index) const;
  // FALSE: the first string keeps to its column; TRUE: both strings may
  // use the whole width. Repaints.
  void SetSecondStringRightAligned(BOOL rightAligned);

  BOOL DestroyWindow() override;

  // A disabled box greys both strings.
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  // By the first strings, then the second, byte by byte unsigned.
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;

  std::unique_ptr<CFont> m_firstFont;   // made on first use
  std::unique_ptr<CFont> m_secondFont;  // made on first use
  COLORREF m_firstColor = RGB(0x00, 0x00, 0xFF);
  COLORREF m_secondColor = RGB(0x00, 0x00, 0x80);
  BOOL m_columnMode = TRUE;
  int m_columnWidth = 0;  // widest first string + 10, at most half the usable width

private:
  _KCTRLP2StringComboBoxItem* Record(int index) const;
  CFont* FirstFont();
  CFont* SecondFont();
  // The client rectangle less the side margins.
  CRect UsableRect() const;
  void UpdateColumnWidth();
  SIZE MeasureStrings(const char* first, const char* second);
  void FreeAllRecords();
};
