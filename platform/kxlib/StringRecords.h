// Library strings: one allocation holding the record and its text.
#pragma once

#include "kxlib/KxLib.h"

#include <string>
#include <string_view>

namespace Kx {

StringRecord* NewString(std::string_view text);
StringRecord* NewStringOfLength(uint32_t length);  // zero-filled
void FreeString(StringRecord* string);
// The text of a record; null reads as the empty text.
std::string_view ViewOf(const StringRecord* string);
// Hands text out as a new string, or fails with E_OUTOFMEMORY.
HRESULT OutString(std::string_view text, StringRecord** out);

}  // namespace Kx
