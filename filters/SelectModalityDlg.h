// The choice of the modality one filter is restricted to: a combo box of
// modality codes with their descriptions and an empty entry that lifts the
// restriction.
#pragma once

#include <windows.h>

#include "controls/KCTRLP2StringComboBox.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "framework/CDialog.h"
#include "framework/CString.h"
#include "framework/Collections.h"

class CSelectModalityDlg : public CDialog {
public:
  explicit CSelectModalityDlg(CWnd* parent);

  // Set by the caller before DoModal.
  CString m_prompt;
  // The current code on entry; after IDOK the chosen one ("" for none).
  CString m_modality;
  // The codes offered; empty offers the whole modality table.
  CStringArray m_offeredCodes;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPColorStatic m_promptStatic;
  CKCTRLP2StringComboBox m_modalityCombo;
};
