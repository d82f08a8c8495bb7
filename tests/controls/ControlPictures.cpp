/*
 * Works out expected gradient colours and searches pictures for pixels of a given kind.
 */
#include "ControlPictures.h"

COLORREF GradientAt(COLORREF start, COLORREF end, int x, int width) {
  // Rounds toward zero: from 0 to 255 over width 100, column 99 gives 252. The width must not be
  // 0.
  auto channel = [&](int s, int e) { return static_cast<int>(s + static_cast<double>(e - s) * x / width) & 0xFF; };
  return RGB(channel(GetRValue(start), GetRValue(end)), channel(GetGValue(start), GetGValue(end)),
             channel(GetBValue(start), GetBValue(end)));
}

bool IsNearWhite(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200; }

bool IsGreenish(COLORREF c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; }

// Right and bottom are exclusive, so an empty rectangle gives false.
bool AnyPixel(const uikit::Picture& picture, const RECT& rect, bool (*test)(COLORREF)) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (test(picture.At(x, y))) return true;
    }
  }
  return false;
}
