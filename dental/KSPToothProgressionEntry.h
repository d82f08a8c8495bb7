// One planned shot of a progression (also one shot of a multi-shot
// definition). Stored byte for byte, little-endian, in progression files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dental/TeethSet.h"

enum ToothProgressionCaptureType : std::uint32_t {
  CaptureForGivenTeeth = 0,
  CapturePromptForTeeth = 1,
  CaptureContinuous = 2,
  CaptureContinuousPromptBefore = 3,
  CapturePromptForShots = 4,
  CaptureContinuousPromptAfter = 5,
};

enum SensorOrientation : std::uint32_t {
  SensorOrientationDefault = 0,  // look it up in the orientation map
  SensorOrientationUp = 1,
  SensorOrientationDown = 2,
  SensorOrientationLeft = 3,
  SensorOrientationRight = 4,
};

enum ToothProgressionEntryFlags : std::uint32_t {
  EntryFlagHighlighted = 0x1,
  EntryFlagAlwaysPrompt = 0x2,
};

struct _KSPToothProgressionEntry {
  std::uint32_t cbSize = sizeof(_KSPToothProgressionEntry);
  std::uint32_t flags = 0;
  std::uint32_t captureType = CaptureForGivenTeeth;
  std::uint32_t reserved = 0;  // carried along, never interpreted
  TeethSet teeth;
  std::uint32_t sensorOrientation = SensorOrientationDefault;
  std::uint32_t reservedTail[11] = {};  // carried along, never interpreted
};

static_assert(sizeof(_KSPToothProgressionEntry) == 104);
static_assert(offsetof(_KSPToothProgressionEntry, cbSize) == 0);
static_assert(offsetof(_KSPToothProgressionEntry, flags) == 4);
static_assert(offsetof(_KSPToothProgressionEntry, captureType) == 8);
static_assert(offsetof(_KSPToothProgressionEntry, reserved) == 12);
static_assert(offsetof(_KSPToothProgressionEntry, teeth) == 16);
static_assert(offsetof(_KSPToothProgressionEntry, sensorOrientation) == 56);
static_assert(offsetof(_KSPToothProgressionEntry, reservedTail) == 60);

// Capture types 2, 3 and 5 run without a prompt per shot.
bool IsContinuousEntry(const _KSPToothProgressionEntry* entry);

// Translated long text by capture type, "; Always Prompt" appended when the
// flag is set; empty for a null entry.
void DescribeProgressionEntry(CString* out, const _KSPToothProgressionEntry* entry);
// Translated short text by capture type, without the flag.
void DescribeProgressionEntryBrief(CString* out, const _KSPToothProgressionEntry* entry);
