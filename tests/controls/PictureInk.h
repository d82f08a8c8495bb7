// Where a picture holds "ink": the pixels a test tells apart from the
// background, with their bounding box and the bands of rows they form.
#pragma once

#include <windows.h>

#include <functional>

#include "uikit/UiKit.h"

struct Ink {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when none
  int count = 0;
  int bands = 0;  // runs of rows with ink, e.g. lines of text
  COLORREF darkest = RGB(255, 255, 255);  // by the sum of the channels
};

Ink FindInk(const uikit::Picture& picture, const std::function<bool(COLORREF)>& isInk);
Ink FindInk(const uikit::Picture& picture, const RECT& area, const std::function<bool(COLORREF)>& isInk);
// Differs from the colour by more than the tolerance in some channel.
std::function<bool(COLORREF)> NotNear(COLORREF background, int tolerance = 40);
std::function<bool(COLORREF)> Near(COLORREF colour, int tolerance = 40);
