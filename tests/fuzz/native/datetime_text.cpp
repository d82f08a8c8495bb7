// Any text as a DA, TM and DT value, as element values of a file bring them:
// what parses formats, and the formatted text parses to the same value.
#include "FuzzSupport.h"

#include "DateTime.h"

#include <cstring>
#include <string>

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (uint32_t kind : {Kx::DateTimeKindDate, Kx::DateTimeKindTime, Kx::DateTimeKindDateTime}) {
    ClearError();
    Kx::DateTimeValue value;
    HRESULT hr = Kx::ParseDateTime(text, kind, &value);
    ExpectReason(hr, "ParseDateTime");
    if (FAILED(hr)) continue;
    std::string formatted;
    if (FAILED(Kx::FormatDateTime(value, kind, &formatted))) Finding("a parsed value does not format", ErrorText());
    Kx::DateTimeValue again;
    if (FAILED(Kx::ParseDateTime(formatted, kind, &again))) Finding("a formatted value does not parse", formatted);
    if (again != value) Finding("a value changes through its text", formatted);
    Kx::DateTimeParts parts;
    if (FAILED(Kx::DateTimeInfo(value, &parts))) Finding("a parsed value has no parts", ErrorText());
  }
  // Any value a caller holds formats or is refused.
  if (size >= 8) {
    Kx::DateTimeValue value;
    std::memcpy(&value, data, 8);
    std::string formatted;
    ClearError();
    ExpectReason(Kx::FormatDateTime(value, Kx::DateTimeKindDateTime, &formatted), "FormatDateTime");
  }
  return 0;
}
