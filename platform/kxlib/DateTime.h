// Date-time values: 100 ns units since midnight, 1 January 1601, with the
// DICOM DA, TM and DT text forms.
#pragma once

#include "kxlib/KxLib.h"

#include <string>
#include <string_view>

namespace Kx {

constexpr uint64_t kTicksPerSecond = 10'000'000ull;
constexpr uint64_t kTicksPerDay = 86'400ull * kTicksPerSecond;
constexpr uint64_t kFlagBits = 3ull << 62;

HRESULT MakeDateTime(const DateTimeParts& parts, DateTimeValue* value);
HRESULT DateTimeInfo(DateTimeValue value, DateTimeParts* parts);
HRESULT ParseDateTime(std::string_view text, uint32_t kind, DateTimeValue* value);
HRESULT FormatDateTime(DateTimeValue value, uint32_t kind, std::string* text);

}  // namespace Kx
