// Copies of the size-prefixed records the host hands over, rounding, and
// string-array conveniences.
#pragma once

#include <windows.h>

#include "framework/Collections.h"

// The source's first u32 is its size; the destination is zeroed, gets
// min(source size, destinationSize) bytes and ends with its own size in front.
void CopySizedBlock(void* destination, UINT destinationSize, const void* source);
UINT CopyAtMost(void* destination, UINT destinationSize, const void* source, UINT sourceSize);
// Halves away from zero.
int RoundToNearestInt(double value);
void AppendStringArray(const CStringArray& source, CStringArray& destination, bool emptyFirst);
void UppercaseStringArray(CStringArray& strings);
