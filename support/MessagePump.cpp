/*
 * Empties the calling thread's message queue without waiting for new messages, and unpacks the
 * position of the last one.
 */
#include "support/MessagePump.h"

void PumpPendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    // Removing a WM_PAINT does not validate its window, so continuing undispatched would fetch it
    // again and again.
    if (msg.message == WM_PAINT) return;
    DispatchMessageA(&msg);
  }
}

POINT GetMessagePoint() {
  const DWORD pos = GetMessagePos();
  POINT point;
  // The cast keeps the sign for monitors left of the primary one: 0xFFF6 becomes -10.
  point.x = static_cast<short>(LOWORD(pos));
  point.y = static_cast<short>(HIWORD(pos));
  return point;
}
