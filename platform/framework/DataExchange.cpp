/*
 * Attaches a member to its template control, skipping members already bound.
 */
#include "framework/DataExchange.h"

#include "framework/CWnd.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->m_bFailed = TRUE;
}
