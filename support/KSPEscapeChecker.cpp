/*
 * Detects Escape during long work, either from the calling thread's queued messages or from the
 * key state.
 */
#include "support/KSPEscapeChecker.h"

#include <vector>

CKSPEscapeChecker GlobalEscapeChecker;

uint32_t CKSPEscapeChecker::CheckForEscape() {
  std::vector<MSG> kept;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_ESCAPE) {
      m_abort = 1;
      continue;
    }
    // Held back until the queue is drained; posted at once, the message would be found again by
    // the next PeekMessageA and the loop would not end.
    kept.push_back(msg);
  }
  // Back in their order; time and cursor position are not kept.
  for (const MSG& m : kept) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
  return m_abort;
}

bool EscapePressedInThisProcess() {
  if (!(GetAsyncKeyState(VK_ESCAPE) & 1)) return false;
  DWORD process = 0;
  HWND foreground = GetForegroundWindow();
  if (foreground) GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}
