#include "app/MultiShotDefinitionDlg.h"

// Until the dialog is built, defining shots is declined.
INT_PTR RunMultiShotDefinitionDialog(CKSPToothProgression*) { return IDCANCEL; }
