// The "capturing for" text the scanner window shows during an exposure.
#pragma once

#include <cstdint>

#include "framework/CString.h"

void DescribeCaptureTarget(CString* out, uint64_t permanentMask, uint64_t deciduousMask);
void GetBodyPartName(CString* out, uint32_t code);
void GetLateralityName(CString* out, uint32_t laterality);
void DescribePatientOrientation(CString* out, uint32_t bits);
