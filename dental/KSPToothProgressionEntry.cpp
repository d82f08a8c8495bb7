#include "dental/KSPToothProgressionEntry.h"

bool IsContinuousEntry(const _KSPToothProgressionEntry* entry) {
  if (!entry) return false;
  return entry->captureType == CaptureContinuous || entry->captureType == CaptureContinuousPromptBefore ||
         entry->captureType == CaptureContinuousPromptAfter;
}
