// Fixed colour tables of 256 RGBQUAD entries: the grey ramp, the halftone
// table and the spot-colorize spectra the viewer lays over grey images.
#pragma once

#include <windows.h>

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
