// Fonts by point size and fonts shrunk until a text fits a rectangle.
//
// Sizes are in tenths of a point (120 = 12 pt). A LOGFONT whose lfWidth holds
// such a size becomes a real one through LogFontPointsToHeight, just before
// the font is made. Every font made here belongs to the caller.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "framework/CDC.h"
#include "framework/GdiObjects.h"

// The face of new control font descriptions.
extern const char DefaultDialogFontFace[];

// lfHeight = -(lfWidth x LOGPIXELSY / 720), lfWidth = 0; nothing without a DC.
void LogFontPointsToHeight(LOGFONTA* font, CDC* dc);
// The same for the screen.
void LogFontPointsToScreenHeight(LOGFONTA* font);

// Null when the system makes no font of it.
std::unique_ptr<CFont> CreateFontFromLogFont(const LOGFONTA* font);
// A font for the screen; null below 3.0 pt (30).
std::unique_ptr<CFont> CreateFontFromPointSize(const char* face, uint32_t sizeTenths, bool bold, bool italic,
                                               uint8_t quality);

// Starts at startTenths and goes down one point at a time, to 2.0 pt at the
// least, until the text word-wrapped in the rectangle's width fits it; the
// last font tried comes back, fitting or not. Null for a missing DC or font,
// an empty text or rectangle, or a start below 1.0 pt. usedTenths (may be
// null) receives the size of the returned font.
std::unique_ptr<CFont> CreateFontToFitTextFromLogFont(CDC* dc, RECT rect, const char* text, const LOGFONTA* font,
                                                      uint32_t startTenths, uint32_t* usedTenths);
std::unique_ptr<CFont> CreateFontToFitTextFromFont(CDC* dc, RECT rect, const char* text, CFont* font,
                                                   uint32_t startTenths, uint32_t* usedTenths);
std::unique_ptr<CFont> CreateFontToFitText(CDC* dc, RECT rect, const char* text, uint32_t startTenths, bool bold,
                                           const char* face, bool italic, uint32_t* usedTenths, uint8_t quality);

// The size at which the text, measured once at 24 pt, would fill the
// rectangle (less 5 pixels at the left and right when it is wider than 10),
// clamped to [minTenths, maxTenths]; maxTenths for a text without extent,
// 0 without a DC.
uint32_t FitFontPointSize(CDC* dc, RECT rect, const char* text, bool bold, const char* face, bool italic,
                          uint8_t quality, uint32_t minTenths, uint32_t maxTenths, bool wrap);

// The description the face-name functions build: weight 800 or 400, the
// italic flag, DEFAULT_CHARSET, pitch and family 4, at most 31 characters
// of face; lfHeight 0 and the size in lfWidth.
LOGFONTA MakePointSizeLogFont(const char* face, uint32_t sizeTenths, bool bold, bool italic, uint8_t quality);
