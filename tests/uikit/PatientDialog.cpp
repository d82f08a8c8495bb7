/*
 * Runs a modal patient form whose controls are filled from the members at the start and read back
 * on OK. In between, OnCommand counts the change notifications and can open a second form on top
 * of this one. The members keep their old values if the dialog is cancelled, since only OnOK
 * copies the fields back.
 */
#include "PatientDialog.h"

#include "UiKitTestResources.h"
#include "support/MessageBoxes.h"

PatientDialog::PatientDialog() : CDialog(IDD_PATIENT) {}

BOOL PatientDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_thread = GetCurrentThreadId();
  SetDlgItemText(IDC_NAME, m_name);
  CheckDlgButton(IDC_ACTIVE, m_active ? BST_CHECKED : BST_UNCHECKED);
  for (const char* kind : {"Human", "Canine", "Feline"}) ::SendDlgItemMessageA(m_hWnd, IDC_KIND, CB_ADDSTRING, 0, LPARAM(kind));
  for (const char* tooth : {"11", "12", "13", "14", "15", "16"}) {
    ::SendDlgItemMessageA(m_hWnd, IDC_TEETH, LB_ADDSTRING, 0, LPARAM(tooth));
  }
  // Setting the name above makes the edit control send EN_CHANGE, which OnCommand counts. Starting
  // again from zero leaves only later edits.
  m_nameChanges = 0;
  return TRUE;
}

void PatientDialog::OnOK() {
  if (GetDlgItemText(IDC_NAME).IsEmpty()) {
    MessageBoxWarning("Patient", "Enter a name.");
    return;
  }
  m_name = GetDlgItemText(IDC_NAME);
  m_active = IsDlgButtonChecked(IDC_ACTIVE) == BST_CHECKED;
  int kind = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_KIND, CB_GETCURSEL, 0, 0));
  // With nothing selected CB_GETCURSEL gives -1, which becomes an empty kind; the tooth below
  // simply keeps the -1.
  m_kind = kind >= 0 ? GetDlgItemText(IDC_KIND) : CString();
  m_tooth = static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_TEETH, LB_GETCURSEL, 0, 0));
  CDialog::OnOK();
}

BOOL PatientDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (MAKELONG(LOWORD(wParam), HIWORD(wParam))) {
    case MAKELONG(IDC_NAME, EN_CHANGE):
      ++m_nameChanges;
      // Counted notifications still go on to CDialog::OnCommand; only the More button is finished
      // here.
      break;
    case MAKELONG(IDC_KIND, CBN_SELCHANGE):
      ++m_kindChanges;
      break;
    case MAKELONG(IDC_TEETH, LBN_SELCHANGE):
      ++m_toothChanges;
      break;
    case MAKELONG(IDC_MORE, BN_CLICKED): {
      PatientDialog more;
      more.m_pParentWnd = this;
      if (more.DoModal() == IDOK) m_more = more.m_name;
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}
