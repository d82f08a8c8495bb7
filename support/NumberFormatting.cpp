/*
 * Builds number texts by grouping digits in FormatThousands64, which the other formatters reach
 * directly or through one another. Signs and fractions are added around that unsigned text, and
 * byte sizes are first scaled to their unit.
 */
#include "support/NumberFormatting.h"

#include <cmath>
#include <cstdio>

CString FormatThousands(uint32_t value) { return FormatThousands64(value); }

CString FormatThousands64(uint64_t value) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  CString out;
  for (int i = 0; i < n; ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 has one before the digits
    // with 6 and 3 left, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

CString FormatThousandsSigned(int32_t value) {
  if (value >= 0) return FormatThousands(static_cast<uint32_t>(value));
  // Negating in unsigned arithmetic also works for the smallest value, -2147483648, whose positive
  // form does not fit in int32_t.
  return "-" + FormatThousands(0u - static_cast<uint32_t>(value));
}

CString FormatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  // Held in 64 bits: the 32-bit formatter of the integer part would overflow
  // for large values.
  const double limit = 9.2e18;
  // Clamped before the cast, because converting a double outside the range of int64_t is
  // undefined.
  const int64_t integer = static_cast<int64_t>(std::fmax(-limit, std::fmin(limit, std::trunc(value))));
  CString text = integer < 0 ? "-" + FormatThousands64(0ull - static_cast<uint64_t>(integer))
                             : FormatThousands64(static_cast<uint64_t>(integer));
  // The integer part of -0.5 is 0, whose text carries no sign.
  if (integer == 0 && value < 0) text = "-" + text;
  if (decimals <= 0) return text;
  // Nine digits are the most that surely fit in a 32-bit unsigned long.
  if (decimals > 9) decimals = 9;
  const double scale = std::pow(10.0, decimals);
  double fraction = std::fabs(std::trunc(value * scale) - static_cast<double>(integer) * scale);
  // When the integer part was clamped, the difference can exceed the scale; the fraction is then
  // shown as zeros.
  if (!(fraction < scale)) fraction = 0;
  CString out;
  out.Format("%s.%0*lu", text.GetString(), decimals, static_cast<unsigned long>(fraction));
  return out;
}

CString FormatByteSize64(uint64_t bytes, bool withUnit) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  CString number;
  const char* unit = "Bytes";
  if (bytes < 1024) {
    number = FormatThousands64(bytes);
  } else {
    int step = 0;
    while (step < 4 && bytes >= (1ull << (10 * (step + 2)))) ++step;
    // One factor of 1024 is left for the division, which keeps the fraction: 1572864 bytes give
    // step 1, 1536 after the shift, and "1.50 MB".
    const uint32_t shifted = static_cast<uint32_t>(bytes >> (10 * step));
    number = FormatDecimal(static_cast<double>(shifted) / 1024.0, 2);
    unit = kUnits[step];
  }
  if (!withUnit) return number;
  CString out;
  out.Format("%s %s", number.GetString(), unit);
  return out;
}

CString FormatByteSize(uint32_t bytes, bool withUnit) { return FormatByteSize64(bytes, withUnit); }
