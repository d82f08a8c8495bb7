// The option dialogs of the filter kinds: levels (one to three numbers),
// mask (a mask size and perhaps a level) and trim colour. Each edits the
// filter it is given and writes the new values into it only on OK; a
// kind the dialog does not handle cancels it at once. What each kind
// shows and accepts comes from the kind's description.
#pragma once

#include <windows.h>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "framework/CDialog.h"

class CFilterBaseObject;

class CFilterOptionsDlg : public CDialog {
public:
  // The filter being edited; set before DoModal.
  CFilterBaseObject* m_filter = nullptr;

protected:
  CFilterOptionsDlg(UINT templateId, CWnd* parent);

  BOOL OnInitDialog() override;
  // Shows the filter's values; false for a kind the dialog does not handle.
  virtual bool ShowFilter() = 0;
  // Styles a label and hint pair of statics the dialog adopted.
  void StyleLabels(CKCTRLPColorStatic* label, CKCTRLPColorStatic* hint);
  // The warning of a refused entry; the dialog stays open.
  void RefuseEntry(const char* message);
  int ReadSignedEntry(int editId) const;

  CKCTRLPButtonWithHelp m_okButton;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPColorStatic m_prompt;
};

class CFilterOptions_LevelsDlg : public CFilterOptionsDlg {
public:
  explicit CFilterOptions_LevelsDlg(CWnd* parent);

protected:
  bool ShowFilter() override;
  void OnOK() override;

private:
  CKCTRLPColorStatic m_labels[3];
  CKCTRLPColorStatic m_hints[3];
};

class CFilterOptions_MaskDlg : public CFilterOptionsDlg {
public:
  explicit CFilterOptions_MaskDlg(CWnd* parent);

protected:
  bool ShowFilter() override;
  void OnOK() override;

private:
  CKCTRLPColorStatic m_sizeLabel;
  CKCTRLPColorStatic m_levelLabel;
  CKCTRLPColorStatic m_levelHint;
};

class CFilterOptions_TrimDlg : public CFilterOptionsDlg {
public:
  explicit CFilterOptions_TrimDlg(CWnd* parent);

protected:
  bool ShowFilter() override;
  void OnOK() override;

private:
  CKCTRLPColorStatic m_colorLabel;
  CKCTRLPColorStatic m_toleranceLabel;
};

// Runs the option dialog of the filter's kind on it: IDOK or IDCANCEL, and
// IDOK at once for a kind without parameters.
INT_PTR RunFilterOptionsDialog(CFilterBaseObject* filter, CWnd* parent);
