/*
 * Limits off-screen painting to the target's clip box; an empty box or an error leaves the memory
 * DC's clipping as it was.
 */
#include "controls/ChartPainting.h"

void ClipToTarget(CDC& memory, const CDC& target) {
  RECT shown;
  const int kind = target.GetClipBox(&shown);
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) memory.IntersectClipRect(&shown);
}
