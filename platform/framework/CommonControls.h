// The comctl32 controls the dialogs bind as members; each member is one message.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/CImageList.h"
#include "framework/CWnd.h"

// A list view in its ANSI form. Rows and columns are addressed by zero-based index, and an index
// is good only until an insertion, deletion or sort moves the rows.
class CListCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWA, "", style, rect, parent, id);
  }
  int GetItemCount() const { return ListView_GetItemCount(m_hWnd); }
  int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int column) { return ListView_DeleteColumn(m_hWnd, column); }
  BOOL SetColumnWidth(int column, int width) { return ListView_SetColumnWidth(m_hWnd, column, width); }
  int GetColumnWidth(int column) const { return ListView_GetColumnWidth(m_hWnd, column); }
  int InsertItem(int index, const char* text, int image = -1);
  // Returns the index the row really got, or -1. A sorted list may place it elsewhere than iItem
  // asks, so later calls for the row should use the returned index.
  int InsertItem(const LVITEMA* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, LPARAM(item)));
  }
  BOOL DeleteItem(int index) { return ListView_DeleteItem(m_hWnd, index); }
  BOOL DeleteAllItems() { return ListView_DeleteAllItems(m_hWnd); }
  BOOL SetItemText(int index, int subItem, const char* text);
  CString GetItemText(int index, int subItem) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  // Returns just the state bits named in mask.
  UINT GetItemState(int index, UINT mask) const { return ListView_GetItemState(m_hWnd, index, mask); }
  // code (LVIR_*) chooses which part of the item to measure; the macro passes it in out->left
  // before the control overwrites it.
  BOOL GetItemRect(int index, RECT* out, UINT code) const { return ListView_GetItemRect(m_hWnd, index, out, code); }
  // The search begins after start, so -1 includes the first row. Feeding each result back in with
  // LVNI_SELECTED walks the selection until -1.
  int GetNextItem(int start, UINT flags) const { return ListView_GetNextItem(m_hWnd, start, flags); }
  // With partialOk set, a row already partly in view is not scrolled.
  BOOL EnsureVisible(int index, BOOL partialOk) { return ListView_EnsureVisible(m_hWnd, index, partialOk); }
  // The caller sets info->pt in client coordinates; the control fills in the rest and the result
  // is -1 when no item is hit.
  int HitTest(LVHITTESTINFO* info) const { return ListView_HitTest(m_hWnd, info); }
  int HitTest(POINT point, UINT* flags = nullptr) const;
  // The macro subtracts 1 from the state image: 2 gives 1 and 1 gives 0. An item with no state
  // image gives -1, which is nonzero too.
  BOOL GetCheck(int index) const { return ListView_GetCheckState(m_hWnd, index); }
  BOOL SetCheck(int index, BOOL check = TRUE);
  // A zero mask replaces the whole set of extended styles, so to add one, combine it with
  // GetExtendedStyle first. Returns the previous set.
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
  }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // kind is an LVSIL_* value, a null list removes the current one, and the previous handle is
  // returned. Without LVS_SHAREIMAGELISTS the list view destroys its image lists along with
  // itself.
  HIMAGELIST SetImageList(CImageList* list, int kind) {
    return ListView_SetImageList(m_hWnd, list ? list->m_hImageList : nullptr, kind);
  }
  // The width covers the text alone; a column needs some padding on top to show it uncut.
  int GetStringWidth(const char* text) const {
    return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, LPARAM(text)));
  }
  int GetSelectionMark() const { return ListView_GetSelectionMark(m_hWnd); }
  UINT GetSelectedCount() const { return ListView_GetSelectedCount(m_hWnd); }
  int GetTopIndex() const { return ListView_GetTopIndex(m_hWnd); }
  int GetCountPerPage() const { return ListView_GetCountPerPage(m_hWnd); }

  // Override to paint rows of an LVS_OWNERDRAWFIXED list; the reflected handler returns TRUE
  // whatever is drawn here.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
};

