// Window procedures of the module's dialogs run under the system's message
// dispatch, which nothing thrown may cross: a failure there becomes the
// internal-error text, and the dialog that the window belongs to ends as if
// cancelled.
#pragma once

#include <windows.h>

void EndDialogAfterInternalError(HWND window) noexcept;

template <class Call>
LRESULT RunGuardedWindowProc(HWND window, Call&& call) noexcept {
  try {
    return call();
  } catch (...) {
    EndDialogAfterInternalError(window);
    return 0;
  }
}
