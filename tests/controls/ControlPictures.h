// Reading the controls' pictures: gradients as the help button paints them
// and a few colour tests with tolerance.
#pragma once

#include <windows.h>

#include "uikit/UiKit.h"

// The face colour of a left-to-right gradient of that width at column x.
COLORREF GradientAt(COLORREF start, COLORREF end, int x, int width);
// Near white: caption or help text on the navy face.
bool IsNearWhite(COLORREF colour);
// Green clearly above red and blue: the OK icon's tick.
bool IsGreenish(COLORREF colour);
// Whether any pixel of the rectangle passes the test.
bool AnyPixel(const uikit::Picture& picture, const RECT& rect, bool (*test)(COLORREF));
