// Binding of a dialog's member controls to the controls of its template:
// DoDataExchange lists them with DDX_Control, UpdateData runs it.
#pragma once

#include <windows.h>

class CWnd;

class CDataExchange {
public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: from the controls into the members
  BOOL m_bFailed = FALSE;
};

// Adopts the template's control id as control, once; a template without it
// fails the exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
