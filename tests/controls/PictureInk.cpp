/*
 * Scans a picture for pixels that a predicate accepts and sums them up in one Ink. Near and
 * NotNear make such predicates from a colour and a tolerance, and are opposites for the same
 * arguments.
 */
#include "PictureInk.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Distance(COLORREF a, COLORREF b) {
  // The largest channel difference: (255, 255, 255) and (250, 200, 255) are 55 apart.
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

int Sum(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

}  // namespace

Ink FindInk(const uikit::Picture& picture, const std::function<bool(COLORREF)>& isInk) {
  return FindInk(picture, RECT{0, 0, picture.width, picture.height}, isInk);
}

Ink FindInk(const uikit::Picture& picture, const RECT& area, const std::function<bool(COLORREF)>& isInk) {
  Ink ink;
  // Starts at the far edges, with right and bottom at -1, so the first ink pixel sets all four.
  ink.left = area.right;
  ink.top = area.bottom;
  bool previousRowInked = false;
  // The area is clipped to the picture, but results stay in picture coordinates.
  for (int y = std::max(0L, area.top); y < std::min<LONG>(picture.height, area.bottom); ++y) {
    bool rowInked = false;
    for (int x = std::max(0L, area.left); x < std::min<LONG>(picture.width, area.right); ++x) {
      const COLORREF c = picture.At(x, y);
      if (!isInk(c)) continue;
      rowInked = true;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      if (Sum(c) < Sum(ink.darkest)) ink.darkest = c;
    }
    // Counts a band at its first row: ink in rows 3 to 5 and 9 to 10 makes 2.
    if (rowInked && !previousRowInked) ++ink.bands;
    previousRowInked = rowInked;
  }
  return ink;
}

std::function<bool(COLORREF)> NotNear(COLORREF background, int tolerance) {
  return [=](COLORREF c) { return Distance(c, background) > tolerance; };
}

std::function<bool(COLORREF)> Near(COLORREF colour, int tolerance) {
  return [=](COLORREF c) { return Distance(c, colour) <= tolerance; };
}
