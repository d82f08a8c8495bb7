// The about box: the product with its version, the legal notice and the
// trademarks, over the product's picture; closed by its one button.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPDialog.h"
#include "controls/KCTRLPGraphicButtonListCtrl.h"

class CQVAboutDlg : public CKCTRLPDialog {
public:
  explicit CQVAboutDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CKCTRLPButtonWithHelp m_closeButton;
  CKCTRLPGraphicButtonListCtrl m_entries;

private:
  // The list takes the place and the id of the template's placeholder.
  bool CreateEntryList();
  void AddEntries();
};
