// The dialog base of the program's dialogs: it translates the dialog's
// texts, gives it the host program's icon, paints a registered background
// when asked, keeps the dialog from being sized below its first size, and
// brings menu command states up to date before a pop-up opens. A dialog
// created modeless can be run modally on its existing window (RunModal).
#pragma once

#include <windows.h>

#include "framework/CDialog.h"
#include "framework/CMenu.h"

// A proposed window rectangle kept at least as large as initial: the edge
// being dragged gives way (right or bottom when those are dragged, else left
// or top).
void KeepMinimumWindowSize(UINT edge, RECT* rect, const RECT& initial);

class CKCTRLPDialog : public CDialog {
public:
  // For dialogs built at run time from a template in memory.
  CKCTRLPDialog() = default;
  CKCTRLPDialog(UINT templateId, CWnd* parent);
  ~CKCTRLPDialog() override;

  // Translation, icon, initial rectangle, then the base initialisation.
  BOOL OnInitDialog() override;

  // The modal loop on the existing window; the modal result. With
  // disableOwners the parent (and nothing it did not disable itself) is
  // disabled for the loop and enabled again afterwards, and the dialog is
  // hidden when the loop ends.
  virtual INT_PTR RunModal(BOOL disableOwners);
  // The size below which WM_SIZING does not go, kept as the initial
  // rectangle's right and bottom.
  virtual void SetMinimumSize(int cx, int cy);
  virtual void SetMinTrackSize(int cx, int cy);
  // CCmdUI::DoUpdate for each item of the pop-up, this dialog the target.
  virtual void UpdateMenuCommandUI(CMenu* popup, UINT index, BOOL sysMenu);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSizing(UINT edge, RECT* rect) override;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;

  // Set before OnInitDialog to show this icon instead of the host's; the
  // caller keeps it.
  HICON m_hIcon = nullptr;
  BOOL m_customBackground = FALSE;
  // Negative: the default background of the background manager.
  int m_backgroundId = -1;
  BOOL m_minimumSizeOn = TRUE;
  // Screen rectangle at initialisation; its size is the minimum size.
  RECT m_initialRect{};

private:
  // The host program's icon, when this dialog extracted it.
  HICON m_extractedIcon = nullptr;
};
