// A small dialog of the kind the module shows: inputs in public members
// before DoModal, results in them after OK.
#pragma once

#include "framework/Afx.h"

class PatientDialog : public CDialog {
public:
  PatientDialog();

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // OK with an empty name warns and keeps the dialog open; More... opens
  // a second patient dialog over this one, whose name lands in m_more.
  CString m_name;
  bool m_active = false;
  CString m_kind;
  int m_tooth = -1;
  CString m_more;
  // Notifications seen, as a user's actions send them.
  int m_nameChanges = 0;
  int m_kindChanges = 0;
  int m_toothChanges = 0;
  // The thread the dialog ran on.
  DWORD m_thread = 0;
};
