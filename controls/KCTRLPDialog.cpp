/*
 * Prepares a dialog when it is initialised, then handles its background, sizing and menu messages
 * while it is open. OnInitDialog records the window rectangle, and OnSizing later holds a drag to
 * that rectangle's size. A pop-up about to open has its items walked and each command updated with
 * the dialog as target, even if updates remove items on the way. RunModal wraps a modal loop
 * around the existing window and undoes its disabling in a fixed order afterwards.
 */
#include "controls/KCTRLPDialog.h"

#include <shellapi.h>

#include "framework/CCmdUI.h"
#include "framework/CWinApp.h"
#include "framework/ModuleState.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/KSPProcess.h"
#include "support/Translator.h"

namespace {

// ExtractIcon gives 1 for a file that is no executable.
HICON ExtractHostProgramIcon() {
  const char* hostPath = CommandLine.GetArgument(0);
  if (!hostPath || !*hostPath) return nullptr;
  HICON icon = ::ExtractIconA(AfxGetInstanceHandle(), hostPath, 0);
  return reinterpret_cast<UINT_PTR>(icon) <= 1 ? nullptr : icon;
}

void EnableModelessWindows(BOOL enable) {
  if (CWinApp* app = AfxGetApp()) app->EnableModeless(enable);
}

// GetMenuItemID gives 0 for a separator and 0xFFFFFFFF for an item that opens a submenu; neither
// names a command.
bool IsMenuCommandId(UINT id) { return id != 0 && id != 0xFFFFFFFFu; }

// Where the walk goes on after the item at done with that id, when the
// update left count items of the countBefore there were. Items removed
// before it move it up; when it went itself, the walk resumes where it could
// have moved to, so an item may be updated twice but none is skipped.
UINT NextMenuIndex(CMenu* popup, UINT done, UINT id, UINT countBefore) {
  UINT count = popup->GetMenuItemCount();
  if (count >= countBefore) return done + 1;
  // Say item 3 of 6 was updated and 5 are left: removed is 1 and first is 2. If the id is now at
  // 2, the walk goes on at 3; if it is at neither 2 nor 3, the item itself went and the walk
  // resumes at 2.
  UINT removed = countBefore - count;
  UINT first = done >= removed ? done - removed : 0;
  for (UINT i = first; i <= done && i < count; ++i)
    if (popup->GetMenuItemID(static_cast<int>(i)) == id) return i + 1;
  return first;
}

}  // namespace

CKCTRLPDialog::CKCTRLPDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CKCTRLPDialog::~CKCTRLPDialog() {
  // Only an icon extracted here is destroyed; one the caller put in m_hIcon stays the caller's.
  if (m_extractedIcon) ::DestroyIcon(m_extractedIcon);
}

