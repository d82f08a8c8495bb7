// Texts of the scanner control's return codes (1 is success).
#pragma once

#include "framework/CString.h"

CString DsdStatusText(long code);

// The status line of a hardware-status event of the control (7, 8, 9, 12).
CString DsdHardwareStatusText(long status);
