// The product version of a module file, as four numbers and as text.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// FormatFileVersion (file, "%s"): for instance "Version 5 (5.2.0.12)".
CString GetModuleVersionText(const char* file);
// "<Unknown Version>" when the file has no usable product version.
CString FormatFileVersion(const char* file, const char* format);
bool GetFileVersionNumbers(const char* file, UINT numbers[4]);
// The ProductVersion string of the file's version resource, or "".
CString GetFileProductVersion(const char* file);
bool QueryProductVersion(const void* block, CString* version);
// Word tokens as numbers; three tokens fill the first, second and fourth.
bool ParseVersionNumbers(const char* text, UINT numbers[4]);
// %s / %S, %d / %D, %v1..%v4 (also %V1, %1, ...) and %v / %V, in that order.
CString FormatVersionText(const char* format, UINT a, UINT b, UINT c, UINT d);
