#include "app/CaptureDialogs.h"

#include "support/Translator.h"

namespace {

INT_PTR NotAvailable(const char* text) {
  AssignLastErrorText(Translate(text));
  return -1;
}

}  // namespace

INT_PTR RunSelectTeethDialog(CWnd*, uint32_t, TeethChoice*) {
  return NotAvailable("The teeth selection is not available yet.");
}

INT_PTR RunSingleOrProgressionDialog(CWnd*, CaptureChoice*) {
  return NotAvailable("The capture choice is not available yet.");
}

INT_PTR RunSingleOrProgressionDialogEx(CWnd*, CaptureChoice*) {
  return NotAvailable("The capture choice is not available yet.");
}

INT_PTR RunSelectProgressionDialog(CWnd*, CString*) {
  return NotAvailable("The progression selection is not available yet.");
}

INT_PTR RunProgressionCaptureDialog(CWnd*, const char*) {
  return NotAvailable("Progression capture is not available yet.");
}
