// Bitmaps of the dialogs built at run time, in the module's resources.
#pragma once

#define IDB_INFORMATION_BOX 315
