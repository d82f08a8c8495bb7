// Z-order, keeping rectangles on the screen or a monitor, filling a monitor
// and docking a window to an edge of a container. A NULL or destroyed window
// makes each of them do nothing.
#pragma once

#include <windows.h>

#include "framework/CWnd.h"
#include "framework/Collections.h"

void MoveWindowToTop(CWnd* window);
void MakeWindowTopMost(CWnd* window);
// The first window on top, each next one directly below the one before.
void StackWindowsInZOrder(const CArray<CWnd*>& windows);

// Moves the rectangle into the bounds (left and up first, then right and
// down, so that the top-left corner wins), clips its right and bottom edges
// there, and with a minimum size grows a smaller rectangle to it and fits
// it once more.
void KeepRectInBounds(RECT* rect, const RECT& bounds, const SIZE* minSize);
// Against the virtual screen, or its work area.
void KeepRectOnScreen(RECT* rect, const SIZE* minSize, bool workAreaOnly);
// Against the full rectangle of the monitor nearest to the window.
void KeepRectOnMonitor(HWND window, RECT* rect, const SIZE* minSize);

// Maximised, or moved and sized to its monitor's full rectangle and shown.
void FitWindowToMonitor(CWnd* window, bool maximize);
// Along the right (bottom) edge of the container's client area, keeping the
// window's own width (height) and taking the client area's full height
// (width).
void DockWindowRight(CWnd* container, CWnd* window);
void DockWindowBottom(CWnd* container, CWnd* window);
