// The standard controls as members of a dialog or window: create or adopt
// them like any CWnd (SubclassDlgItem). Each member is one message. The
// owner-drawable ones draw in DrawItem, which their parent reflects to them.
#pragma once

#include "framework/CWnd.h"

// Push buttons, check boxes, radio buttons and group boxes alike; the BS_* type in the style
// decides which.
class CButton : public CWnd {
public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("BUTTON", text, style, rect, parent, id);
  }
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  // Sets a BST_* value without sending BN_CLICKED, so click handlers do not run.
  void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
  // Combines the check state with the pushed and focus bits, so mask it before comparing.
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
  // The low word holds the BS_* bits and the high word the general WS_* ones. It includes flags
  // beside the button type, which BS_TYPEMASK isolates.
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // Returns the previous bitmap, or null. The button does not take ownership, so the caller keeps
  // the new one alive while it is shown and disposes of the old.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
  }
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(icon))); }

  // Called for a BS_OWNERDRAW button, which paints nothing of its own.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
};

// A single-line or multi-line text field, depending on ES_MULTILINE in the style.
class CEdit : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("EDIT", "", style, rect, parent, id);
  }
  // Limits what the user can type or paste; text set by the program is not cut. Zero selects the
  // control's own maximum.
  void SetLimitText(UINT limit) { SendMessage(EM_LIMITTEXT, limit); }
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  // Replaces the selection, or inserts at the caret when nothing is selected. canUndo decides
  // whether the user can undo it.
  void ReplaceSel(const char* text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  // Counts wrapped lines in a multi-line edit, and is 1 even when the text is empty.
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

// A label, icon or bitmap holder. The default id 0xFFFF is -1 in 16 bits, the customary id for
// statics that are not looked up.
class CStatic : public CWnd {
public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create("STATIC", text, style, rect, parent, id);
  }
  // Needs SS_BITMAP in the style. The previous handle comes back for the caller to dispose of.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
  }
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, WPARAM(icon))); }

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
};

// A list of strings, each with one caller-defined value. Indexes are zero-based, and LB_ERR (-1)
// reports failure.
class CListBox : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("LISTBOX", "", style, rect, parent, id);
  }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  // With LBS_SORT the string goes to its sorted place, so use the returned index, not the count,
  // for SetItemData.
  int AddString(const char* text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, LPARAM(text))); }
  // Ignores LBS_SORT and puts the string exactly at index; -1 appends it.
  int InsertString(int index, const char* text) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, index, LPARAM(text)));
  }
  // Returns the number of strings left, not the deleted index.
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // For single-selection lists. An index of -1 clears the selection and returns LB_ERR although
  // nothing failed. No LBN_SELCHANGE is sent.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, index)); }
  // An invalid index gives LB_ERR cast to DWORD_PTR, the same as a stored -1.
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, index)); }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, index, data)); }
  // The item's text; empty for an index out of range.
  CString GetText(int index) const;
  // The index counts only with LBS_OWNERDRAWVARIABLE; otherwise pass 0 to set the height of the
  // whole list.
  int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, index, height)); }
  int GetItemRect(int index, RECT* out) const {
    return static_cast<int>(SendMessage(LB_GETITEMRECT, index, LPARAM(out)));
  }

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // For a fixed-height list in a dialog template, Windows asks for the height while creating it,
  // before WM_INITDIALOG. A control adopted there should use SetItemHeight instead.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // Returns negative, zero or positive for the order of two items. Asked for by sorted owner-drawn
  // lists without LBS_HASSTRINGS; the default treats all items as equal.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
  BOOL OnReflectedMeasureItem(LPMEASUREITEMSTRUCT item) override { MeasureItem(item); return TRUE; }
  BOOL OnReflectedCompareItem(LPCOMPAREITEMSTRUCT item, int* result) override {
    *result = CompareItem(item);
    return TRUE;
  }
};

// A list box joined to a selection field. Failures come back as CB_ERR (-1), and indexes follow
// the list box rules.
class CComboBox : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
  }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int AddString(const char* text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, LPARAM(text))); }
  int InsertString(int index, const char* text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, index, LPARAM(text)));
  }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // Passing -1 clears the selection field. No CBN_SELCHANGE is sent, so the caller updates
  // whatever depends on the choice.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, index)); }
  DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, index)); }
  int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, index, data)); }
  // The item's text; empty for an index out of range.
  CString GetLBText(int index) const;
  // Matches the whole string, ignoring case. The search starts after the given index and wraps
  // round; -1 starts at the top.
  int FindStringExact(int after, const char* text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, after, LPARAM(text)));
  }
  // Matches by prefix and selects the hit: "Med" finds "Medium", which FindStringExact would not.
  int SelectString(int after, const char* text) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, after, LPARAM(text)));
  }
  // Index -1 means the selection field; 0 means the list items unless their heights vary.
  int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, index, height)); }
  int GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, index)); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  // A minimum in pixels; the list is never narrower than the combo box itself.
  int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  // The place to free memory kept in item data: it is called for items removed singly, by
  // ResetContent or with the control.
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
  BOOL OnReflectedMeasureItem(LPMEASUREITEMSTRUCT item) override { MeasureItem(item); return TRUE; }
  BOOL OnReflectedCompareItem(LPCOMPAREITEMSTRUCT item, int* result) override {
    *result = CompareItem(item);
    return TRUE;
  }
  BOOL OnReflectedDeleteItem(LPDELETEITEMSTRUCT item) override { DeleteItem(item); return TRUE; }
};

// A scroll bar that is a window of its own, hence SB_CTL throughout, not the bars on a window's
// edge.
class CScrollBar : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SCROLLBAR", "", style, rect, parent, id);
  }
  // The set position; during a thumb drag the live one is nTrackPos from GetScrollInfo.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int position, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, position, redraw); }
  void SetScrollRange(int low, int high, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, low, high, redraw); }
  // The result is the scroll position, not a success flag, so 0 is a normal answer. The caller
  // fills in cbSize and fMask.
  BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE) {
    return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
  }
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const {
    return CWnd::GetScrollInfo(SB_CTL, info, mask);
  }
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
};
