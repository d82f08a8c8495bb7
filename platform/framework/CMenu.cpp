/*
 * Loads, owns and reads menus: Own marks a handle as one to destroy, and DestroyMenu merely lets
 * go of a borrowed one.
 */
#include "framework/CMenu.h"

#include "framework/CWnd.h"
#include "framework/ModuleState.h"

BOOL CMenu::Own(HMENU menu) {
  DestroyMenu();
  m_hMenu = menu;
  m_owned = menu != nullptr;
  return menu != nullptr;
}

BOOL CMenu::LoadMenu(UINT resourceId) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(resourceId), RT_MENU);
  if (!module) return FALSE;
  return Own(::LoadMenuA(module, MAKEINTRESOURCEA(resourceId)));
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  m_owned = false;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  // Read before Detach, which clears the flag.
  bool owned = m_owned;
  HMENU menu = Detach();
  return owned && menu ? ::DestroyMenu(menu) : FALSE;
}

CString CMenu::GetMenuString(UINT item, UINT flags) const {
  CString text;
  // Without a buffer the call gives the length less the terminator: "Open" gives 4, and the second
  // call is told 5.
  int length = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
  if (length <= 0) return text;
  int copied = ::GetMenuStringA(m_hMenu, item, text.GetBuffer(length), length + 1, flags);
  text.ReleaseBuffer(copied > 0 && copied <= length ? copied : 0);
  return text;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
