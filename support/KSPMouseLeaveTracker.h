// Tells a control once that the mouse entered it (WM_MOUSE_ENTERED) and asks
// the system for the WM_MOUSELEAVE that re-arms it.
#pragma once

#include <windows.h>

#include <cstdint>

class CWnd;

constexpr UINT WM_MOUSE_ENTERED = 0x2A4;

class CKSPMouseLeaveTracker {
public:
  CKSPMouseLeaveTracker() = default;

  // From the owner's WM_MOUSEMOVE. lParam of the posted message holds x in
  // its high and y in its low 16 bits.
  void OnMouseMoveHwnd(HWND window, WPARAM keyFlags, int x, int y);
  // The same for a window object; nothing for null.
  void OnMouseMove(CWnd* window, WPARAM keyFlags, int x, int y);
  // From the owner's WM_MOUSELEAVE.
  void Reset() { m_tracking = false; }
  bool IsTracking() const { return m_tracking; }

private:
  uint32_t m_hoverMessage = WM_MOUSE_ENTERED;
  uint32_t m_leaveMessage = WM_MOUSELEAVE;
  bool m_tracking = false;
};
