// Constant texts and values of the program, fixed when the module is loaded.
#pragma once

#include <windows.h>

extern const char ProgramNameText[];
extern const char ProductDisplayName[];
extern const char EndoSeriesProgressionName[];
// The button face colour of the system when the module was loaded.
extern const COLORREF ButtonFaceColor;
