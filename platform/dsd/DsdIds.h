// Identifiers of the scanner control stand-in, shared by the server and by
// tests that drive its simulation.
#pragma once

#include <windows.h>

namespace dsd {

// The class identifier the scanner maker's control is registered under.
// {F56A37C5-7049-11D0-9A3F-00C095ED7DD4}
constexpr CLSID kControlClass = {0xf56a37c5, 0x7049, 0x11d0, {0x9a, 0x3f, 0x00, 0xc0, 0x95, 0xed, 0x7d, 0xd4}};
// The stand-in's own event interface (a dispinterface: 1 image done, 2 hardware status).
// {6D1B3F0A-5C2E-4A8B-9E47-3B1C2D5E7F90}
constexpr IID kEventInterface = {0x6d1b3f0a, 0x5c2e, 0x4a8b, {0x9e, 0x47, 0x3b, 0x1c, 0x2d, 0x5e, 0x7f, 0x90}};

// Methods of the simulation only, beside the control's own.
constexpr DISPID kDispSetScript = 1000;      // (BSTR script) -> I4 1
constexpr DISPID kDispGetCallLog = 1001;     // () -> BSTR, one call a line
constexpr DISPID kDispGetTransferEnds = 1002; // () -> I4
constexpr DISPID kDispWritePlate = 1003;     // (BSTR path) -> I4: writes the scripted plate there

// Read when a control is made: the script the simulation starts with.
constexpr const char* kScriptVariable = "SEVRIN_DSD_SCRIPT";

}  // namespace dsd
