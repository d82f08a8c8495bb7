// Rubber bands in inverted pixels, dotted outlines and thick frames. A NULL
// DC draws nothing.
#pragma once

#include <windows.h>

#include "framework/CDC.h"

// Outline with R2_NOT, so that drawing it twice restores the pixels. The raster
// operation is restored; the stock null brush stays selected.
void DrawInvertedRectangle(CDC* dc, int left, int top, int right, int bottom);
void DrawInvertedLine(CDC* dc, int x1, int y1, int x2, int y2);
// Dotted outline (PS_DOT) in penColor over an opaque backColor, through the
// four corners, (right, bottom) included.
void DrawPenRectangle(CDC* dc, int left, int top, int right, int bottom, COLORREF penColor, COLORREF backColor,
                      int penWidth);
// thickness + 1 one-pixel frames, each inside the one before.
void DrawThickFrame(CDC* dc, RECT rect, COLORREF colour, int thickness);
