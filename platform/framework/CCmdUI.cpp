/*
 * Carries a command's state to a menu item, addressed by position, or else to a control; the menu
 * wins when both are set.
 */
#include "framework/CCmdUI.h"

#include "framework/CMenu.h"
#include "framework/CWnd.h"

BOOL CCmdUI::DoUpdate(CWnd* target, BOOL disableIfNoHandler) {
  // Enable sets this flag, so after the handler has run it tells whether the handler decided the
  // state itself.
  m_bEnableChanged = FALSE;
  BOOL updated = target ? target->OnUpdateCommandUI(this) : FALSE;
  // Without a target the item is disabled.
  if (disableIfNoHandler && !m_bEnableChanged) Enable(target && target->HasCommandHandler(m_nID));
  return updated;
}

void CCmdUI::Enable(BOOL on) {
  m_bEnableChanged = TRUE;
  if (m_pMenu) {
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  } else if (m_pOther) {
    m_pOther->EnableWindow(on);
  }
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    m_pOther->SendMessage(BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED);
  }
}

void CCmdUI::SetRadio(BOOL on) {
  if (m_pMenu && on) {
    // The range is this one item, so it gets the radio mark and its neighbours keep theirs; the
    // group's other items need their own SetRadio(FALSE).
    m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
  } else {
    SetCheck(on ? 1 : 0);
  }
}

void CCmdUI::SetText(const char* text) {
  if (m_pMenu) {
    // ModifyMenu would drop the item's state bits: keep them.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_CHECKED | MF_DISABLED | MF_GRAYED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}
