#include "app/ProgramGlobals.h"

constinit const char ProgramNameText[] = "Sevrin";
constinit const char ProductDisplayName[] = "Sevrin Digital X-ray";
constinit const char EndoSeriesProgressionName[] = "GenerateEndoSeriesFromExistingImage";
constinit const char DefaultDialogFontFace[] = "MS Shell Dlg";
const COLORREF ButtonFaceColor = GetSysColor(COLOR_BTNFACE);
