/*
 * Moves one or two edges of a rectangle by a drag offset and holds each moved edge where the size
 * would fall below the minimum.
 */
#include "support/ResizeRect.h"

void ResizeRectByHandle(RECT* out, RECT rect, int handle, int dx, int dy, int minWidth, int minHeight) {
  if (!out) return;
  *out = rect;
  const bool left = handle == 0 || handle == 4 || handle == 6;
  const bool right = handle == 1 || handle == 5 || handle == 7;
  const bool top = handle == 2 || handle == 4 || handle == 5;
  const bool bottom = handle == 3 || handle == 6 || handle == 7;
  if (left) {
    out->left += dx;
    // The dragged edge gives way and the opposite one stays: left 0, right 100, dx 95 and minWidth
    // 20 put left at 80.
    if (out->right - out->left < minWidth) out->left = out->right - minWidth;
  }
  if (right) {
    out->right += dx;
    if (out->right - out->left < minWidth) out->right = out->left + minWidth;
  }
  if (top) {
    out->top += dy;
    if (out->bottom - out->top < minHeight) out->top = out->bottom - minHeight;
  }
  if (bottom) {
    out->bottom += dy;
    if (out->bottom - out->top < minHeight) out->bottom = out->top + minHeight;
  }
}
