// The state of one menu item (or one control) brought up to date by the
// window that handles its command, before the menu opens.
#pragma once

#include <windows.h>

class CMenu;
class CWnd;

class CCmdUI {
public:
  virtual ~CCmdUI() = default;

  // Ask target for the item's state (CWnd::OnUpdateCommandUI). With
  // disableIfNoHandler, an item whose state target leaves is enabled only
  // when target handles its command (CWnd::HasCommandHandler). TRUE when
  // target updated it.
  BOOL DoUpdate(CWnd* target, BOOL disableIfNoHandler);

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 off, 1 on
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char* text);

  UINT m_nID = 0;
  UINT m_nIndex = 0;     // position in m_pMenu
  UINT m_nIndexMax = 0;  // item count of m_pMenu, for callers walking it
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;  // set when the item opens a submenu
  CWnd* m_pOther = nullptr;     // a control instead of a menu item
  BOOL m_bEnableChanged = FALSE;
};
