// A property sheet embedded as a control: made as a child of a placeholder
// window in a dialog, it moves itself into the placeholder's parent over
// the placeholder's rectangle. Without its tab row the dialog's own buttons
// choose the page, which then fills the whole control.
#pragma once

#include <windows.h>

#include "framework/CPropertySheet.h"
#include "support/KSPBackground.h"

class CKCTRLPPropertySheetControl : public CPropertySheet {
public:
  explicit CKCTRLPPropertySheetControl(UINT selectPage = 0);

  // 0 without a placeholder or without WS_CHILD in the style.
  BOOL Create(CWnd* placeholder, DWORD style, DWORD exStyle) override;
  // Never modal: IDCANCEL, showing nothing.
  INT_PTR DoModal() override { return IDCANCEL; }
  BOOL OnInitDialog() override;
  BOOL SetActivePage(int index) override;
  BOOL SetActivePage(CPropertyPage* page) override;

  // May be called before the control is made.
  void HideTabs();

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // Ctrl+Tab never switches pages.
  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_tabsHidden = 0;
  UINT m_stretchPages = 0;
  CKSPBackground m_background;

private:
  // The active page over the whole client without tabs, or stretched to
  // the right and bottom edges with stretch pages.
  void LayOutActivePage();
};
