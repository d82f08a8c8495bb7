/*
 * Fits the active page to the control in one of three ways: filling the client when the tabs are
 * hidden, stretched to the right and bottom edges, or left where the base class put it.
 * LayOutActivePage makes that choice, and initialisation, page changes, resizing and HideTabs all
 * end in it. It reads the flags on each call, so they can be set before the window exists.
 */
#include "controls/KCTRLPPropertySheetControl.h"

#include "support/Translator.h"

CKCTRLPPropertySheetControl::CKCTRLPPropertySheetControl(UINT selectPage) : CPropertySheet("", nullptr, selectPage) {}

BOOL CKCTRLPPropertySheetControl::Create(CWnd* placeholder, DWORD style, DWORD exStyle) {
  // WS_CHILD is required because OnInitDialog takes the window's parent to be the placeholder.
  if (!placeholder || !placeholder->m_hWnd || !(style & WS_CHILD)) return 0;
  return CPropertySheet::Create(placeholder, style, exStyle);
}

BOOL CKCTRLPPropertySheetControl::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  // Together these styles let the outer dialog's Tab navigation go into the sheet's own controls.
  ModifyStyle(0, DS_CONTROL);
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  TranslateTabCtrl(&m_tabCtrl);
  // Read before SetParent, after which the placeholder is no longer the parent.
  HWND placeholder = GetParent();
  HWND dialog = ::GetParent(placeholder);
  if (placeholder && dialog) {
    CRect area;
    ::GetWindowRect(placeholder, &area);
    ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&area.left));
    ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&area.right));
    SetParent(dialog);
    // On top in the z-order, since the placeholder still occupies the same area.
    SetWindowPos(HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_SHOWWINDOW);
  }
  if (m_tabsHidden) {
    m_tabCtrl.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  LayOutActivePage();
  return result;
}

BOOL CKCTRLPPropertySheetControl::SetActivePage(int index) {
  // The base class switches first; the page now showing may not have been fitted to the current
  // size.
  const BOOL result = CPropertySheet::SetActivePage(index);
  if (result && m_hWnd) LayOutActivePage();
  return result;
}

BOOL CKCTRLPPropertySheetControl::SetActivePage(CPropertyPage* page) {
  // Goes through the index overload so that this path also lays out the page.
  return SetActivePage(GetPageIndex(page));
}

void CKCTRLPPropertySheetControl::HideTabs() {
  m_tabsHidden = 1;
  if (!m_hWnd) return;
  m_tabCtrl.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  LayOutActivePage();
}

BOOL CKCTRLPPropertySheetControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Runs before the layout, which then works on the page that is active after the tab change.
  const BOOL handled = CPropertySheet::OnNotify(wParam, lParam, result);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_tabCtrl.m_hWnd && header->code == TCN_SELCHANGE) LayOutActivePage();
  return handled;
}

void CKCTRLPPropertySheetControl::OnSize(UINT type, int cx, int cy) {
  CPropertySheet::OnSize(type, cx, cy);
  // A size message can arrive before the tab control has been created.
  if (!m_tabCtrl.m_hWnd) return;
  if (!m_tabsHidden && m_stretchPages) {
    CRect tabs;
    m_tabCtrl.GetWindowRect(&tabs);
    m_tabCtrl.SetWindowPos(nullptr, 0, 0, cx, tabs.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LayOutActivePage();
}

void CKCTRLPPropertySheetControl::LayOutActivePage() {
  CPropertyPage* page = GetActivePage();
  if (!page || !page->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_tabsHidden) {
    page->MoveWindow(&client);
  } else if (m_stretchPages) {
    CRect placed;
    page->GetWindowRect(&placed);
    ScreenToClient(&placed);
    // The top left corner stays, below the tabs: a page at (4, 24) in a 300 by 200 client becomes
    // 296 by 176.
    page->MoveWindow(placed.left, placed.top, client.right - placed.left, client.bottom - placed.top);
  }
}

BOOL CKCTRLPPropertySheetControl::OnEraseBkgnd(CDC* dc) {
  const bool painted = m_background.PaintClipBox(this, dc);
  // Without tabs the page covers the whole client, so erasing behind it would only cause flicker.
  if (painted || m_tabsHidden) return 1;
  return CPropertySheet::OnEraseBkgnd(dc);
}

BOOL CKCTRLPPropertySheetControl::PreTranslateMessage(MSG* msg) {
  const bool keyOrChar = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
  // VK_TAB and the tab character are both 9, so one comparison serves the key messages and
  // WM_CHAR.
  if (keyOrChar && msg->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) return TRUE;
  return CPropertySheet::PreTranslateMessage(msg);
}
