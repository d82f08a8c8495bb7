// The character set of a dataset's texts. The module writes ANSI text; a
// reader takes undeclared bytes above 0x7F as garbage, so such a dataset
// declares ISO_IR 100 and holds its texts in that set.
#pragma once

#include "dicom/KxHandles.h"

// Pure ASCII datasets are left as they are. Otherwise every text value
// (items included) is recoded from the ANSI code page to ISO 8859-1, a
// character the set cannot hold becoming "?", and (0008,0005) is set.
void DeclareCharacterSet(const Kx::Dicom::Dataset& dataset);
