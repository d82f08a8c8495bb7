// Asks whether the next capture is a single image or a progression.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "controls/KCTRLPColorStatic.h"
#include "framework/Afx.h"

class CSingleOrProgressionDlg : public CDialog {
public:
  explicit CSingleOrProgressionDlg(CWnd* parent = nullptr);
  ~CSingleOrProgressionDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // Enter chooses nothing: only the two choice buttons and Cancel end it.
  void OnOK() override;

  // After IDOK: 1 a single image, 2 a progression.
  UINT m_nCaptureChoice = 1;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPButtonWithHelp m_singleButton;
  CKCTRLPButtonWithHelp m_progressionButton;
  CKCTRLPColorStatic m_caption;
  CKCTRLPCheckBox m_showLayoutsCheck;

private:
  void Choose(UINT choice);
};
