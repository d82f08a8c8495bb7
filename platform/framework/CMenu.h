// A menu. Constructed over a handle it borrows it; LoadMenu, CreateMenu and
// CreatePopupMenu give it one it destroys.
#pragma once

#include <windows.h>

#include "framework/CString.h"

class CWnd;

class CMenu {
public:
  CMenu() = default;
  explicit CMenu(HMENU borrowed) : m_hMenu(borrowed) {}
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  // From the module that holds the menu resource.
  BOOL LoadMenu(UINT resourceId);
  BOOL CreateMenu() { return Own(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Own(::CreatePopupMenu()); }
  BOOL Attach(HMENU menu) { return Own(menu); }
  HMENU Detach();
  BOOL DestroyMenu();

  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  CString GetMenuString(UINT item, UINT flags) const;
  // The submenu, borrowed from this menu; null when there is none.
  HMENU GetSubMenu(int position) const { return ::GetSubMenu(m_hMenu, position); }
  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr) {
    return ::AppendMenuA(m_hMenu, flags, idOrPopup, text);
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr) {
    return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr) {
    return ::ModifyMenuA(m_hMenu, position, flags, idOrPopup, text);
  }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  UINT EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
  DWORD CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
  }
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
  // With TPM_RETURNCMD the chosen command (0 for none), else whether it ran.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

  HMENU m_hMenu = nullptr;

private:
  BOOL Own(HMENU menu);
  bool m_owned = false;
};
