// The window base. A CWnd knows its window through m_hWnd and the window
// knows its object: windows the layer creates are subclassed while being
// created, windows adopted from a dialog template by SubclassDlgItem, both
// with comctl32's SetWindowSubclass and the object as reference data.
// FromHandlePermanent is the one lookup; a window the layer does not own
// maps to null. Ask what a window's object is with dynamic_cast.
//
// Dispatch: WindowProc gives each message to a typed virtual handler whose
// base version does the default processing (Default). Notifications a child
// sends its parent (WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM,
// WM_DELETEITEM, WM_CTLCOLOR*, control WM_COMMAND and WM_NOTIFY, a scroll
// bar's WM_HSCROLL/WM_VSCROLL) go to the child's object first
// (OnChildNotify); the parent's handler runs only when the child left them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "framework/CDC.h"
#include "framework/CRect.h"
#include "framework/CString.h"
#include "framework/Collections.h"

class CCmdUI;
class CDataExchange;
class CMenu;
class CScrollBar;
namespace afx {
class OleControlSite;
}

// Parameter types of InvokeHelper, one byte each in a string.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"  // passed as const char*, converted to a BSTR
#define VTS_BOOL "\x0B"

class CWnd : public CObject {
public:
  CWnd();
  // A window the layer created is destroyed with its object; an adopted one
  // is given back its own procedure.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Null for a window of another thread, as objects are used on their
  // window's thread only.
  static CWnd* FromHandlePermanent(HWND window);

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // Creation. The object receives every message from WM_NCCREATE on.
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, LPVOID createParam = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT idOrMenu, LPVOID createParam = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w, int h,
                HWND parent, HMENU idOrMenu, LPVOID createParam = nullptr);
  virtual BOOL DestroyWindow();
  // Before the window is made: a class may change what it is made with;
  // FALSE makes no window.
  virtual BOOL PreCreateWindow(CREATESTRUCTA&) { return TRUE; }
  // An ActiveX control by class identifier (CoCreateInstance), activated in
  // place in a child window of parent that this object then is; its events
  // go to parent's OnControlEvent. FALSE, with nothing left, when the control
  // cannot be made; GetLastError then holds the failure's HRESULT.
  BOOL CreateControl(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  IUnknown* GetControlUnknown() const;
  // A dispatch call on the hosted control. paramInfo lists the argument
  // types (VTS_*) of the variable arguments; the result of type resultType
  // is stored in *result: long (VT_I4), short (VT_I2), BOOL (VT_BOOL),
  // double (VT_R8) or CString (VT_BSTR); VT_EMPTY for none. On failure the
  // result is zero or empty and the HRESULT says why.
  HRESULT InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result, const BYTE* paramInfo, ...);
  // Adoption of an existing window of this thread, e.g. a dialog's control.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // Right after an existing window is adopted, before its next message.
  virtual void PreSubclassWindow() {}

  // Runs DoDataExchange; FALSE when an exchange failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // Dispatch.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled.
  LRESULT Default();
  // Called for messages a parent reflects to this child; TRUE when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Before a message of a layer-run modal loop is dispatched; TRUE eats it.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // After the window is gone (m_hWnd already null); the object is no longer used.
  virtual void PostNcDestroy() {}

  // Typed handlers; the base versions do the default processing.
  virtual int OnCreate(LPCREATESTRUCTA cs);
  virtual void OnDestroy() { Default(); }
  virtual void OnClose() { Default(); }
  virtual void OnPaint() { Default(); }
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnSizing(UINT edge, RECT* rect);
  virtual void OnMove(int x, int y);
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnEnable(BOOL enable);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSetFocus(HWND previous);
  virtual void OnKillFocus(HWND next);
  virtual void OnCaptureChanged(HWND capturing);
  virtual BOOL OnSetCursor(HWND window, UINT hitTest, UINT message);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDblClk(UINT flags, CPoint point);
  virtual void OnMButtonDown(UINT flags, CPoint point);
  virtual void OnMButtonUp(UINT flags, CPoint point);
  virtual void OnMButtonDblClk(UINT flags, CPoint point);
  // The point is in screen coordinates, as the message gives it.
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual UINT OnGetDlgCode();
  // bar is the scroll-bar control's object, or null for the window's own bars.
  virtual void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  virtual void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  virtual void OnContextMenu(HWND window, CPoint point);
  // popup is borrowed for the call.
  virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  virtual void OnSysColorChange();
  virtual void OnDropFiles(HDROP drop);
  // A command (menu, accelerator or a control's notification the control
  // left); TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Command state for menus (CCmdUI::DoUpdate): TRUE when this window set
  // the item's state; HasCommandHandler says whether it acts on the command.
  virtual BOOL OnUpdateCommandUI(CCmdUI* item);
  virtual BOOL HasCommandHandler(UINT id) const;
  // Parent's handlers for what its children left.
  virtual HBRUSH OnCtlColor(CDC* dc, HWND control, UINT type);
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  virtual int OnCompareItem(int id, LPCOMPAREITEMSTRUCT item);

  // Reflected to this child by its parent; the base versions leave them.
  // A non-null brush handles WM_CTLCOLOR*.
  virtual HBRUSH CtlColor(CDC* dc, UINT type);
  virtual BOOL OnReflectedCommand(UINT code);
  virtual BOOL OnReflectedNotify(NMHDR* header, LRESULT* result);
  virtual BOOL OnReflectedScroll(UINT message, UINT code, UINT position);
  // Owner drawing; the owner-drawable controls draw in their DrawItem.
  virtual BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT item);
  virtual BOOL OnReflectedMeasureItem(LPMEASUREITEMSTRUCT item);
  virtual BOOL OnReflectedCompareItem(LPCOMPAREITEMSTRUCT item, int* result);
  // WM_DELETEITEM of an owner-drawn list: the owner frees the item's data.
  virtual BOOL OnReflectedDeleteItem(LPDELETEITEMSTRUCT item);
  // An event of a hosted child control; the arguments are in reverse order,
  // as in every DISPPARAMS. TRUE when handled.
  virtual BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params);

  // One Win32 call each.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
  }
  BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, w, h, repaint);
  }
  BOOL MoveWindow(const RECT* r, BOOL repaint = TRUE) {
    return MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, w, h, flags);
  }
  void GetWindowRect(RECT* out) const { ::GetWindowRect(m_hWnd, out); }
  void GetClientRect(RECT* out) const { ::GetClientRect(m_hWnd, out); }
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(RECT* r) const;
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(RECT* r) const;
  void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
  CString GetWindowText() const;
  void GetWindowText(CString& out) const { out = GetWindowText(); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, WPARAM(font), redraw); }
  void SetFont(const CFont* font, BOOL redraw = TRUE) { SetFont(HFONT(*font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Handles, not objects: the layer makes no temporary objects for windows
  // it does not own (FromHandlePermanent gives the object when there is one).
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND SetParent(HWND parent) { return ::SetParent(m_hWnd, parent); }
  void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
  CString GetDlgItemText(int id) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, ok, isSigned);
  }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
  BOOL SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu); }
  // WM_DROPFILES (OnDropFiles) on or off, as DragAcceptFiles does it.
  void DragAcceptFiles(BOOL accept = TRUE) { ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0); }
  HICON SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big, LPARAM(icon))); }

  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
  }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  HWND SetCapture() { return ::SetCapture(m_hWnd); }
  static BOOL ReleaseCapture() { return ::ReleaseCapture(); }
  static HWND GetCapture() { return ::GetCapture(); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  static HWND GetFocus() { return ::GetFocus(); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

  int SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw = TRUE) {
    return ::SetScrollInfo(m_hWnd, bar, info, redraw);
  }
  BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
  int SetScrollPos(int bar, int position, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, position, redraw); }
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  BOOL SetScrollRange(int bar, int low, int high, BOOL redraw = TRUE) {
    return ::SetScrollRange(m_hWnd, bar, low, high, redraw);
  }
  BOOL ShowScrollBar(int bar, BOOL show = TRUE) { return ::ShowScrollBar(m_hWnd, bar, show); }
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, bar, arrows); }
  void ScrollWindow(int dx, int dy, const RECT* scrollRect = nullptr, const RECT* clipRect = nullptr) {
    ::ScrollWindow(m_hWnd, dx, dy, scrollRect, clipRect);
  }

  HWND m_hWnd = nullptr;

private:
  friend struct WndAccess;
  void Attach(HWND window, bool created);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void DetachAfterDestroy();

  std::unique_ptr<afx::OleControlSite> m_pCtrlSite;
  bool m_created = false;  // destroyed with the object
  UINT m_message = 0;      // the message being handled, for Default
  WPARAM m_wParam = 0;
  LPARAM m_lParam = 0;
};

// Gives a message of a layer-run loop to PreTranslateMessage of the target's
// object and then of its parents' objects; TRUE when one of them ate it.
BOOL AfxPreTranslateMessage(MSG* msg);

namespace afx {
// While it lives, the next window this thread creates is subclassed for the
// object before its first message. Used by CWnd and CDialog creation.
class CreateHookScope {
public:
  explicit CreateHookScope(CWnd* window);
  ~CreateHookScope();
  CreateHookScope(const CreateHookScope&) = delete;
  CreateHookScope& operator=(const CreateHookScope&) = delete;

private:
  CWnd* m_pPrevious;
};
}  // namespace afx