// A strip of tabs. It does not manage pages: the owner shows and hides them as the selection
// changes.
class CTabCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLA, "", style, rect, parent, id);
  }
  int GetItemCount() const { return TabCtrl_GetItemCount(m_hWnd); }
  int InsertItem(int index, const char* text, int image = -1);
  BOOL DeleteItem(int index) { return TabCtrl_DeleteItem(m_hWnd, index); }
  BOOL DeleteAllItems() { return TabCtrl_DeleteAllItems(m_hWnd); }
  int GetCurSel() const { return TabCtrl_GetCurSel(m_hWnd); }
  // Returns the previous index, or -1. No TCN_SELCHANGE is sent, so the caller must switch the
  // page itself.
  int SetCurSel(int index) { return TabCtrl_SetCurSel(m_hWnd, index); }
  BOOL GetItemRect(int index, RECT* out) const { return TabCtrl_GetItemRect(m_hWnd, index, out); }
  // Between the window rectangle and the display area; larger: window from display.
  void AdjustRect(BOOL larger, RECT* rect) { TabCtrl_AdjustRect(m_hWnd, larger, rect); }
  // Returns the previous list. Unlike a list view, a tab control does not destroy its image list,
  // which stays with its owner.
  HIMAGELIST SetImageList(CImageList* list) {
    return TabCtrl_SetImageList(m_hWnd, list ? list->m_hImageList : nullptr);
  }
  int HitTest(TCHITTESTINFO* info) const { return TabCtrl_HitTest(m_hWnd, info); }

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item) override { DrawItem(item); return TRUE; }
};

// An up-down control, usually paired with a buddy window that displays its position.
class CSpinButtonCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASSA, "", style, rect, parent, id);
  }
  // A low above high is allowed and reverses the direction of the arrows.
  void SetRange32(int low, int high) { SendMessage(UDM_SETRANGE32, low, high); }
  void GetRange32(int& low, int& high) const { SendMessage(UDM_GETRANGE32, WPARAM(&low), LPARAM(&high)); }
  int SetPos32(int position) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, position)); }
  // The position; *error (when given) is set when the buddy's text is no number.
  int GetPos32(BOOL* error = nullptr) const {
    return static_cast<int>(SendMessage(UDM_GETPOS32, 0, LPARAM(error)));
  }
  // Returns the previous buddy, null if there was none.
  HWND SetBuddy(HWND buddy) { return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, WPARAM(buddy))); }
  HWND GetBuddy() const { return reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)); }
};

class CProgressCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASSA, "", style, rect, parent, id);
  }
  // Both limits travel as full 32-bit values, one in each message parameter.
  void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, low, high); }
  // Returns the previous position; a value outside the range is set to the nearest limit.
  int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, position)); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, step)); }
  // Advances by the SetStep amount and starts over after passing the upper limit.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

class CToolTipCtrl : public CWnd {
public:
  // A pop-up owned by the parent (TTS_* styles in style).
  BOOL Create(CWnd* parent, DWORD style = 0);
  // The default text makes the control ask for it through TTN_NEEDTEXT when the tip is about to
  // show.
  BOOL AddTool(CWnd* tool, const char* text = LPSTR_TEXTCALLBACKA, const RECT* rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* tool, UINT_PTR id = 0);
  void UpdateTipText(const char* text, CWnd* tool, UINT_PTR id = 0);
  // ToolInfo sets no TTF_SUBCLASS, so the tip sees a tool's mouse messages only when they are
  // handed in here.
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, LPARAM(msg)); }
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
  // Setting a width also enables multi-line tips; -1 removes the limit.
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  // Only the low 16 bits of ms survive MAKELONG: 70000 would arrive as 4464.
  void SetDelayTime(UINT which, int ms) { SendMessage(TTM_SETDELAYTIME, which, MAKELONG(ms, 0)); }
  void Pop() { SendMessage(TTM_POP); }

private:
  TTTOOLINFOA ToolInfo(CWnd* tool, UINT_PTR id) const;
};
