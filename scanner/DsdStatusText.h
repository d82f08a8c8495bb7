// Texts of the scanner control's return codes (1 is success).
#pragma once

#include "framework/CString.h"

CString DsdStatusText(long code);
