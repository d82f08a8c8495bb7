#include "app/DialogGuard.h"

#include "support/Translator.h"

void EndDialogAfterInternalError(HWND window) noexcept {
  try {
    // Untranslated: the failure may be the translation itself.
    AssignLastErrorText("An internal error occurred.");
  } catch (...) {
  }
  if (HWND dialog = ::GetAncestor(window, GA_ROOT)) ::EndDialog(dialog, IDCANCEL);
}
