/*
 * Prepares the controls, offers the modalities and hands the chosen code back through a member.
 * The caller's values are read while the dialog initialises, after the controls are subclassed, so
 * changing them later has no effect on the box. Cancelling leaves the code as it was on entry.
 */
#include "filters/SelectModalityDlg.h"

#include "controls/ControlStyling.h"
#include "filters/ModalityComboBox.h"
#include "resources/ControlResources.h"
#include "resources/FilterResources.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;

}  // namespace

CSelectModalityDlg::CSelectModalityDlg(CWnd* parent) : CDialog(IDD_SELECT_MODALITY, parent) {}

BOOL CSelectModalityDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_promptStatic.SubclassDlgItem(IDC_FILTER_PROMPT, this);
  m_modalityCombo.SubclassDlgItem(IDC_MODALITY_COMBO, this);
  TranslateWindowTree(this);

  StyleHelpButton(&m_okButton, IDB_BUTTON_OK, kButtonIconAreaColor,
                  Translate("Accepts the changes and returns to the previous screen."));
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kButtonIconAreaColor,
                  Translate("Discards the changes and returns to the previous screen."));
  StyleCaptionStatic(&m_promptStatic, TRUE, TRUE);
  m_promptStatic.SetText(m_prompt);

  m_modalityCombo.SetSecondStringRightAligned(TRUE);
  // If none of the offered codes is in the table, the box holds just the empty entry and OK
  // returns an empty code.
  if (m_offeredCodes.GetSize() == 0)
    FillModalityComboBox(&m_modalityCombo, true, m_modality, false);
  else
    FillModalityComboBoxFromList(&m_modalityCombo, m_offeredCodes, true, m_modality, false);
  MoveWindowToTop(this);
  return TRUE;
}

void CSelectModalityDlg::OnOK() {
  // Read before the base call, which ends the dialog.
  m_modality = GetSelectedModalityFromComboBox(&m_modalityCombo);
  CDialog::OnOK();
}
