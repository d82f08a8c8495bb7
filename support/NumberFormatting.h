// Number texts with thousands separators, and byte sizes with units.
#pragma once

#include <cstdint>

#include "framework/CString.h"

CString FormatThousands(uint32_t value);
CString FormatThousands64(uint64_t value);
CString FormatThousandsSigned(int32_t value);
// Truncates toward zero; no rounding: 2.999 with 2 decimals gives "2.99".
CString FormatDecimal(double value, int decimals);
CString FormatByteSize64(uint64_t bytes, bool withUnit);
CString FormatByteSize(uint32_t bytes, bool withUnit);
