/*
 * Computes the rectangle of the whole desktop from system metrics, optionally less what the work
 * area lacks, and looks up the rectangle of a window's monitor. Reading the metrics is kept apart
 * from the arithmetic, which depends only on the values passed in. GetVirtualScreenRect joins the
 * two steps.
 */
#include "support/ScreenRects.h"

ScreenMetrics CurrentScreenMetrics() {
  ScreenMetrics m;
  m.virtualLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  m.virtualTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  m.virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  m.virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  m.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  m.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // With the full primary screen as work area, the workAreaOnly corrections come to zero.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &m.workArea, 0))
    SetRect(&m.workArea, 0, 0, m.screenWidth, m.screenHeight);
  return m;
}

RECT VirtualScreenRectFrom(const ScreenMetrics& m, bool workAreaOnly) {
  RECT r;
  // Four zeros count as no virtual-screen metrics, and workAreaOnly then has no effect.
  if (m.virtualLeft == 0 && m.virtualTop == 0 && m.virtualWidth == 0 && m.virtualHeight == 0) {
    SetRect(&r, 0, 0, m.screenWidth, m.screenHeight);
    return r;
  }
  int left = m.virtualLeft;
  int top = m.virtualTop;
  int width = m.virtualWidth;
  int height = m.virtualHeight;
  if (workAreaOnly) {
    // A taskbar at the left or top moves those edges, one at the right or
    // bottom only shortens the rectangle.
    left += m.workArea.left;
    top += m.workArea.top;
    width += (m.workArea.right - m.workArea.left) - m.screenWidth;
    // A work area 1040 high on a 1080 screen adds -40.
    height += (m.workArea.bottom - m.workArea.top) - m.screenHeight;
  }
  SetRect(&r, left, top, left + width, top + height);
  return r;
}

void GetVirtualScreenRect(RECT* out, bool workAreaOnly) {
  if (out == nullptr) return;
  *out = VirtualScreenRectFrom(CurrentScreenMetrics(), workAreaOnly);
}

void GetWindowMonitorRect(RECT* out, HWND window) {
  if (out == nullptr) return;
  SetRectEmpty(out);
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  // GetMonitorInfoA fails unless cbSize is set first.
  info.cbSize = sizeof info;
  if (monitor != nullptr && GetMonitorInfoA(monitor, &info)) *out = info.rcMonitor;
}
