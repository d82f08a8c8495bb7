// Small asymmetric images for the imaging tests: every pixel differs from
// its neighbours and from its mirror positions, widths are odd so rows carry
// padding.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

using ImagePtr = std::unique_ptr<CKIPImage>;
using Image16Ptr = std::unique_ptr<CKIPImage16Bit>;

// The raw pixel at picture (x, y): a bit, a palette index, or 0x00RRGGBB.
uint32_t RawPixel(const CKIPImage& image, UINT x, UINT y);
void SetRawPixel(CKIPImage& image, UINT x, UINT y, uint32_t value);
// A pattern value for (x, y) that fits the depth.
uint32_t PatternValue(UINT x, UINT y, UINT bitsPerPixel);

// bits 1, 8 or 24; 1 and 8 bits get a palette of 2 or 16 colour entries.
ImagePtr MakePatternImage(UINT width, UINT height, UINT bitsPerPixel, UINT xdpi = 300, UINT ydpi = 150);
Image16Ptr MakePattern16(UINT width, UINT height, UINT stride, UINT bits = 12);

// Pixels of a 1-bit image are packed; tests compare the picture.
std::vector<uint32_t> PicturePixels(const CKIPImage& image);

// Posts an Escape key press to this thread's queue, as a user would type it.
void PostEscapeKey();
// Removes every pending key message, so a test starts with a clean queue.
void DrainKeyMessages();

// Records progress reports of an operation (plain function pointer target).
extern std::vector<double> g_progress;
void RecordProgress(double fraction);
// Records reports and posts Escape after the report for row g_escapeAfter.
extern int g_escapeAfter;
void RecordProgressAndEscape(double fraction);
