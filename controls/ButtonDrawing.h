// Pieces the owner-drawn buttons share: painting off screen, embossed text
// and classic 3-D outlines.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/CDC.h"
#include "framework/CRect.h"
#include "framework/CString.h"

// Draws the item into a memory bitmap of its size, with the item DC's font
// selected, and copies it to the item DC at (0, 0) in one blit, so that
// nothing flickers. Straight into the item DC when no bitmap can be had.
void DrawItemBuffered(const DRAWITEMSTRUCT* item, const std::function<void(CDC& dc)>& draw);

// A disabled text: COLOR_BTNHIGHLIGHT one pixel down and right, then
// COLOR_BTNSHADOW in place. The text colour is left as it was before.
void DrawEmbossedText(CDC& dc, const CString& text, RECT rect, UINT format);

// One-pixel outline: top and left in one colour, bottom and right in the other.
void Draw3dRect(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

// The rectangle moved one pixel down and right when the item is pressed.
CRect PressedOffset(RECT rect, bool pressed);
