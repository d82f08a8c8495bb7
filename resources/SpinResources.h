// Drag cursors of the spin control, in the module's resources.
#pragma once

#define IDC_KCTRLP_SPINHORCUR 240
#define IDC_KCTRLP_SPINVERCUR 241
