// Edits the Image Comments of one captured image.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPDialog.h"
#include "framework/Controls.h"

class CKxDicomImageWrapper;

class CEditImageNotesDlg : public CKCTRLPDialog {
public:
  explicit CEditImageNotesDlg(CWnd* parent = nullptr);
  ~CEditImageNotesDlg() override;

  BOOL OnInitDialog() override;
  // Writes the notes into the image's dataset, then ends with IDOK.
  void OnOK() override;

  // In: the image whose notes are edited (the caller keeps it).
  CKxDicomImageWrapper* m_pImageWrapper = nullptr;
  CEdit m_notesEdit;
  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
};
