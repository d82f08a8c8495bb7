/*
 * Positions tracking tool tips at a point, at the cursor or beside an anchor window. For an
 * anchor, the tip's size comes from the current tool, ChooseToolTipRect picks a side using the
 * window and monitor rectangles, and KeepRectOnScreen adjusts that choice. The tip is then sent to
 * the top-left corner of the result.
 */
#include "support/ToolTipPlacement.h"

#include <commctrl.h>

#include "support/ScreenRects.h"
#include "support/TextMeasuring.h"
#include "support/WindowPlacement.h"

namespace {

constexpr int kGap = 2;
constexpr int kToolTextBuffer = 2048;

void TrackToolTipTo(HWND toolTip, int x, int y) {
  SendMessageA(toolTip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
}

// The width and height of the current tool's rectangle, or false.
bool AskCurrentToolSize(HWND window, SIZE* size) {
  char text[kToolTextBuffer] = {};
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // The control copies the tool's text through this pointer, so it needs a buffer although only
  // the rectangle is used.
  tool.lpszText = text;
  if (!SendMessageA(window, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) return false;
  *size = SIZE{tool.rect.right - tool.rect.left, tool.rect.bottom - tool.rect.top};
  return true;
}

}  // namespace

void TrackToolTipAt(HWND toolTip, int x, int y) {
  if (toolTip == nullptr || !IsWindow(toolTip)) return;
  TrackToolTipTo(toolTip, x + 10, y - 20);
}

void TrackToolTipAtCursor(HWND toolTip) {
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackToolTipAt(toolTip, cursor.x, cursor.y);
}

RECT ChooseToolTipRect(const RECT& a, SIZE tip, bool preferAbove, int x, int y, const RECT& monitor) {
  const RECT below{x, a.bottom + kGap, x + tip.cx, a.bottom + kGap + tip.cy};
  const RECT above{x, a.top - kGap - tip.cy, x + tip.cx, a.top - kGap};
  const RECT right{a.right + kGap, y, a.right + kGap + tip.cx, y + tip.cy};
  const RECT left{a.left - kGap - tip.cx, y, a.left - kGap, y + tip.cy};
  const bool belowFits = below.bottom <= monitor.bottom;
  if (!preferAbove && belowFits) return below;
  // Reached when above is preferred or below does not fit: with the monitor's bottom at 1080, an
  // anchor ending at 1070 and a tip 20 high, below would end at 1092.
  if (above.top >= monitor.top) return above;
  if (belowFits) return below;
  if (right.right <= monitor.right) return right;
  if (left.left >= monitor.left) return left;
  // No side fits; the caller still has to bring this rectangle onto the screen.
  return above;
}

void PlaceToolTipNearWindow(HWND toolTip, HWND anchor, bool preferAbove, int x, int y, const char* text) {
  if (toolTip == nullptr || !IsWindow(toolTip)) return;
  if (anchor == nullptr || !IsWindow(anchor)) {
    TrackToolTipAtCursor(toolTip);
    return;
  }
  SIZE tip{};
  // When neither window reports a current tool, the tip stays where it is.
  if (!AskCurrentToolSize(toolTip, &tip) && !AskCurrentToolSize(anchor, &tip)) return;
  if (text != nullptr) {
    SIZE extent{};
    MeasureWindowTextExtent(&extent, anchor, text);
    // Only the height follows the text; the width remains that of the tool's rectangle.
    tip.cy = extent.cy;
  }

  RECT anchorRect{}, monitor{};
  GetWindowRect(anchor, &anchorRect);
  GetWindowMonitorRect(&monitor, anchor);
  RECT placed = ChooseToolTipRect(anchorRect, tip, preferAbove, x, y, monitor);
  KeepRectOnScreen(&placed, &tip, true);
  TrackToolTipTo(toolTip, placed.left, placed.top);
}
