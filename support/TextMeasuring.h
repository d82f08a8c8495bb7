// Text measured the way DrawText lays it out (calculate mode), and
// word-wrapped text drawn centred in a rectangle.
//
// A NULL DC or window gives 0 sizes. A font is selected only when one is
// given, and the font current before is selected again afterwards.
#pragma once

#include <windows.h>

#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "framework/GdiObjects.h"

// One line from an empty rectangle (DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP).
void MeasureTextExtent(SIZE* out, CDC* dc, CFont* font, const char* text);
// On the window's own DC, in whatever font that DC starts with.
void MeasureWindowTextExtent(SIZE* out, CWnd* window, const char* text);
void MeasureWindowTextExtent(SIZE* out, HWND window, const char* text);
int MeasureTextWidth(CDC* dc, CFont* font, const char* text);
// Laid out in the rectangle's width: word-wrapped, or on a single line.
// 0, 0 for an empty text.
void MeasureWrappedTextExtent(SIZE* out, CDC* dc, CFont* font, const RECT* rect, const char* text, bool wrap);
int MeasureTextHeight(CDC* dc, CFont* font, const RECT* rect, const char* text, bool wrap);
// The rectangle's height less that of the word-wrapped text, and half of it.
int GetTextBottomOffset(CDC* dc, CFont* font, const RECT* rect, const char* text);
int GetTextCentreOffset(CDC* dc, CFont* font, const RECT* rect, const char* text);
// False without a DC or font.
bool TextFitsRectHeight(CDC* dc, RECT rect, const char* text, CFont* font);
// Draws with DT_NOPREFIX | DT_WORDBREAK, the wrapped block moved by half the
// free width and height when asked.
void DrawWrappedTextInRect(CDC* dc, CFont* font, RECT rect, const char* text, bool centreHorizontally,
                           bool centreVertically);
