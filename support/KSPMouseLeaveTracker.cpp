/*
 * Posts one entered message per visit and requests the leave notification, with m_tracking
 * blocking repeats until Reset.
 */
#include "support/KSPMouseLeaveTracker.h"

#include "framework/CWnd.h"

void CKSPMouseLeaveTracker::OnMouseMoveHwnd(HWND window, WPARAM keyFlags, int x, int y) {
  if (window == nullptr || !IsWindow(window) || m_tracking) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  track.dwHoverTime = HOVER_DEFAULT;
  TrackMouseEvent(&track);
  m_tracking = true;
  // LOWORD yields y here, unlike in the system's mouse messages: x 5, y 7 gives 0x00050007.
  const LPARAM position = static_cast<LPARAM>((static_cast<uint32_t>(x & 0xFFFF) << 16) | (y & 0xFFFF));
  PostMessageA(window, m_hoverMessage, keyFlags, position);
}

void CKSPMouseLeaveTracker::OnMouseMove(CWnd* window, WPARAM keyFlags, int x, int y) {
  if (window == nullptr) return;
  OnMouseMoveHwnd(window->m_hWnd, keyFlags, x, y);
}
