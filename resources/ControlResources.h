// Bitmaps of the owner-drawn controls, in the module's resources.
#pragma once

#define IDB_CHECK_BOX_CHECKED 122
#define IDB_CHECK_BOX_UNCHECKED 123
#define IDB_BUTTON_OK 146
#define IDB_BUTTON_CANCEL 147
