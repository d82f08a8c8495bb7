// Where the items of a button strip go: buttons and separators flow along a
// row (vertical panel) or a column (horizontal panel) and wrap when the
// next item would cross the area the panel's parent leaves. The first row
// lies at the bottom of the strip and rows wrap upwards; columns start at
// the right and wrap leftwards, so the first line sits next to the handle
// of a panel in a bottom corner.
#pragma once

#include <windows.h>

#include <vector>

struct ButtonStripMetrics {
  bool vertical = true;  // rows across; false: columns down
  SIZE button = {40, 40};
  int separatorSize = 10;
  int wrapSpacing = 0;
};

// Items in display order, true for a separator.
using ButtonStripKinds = std::vector<bool>;

// The strip's size for the available width (rows) or height (columns).
SIZE ButtonStripDesiredSize(const ButtonStripKinds& items, const ButtonStripMetrics& metrics, SIZE available);

// The top-left corner of every item in a strip of the given client size;
// a separator's entry is where it would lie and gets no window.
std::vector<POINT> ButtonStripPositions(const ButtonStripKinds& items, const ButtonStripMetrics& metrics,
                                        SIZE available, SIZE client);
