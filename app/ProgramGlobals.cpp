/*
 * Defines the program's constant texts; unlike them, the colour needs a GetSysColor call at load
 * time.
 */
#include "app/ProgramGlobals.h"

constinit const char ProgramNameText[] = "Sevrin";
constinit const char ProductDisplayName[] = "Sevrin Digital X-ray";
constinit const char EndoSeriesProgressionName[] = "GenerateEndoSeriesFromExistingImage";
const COLORREF ButtonFaceColor = GetSysColor(COLOR_BTNFACE);