BOOL CKCTRLPDialog::OnInitDialog() {
  TranslateWindowTree(this);
  if (!m_hIcon) {
    // Kept in its own member, so a second initialisation reuses the icon and the destructor knows
    // which one to free.
    if (!m_extractedIcon) m_extractedIcon = ExtractHostProgramIcon();
    m_hIcon = m_extractedIcon;
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // Writes the whole rectangle, so a size given to SetMinimumSize before initialisation does not
  // last.
  GetWindowRect(&m_initialRect);
  return CDialog::OnInitDialog();
}

INT_PTR CKCTRLPDialog::RunModal(BOOL disableOwners) {
  HWND parent = nullptr;
  bool parentDisabled = false;
  HWND topChild = nullptr;
  bool topChildWasEnabled = false;
  if (disableOwners) {
    // The dialog's first child window. Its enabled state is noted before anything is disabled, so
    // that it is enabled afterwards only if it was so before.
    topChild = ::GetWindow(m_hWnd, GW_CHILD);
    topChildWasEnabled = topChild && ::IsWindowEnabled(topChild);
    EnableModelessWindows(FALSE);
    parent = GetParent();
    // A parent another modal window has disabled stays that window's to enable.
    if (parent && parent != ::GetDesktopWindow() && ::IsWindowEnabled(parent)) {
      ::EnableWindow(parent, FALSE);
      parentDisabled = true;
    }
    EnableWindow(TRUE);
  }

  DWORD flags = MLF_SHOWONIDLE;
  // A dialog with DS_NOIDLEMSG does not want its owner to get WM_ENTERIDLE, and the loop has to be
  // told so.
  if (GetStyle() & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
  INT_PTR result = RunModalLoop(flags);

  if (disableOwners) {
    // Read before the dialog is hidden, since hiding it can change which window is active.
    bool wasActive = m_hWnd && ::GetActiveWindow() == m_hWnd;
    if (m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The parent is enabled before it is activated below, as a disabled window could not take the
    // input. The IsWindow tests cover windows destroyed during the loop.
    if (parentDisabled && ::IsWindow(parent)) ::EnableWindow(parent, TRUE);
    if (topChildWasEnabled && ::IsWindow(topChild)) ::EnableWindow(topChild, TRUE);
    if (wasActive && parent && ::IsWindow(parent)) ::SetActiveWindow(parent);
    EnableModelessWindows(TRUE);
  }
  return result;
}

void CKCTRLPDialog::SetMinimumSize(int cx, int cy) {
  // The left and top stay; only the differences matter, as KeepMinimumWindowSize uses the
  // rectangle for its width and height.
  m_initialRect.right = m_initialRect.left + cx;
  m_initialRect.bottom = m_initialRect.top + cy;
}

void CKCTRLPDialog::SetMinTrackSize(int cx, int cy) { SetMinimumSize(cx, cy); }

// The index and the system menu flag are ignored, so a window menu goes through the same walk as
// the others.
void CKCTRLPDialog::UpdateMenuCommandUI(CMenu* popup, UINT, BOOL) {
  if (!popup || !popup->GetSafeHmenu()) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = popup->GetMenuItemCount();
  state.m_nIndex = 0;
  while (state.m_nIndex < state.m_nIndexMax) {
    UINT done = state.m_nIndex;
    state.m_nID = popup->GetMenuItemID(static_cast<int>(done));
    if (state.m_nID == 0xFFFFFFFFu) {
      // A submenu's item stands for its first command.
      CMenu subMenu(popup->GetSubMenu(static_cast<int>(done)));
      UINT firstId = subMenu.GetSafeHmenu() ? subMenu.GetMenuItemID(0) : 0;
      if (IsMenuCommandId(firstId)) {
        state.m_nID = firstId;
        state.m_pSubMenu = &subMenu;
        state.DoUpdate(this, TRUE);
      }
      // subMenu ends with this block, so the pointer to it must not stay in state for the next
      // item.
      state.m_pSubMenu = nullptr;
    } else if (state.m_nID != 0) {  // 0: a separator
      state.DoUpdate(this, FALSE);
    }
    // The update may have added or removed items, so both the next index and the count are worked
    // out afresh from the menu.
    state.m_nIndex = NextMenuIndex(popup, done, state.m_nID, state.m_nIndexMax);
    state.m_nIndexMax = popup->GetMenuItemCount();
  }
}

LRESULT CKCTRLPDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYDRAGICON) return reinterpret_cast<LRESULT>(m_hIcon);
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CKCTRLPDialog::OnEraseBkgnd(CDC* dc) {
  if (!m_customBackground) return CDialog::OnEraseBkgnd(dc);
  // The sign is tested before the cast, which would turn -1 into a very large id.
  bool painted = m_backgroundId >= 0
                     ? CKSPBackgroundBitmapManager::PaintBackground(static_cast<UINT>(m_backgroundId), 0, this, dc)
                     : CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc);
  // With nothing registered the system's dialog face keeps the area painted.
  return painted ? TRUE : CDialog::OnEraseBkgnd(dc);
}

void KeepMinimumWindowSize(UINT edge, RECT* rect, const RECT& initial) {
  if (!rect) return;
  const int minWidth = initial.right - initial.left;
  const int minHeight = initial.bottom - initial.top;
  // With a minimum width of 300 and a proposed 100 to 350, dragging the right edge gives 100 to
  // 400 and dragging the left gives 50 to 350, so the opposite edge stays put. Height is handled
  // separately, which lets a corner drag correct both.
  if (rect->right - rect->left < minWidth) {
    if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
      rect->right = rect->left + minWidth;
    else
      rect->left = rect->right - minWidth;
  }
  if (rect->bottom - rect->top < minHeight) {
    if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
      rect->bottom = rect->top + minHeight;
    else
      rect->top = rect->bottom - minHeight;
  }
}

void CKCTRLPDialog::OnSizing(UINT edge, RECT* rect) {
  if (!m_minimumSizeOn || !rect) {
    CDialog::OnSizing(edge, rect);
    return;
  }
  // rect is the system's own proposal, changed in place, so the drag stops at the minimum. The
  // base handler is not called in this case.
  KeepMinimumWindowSize(edge, rect, m_initialRect);
}

void CKCTRLPDialog::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  UpdateMenuCommandUI(popup, index, sysMenu);
}
