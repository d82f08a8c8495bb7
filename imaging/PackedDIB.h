// Import of packed DIBs: a BITMAPINFOHEADER (or a V4/V5 header), the colour
// table and the pixel rows in one block, of 1, 8, 16, 24 or 32 bits. The
// rows are taken in stored order, whatever the sign of the height. A 16-bit
// DIB of this system holds raw grey values and becomes an 8-bit grey image
// through the default display mapping.
#pragma once

#include <windows.h>

#include "imaging/KIPImage.h"

// size: the bytes available from dib on; nothing past them is read.
CKIPImage* ImportPackedDIBData(const BITMAPINFOHEADER* dib, SIZE_T size);
// The block is locked, read and unlocked; the caller keeps and frees it.
CKIPImage* ImportPackedDIB(HGLOBAL handle);
