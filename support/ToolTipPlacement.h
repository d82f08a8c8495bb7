// Where a tracking tool tip shows: at a point, at the cursor, or beside the
// window it describes.
#pragma once

#include <windows.h>

// TTM_TRACKPOSITION to (x + 10, y - 20).
void TrackToolTipAt(HWND toolTip, int x, int y);
void TrackToolTipAtCursor(HWND toolTip);
// Below the anchor's window rectangle (above first with preferAbove), else
// above, below, right or left of it, whichever first stays on the anchor's
// monitor, then kept on the work area. The tip takes the size of its current
// tool's rectangle (asked of the anchor when the tip has none), with the
// height of text on the anchor's DC when a text is given. x places a tip
// above or below, y one beside. Without an anchor the tip goes to the cursor.
void PlaceToolTipNearWindow(HWND toolTip, HWND anchor, bool preferAbove, int x, int y, const char* text);

// The rectangle that choice gives, before it is kept on the work area.
RECT ChooseToolTipRect(const RECT& anchor, SIZE tip, bool preferAbove, int x, int y, const RECT& monitor);
