// DrawText centres and bottom-aligns single lines only. This places a
// word-broken text itself, so that DT_VCENTER and DT_BOTTOM work for it too.
#pragma once

#include <windows.h>

#include "framework/CDC.h"

// Moves the rectangle for a word-broken text with DT_VCENTER or DT_BOTTOM
// and gives the format to draw it with (those flags and DT_SINGLELINE
// removed); any other format leaves both as they are.
UINT LayOutTextInRect(CDC* dc, const char* text, RECT* rect, UINT format);
