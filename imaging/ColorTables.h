// Fixed colour tables of 256 RGBQUAD entries: the grey ramp, the halftone
// table and the spot-colorize spectra the viewer lays over grey images.
#pragma once

#include <windows.h>

#include "framework/GdiObjects.h"
#include "imaging/KIPImage.h"

void BuildGrayRampPalette(RGBQUAD* table);
PaletteArray NewGrayRampPalette();
void BuildHalftonePalette(RGBQUAD* table);
void BuildColorizeSpectrumStandard(RGBQUAD* table);
void BuildColorizeSpectrumFire(RGBQUAD* table);
void BuildColorizeSpectrumIce(RGBQUAD* table);
void BuildColorizeSpectrumRedGreenBlue(RGBQUAD* table);
void BuildColorizeSpectrumGreenRedBlue(RGBQUAD* table);
void BuildDefaultColorizeSpectrum(RGBQUAD* table);
bool IsDisplayDeeperThan8Bit();
// A logical palette (version 0x300) of the table for displays of 8 bits or
// fewer; the caller deletes it. Null for a null table, on deeper displays,
// or when the system refuses the palette.
CPalette* CreatePaletteFromColorTable(const RGBQUAD* table, UINT count);
