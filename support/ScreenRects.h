// The virtual-screen rectangle and the rectangle of a window's monitor.
#pragma once

#include <windows.h>

// What the virtual-screen rectangle is computed from.
struct ScreenMetrics {
  int virtualLeft = 0;
  int virtualTop = 0;
  int virtualWidth = 0;
  int virtualHeight = 0;
  int screenWidth = 0;  // the primary screen
  int screenHeight = 0;
  RECT workArea{};  // the primary screen's work area
};

ScreenMetrics CurrentScreenMetrics();
// With workAreaOnly, the rectangle loses on each side what the primary work
// area lacks of the primary screen (a taskbar at any edge).
RECT VirtualScreenRectFrom(const ScreenMetrics& metrics, bool workAreaOnly);
void GetVirtualScreenRect(RECT* out, bool workAreaOnly);
// The full rectangle of the monitor nearest to the window; empty when the
// system gives no monitor information.
void GetWindowMonitorRect(RECT* out, HWND window);
