/*
 * Wraps each capture dialog in a function that builds it, runs it modally and copies its answers
 * into plain structures, so callers need not know the dialog classes. Answers are copied only on
 * IDOK, so after a cancel the caller's structure still holds its earlier values.
 */
#include "app/CaptureDialogs.h"

#include "app/CaptureParameters.h"
#include "app/ProgressionCaptureDlg.h"
#include "app/SelectProgressionDlg.h"
#include "app/SelectTeethDlg.h"
#include "app/SingleOrProgressionDlg.h"
#include "app/SingleOrProgressionDlgEx.h"
#include "support/Translator.h"

INT_PTR RunSelectTeethDialog(CWnd* parent, uint32_t chartType, TeethChoice* out) {
  CSelectTeethDlg dialog(parent);
  // Goes in as the starting chart and is read back afterwards.
  dialog.m_chartType = chartType;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && out) {
    out->permanentMask = dialog.m_permanentMask;
    out->deciduousMask = dialog.m_deciduousMask;
    out->chartType = dialog.m_chartType;
  }
  return result;
}

INT_PTR RunSingleOrProgressionDialog(CWnd* parent, CaptureChoice* out) {
  CSingleOrProgressionDlg dialog(parent);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && out) out->choice = dialog.m_nCaptureChoice;
  return result;
}

INT_PTR RunSingleOrProgressionDialogEx(CWnd* parent, CaptureChoice* out) {
  CSingleOrProgressionDlgEx dialog(parent, GetPatientTeethSpecies());
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && out) {
    // Teeth and progression file are both copied whatever was chosen; the caller uses the part
    // that fits choice.
    out->choice = dialog.m_nCaptureChoice;
    out->teeth.permanentMask = dialog.m_permanentMask;
    out->teeth.deciduousMask = dialog.m_deciduousMask;
    out->teeth.chartType = dialog.m_chartType;
    out->progressionFile = dialog.m_strProgressionFile;
  }
  return result;
}

INT_PTR RunSelectProgressionDialog(CWnd* parent, CString* progressionFile) {
  CSelectProgressionDlg dialog(parent, GetPatientTeethSpecies());
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK && progressionFile) *progressionFile = dialog.m_strProgressionFile;
  return result;
}

INT_PTR RunProgressionCaptureDialog(CWnd* parent, const char* progressionFile, bool* endedAtStart) {
  CProgressionCaptureDlg dialog(parent);
  // A null name is passed on as an empty string.
  dialog.m_strProgressionFile = progressionFile ? progressionFile : "";
  const INT_PTR result = dialog.DoModal();
  if (result == -1) AssignLastErrorText(Translate("An internal error occurred."));
  // Written for every result, because IDCANCEL alone cannot tell a user's cancel from a dialog
  // that ended itself.
  if (endedAtStart) *endedAtStart = dialog.m_endedAtStart;
  return result;
}
