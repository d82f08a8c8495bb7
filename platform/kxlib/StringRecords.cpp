/*
 * Allocates string records with calloc and releases them with free, so FreeString may be given
 * only null or a record made here.
 */
#include "StringRecords.h"

#include "Error.h"

#include <cstdlib>
#include <cstring>

namespace Kx {

StringRecord* NewStringOfLength(uint32_t length) {
  // The cap keeps record, text and terminator below 2 GB, so the size cannot wrap even where
  // size_t has 32 bits.
  if (length > 0x7FFFFFF0u - sizeof(StringRecord)) return nullptr;
  // The extra zeroed byte terminates the text and is not counted in length.
  void* block = std::calloc(1, sizeof(StringRecord) + length + 1);
  if (!block) return nullptr;
  auto* record = static_cast<StringRecord*>(block);
  record->text = reinterpret_cast<char*>(record + 1);
  record->length = length;
  return record;
}

StringRecord* NewString(std::string_view text) {
  StringRecord* record = NewStringOfLength(static_cast<uint32_t>(text.size()));
  if (record && !text.empty()) std::memcpy(record->text, text.data(), text.size());
  return record;
}

void FreeString(StringRecord* string) { std::free(string); }

std::string_view ViewOf(const StringRecord* string) {
  if (!string || !string->text) return {};
  return std::string_view(string->text, string->length);
}

HRESULT OutString(std::string_view text, StringRecord** out) {
  if (!out) return Fail(E_POINTER);
  *out = NewString(text);
  return *out ? S_OK : Fail(E_OUTOFMEMORY);
}

}  // namespace Kx
