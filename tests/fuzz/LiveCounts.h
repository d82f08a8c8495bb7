// What a run may leave behind: GDI objects, kernel handles and heap bytes.
// Wine answers GetGuiResources with 0, so the GDI objects this program makes
// are counted by routing its own imports of the GDI creators through
// counters.
#pragma once

#include <windows.h>

#include <cstddef>

namespace fuzz {

struct LiveCounts {
  long gdiObjects = 0;
  unsigned long handles = 0;
  size_t heapBytes = 0;  // 0 when not measured
};

// Patches this program's import table; false when nothing could be routed.
bool InstallGdiCounting();
LiveCounts MeasureLive(bool withHeap);

}  // namespace fuzz
