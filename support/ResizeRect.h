// Moving the edges of a rectangle by one of its eight drag handles.
#pragma once

#include <windows.h>

// Handles: 0 left, 1 right, 2 top, 3 bottom, 4 top-left, 5 top-right,
// 6 bottom-left, 7 bottom-right; any other leaves out = rect.
void ResizeRectByHandle(RECT* out, RECT rect, int handle, int dx, int dy, int minWidth, int minHeight);
