// What a run may leave behind: GDI objects, kernel handles, CRT file
// descriptors and heap bytes. Wine answers GetGuiResources and
// GetProcessHandleCount with 0, so the objects and handles this program
// makes are counted by routing its own imports of their creators through
// counters.
#pragma once

#include <windows.h>

#include <cstddef>

namespace fuzz {

struct LiveCounts {
  long gdiObjects = 0;
  unsigned long handles = 0;  // kernel handles and CRT descriptors
  size_t heapBytes = 0;  // 0 when not measured
};

// Patches this program's import table; false when nothing could be routed.
bool InstallCounting();
LiveCounts MeasureLive(bool withHeap);

}  // namespace fuzz
