// Bitmap drawing of the owner-drawn controls and the background painters.
// A key colour of CLR_NONE keys nothing out: the bitmap is copied whole.
#pragma once

#include <windows.h>
#include <commctrl.h>  // CLR_NONE

// The bitmap at its size; the destination stays where the bitmap has the
// transparent colour.
void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent);
// The same stretched to width x height; the key is matched at the bitmap's
// own colours, so stretching leaves no fringe of near-key pixels.
void DrawTransparentBitmapStretched(HDC dc, HBITMAP bitmap, int x, int y, int width, int height,
                                    COLORREF transparent);
// The embossed look of a disabled bitmap: its silhouette (every pixel that
// is not white) at (x + 1, y + 1) in the first colour, then at (x, y) in the
// second; white pixels leave the destination unchanged.
void DrawDisabledBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF first, COLORREF second);
// Copies of the bitmap on the grid through the origin, over the whole area
// and cut at its edges; nothing is drawn outside it.
void TileBitmap(HDC dc, HBITMAP bitmap, RECT area, int originX, int originY);
// The same with the tiles of odd rows flipped top to bottom and of odd
// columns flipped left to right, rows and columns counted from the origin.
void TileBitmapMirrored(HDC dc, HBITMAP bitmap, RECT area, int originX, int originY);
