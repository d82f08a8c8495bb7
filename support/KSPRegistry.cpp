/*
 * Reads and writes single registry values, holding each key in a CKSPRegistryKey so that it is
 * closed on every return. A read opens the key, asks for type and size, checks the type and only
 * then fetches the data. A write opens the key and creates it when that fails. Each failure sets
 * the last-error text before false is returned.
 */
#include "support/KSPRegistry.h"

#include <memory>
#include <new>

#include "support/Translator.h"

namespace {

constexpr UINT kCannotOpen = 0x50000000;
constexpr UINT kIncompatibleType = 0x50000001;
constexpr UINT kCannotCreate = 13;
constexpr UINT kCannotWrite = 0x10000007;

// Null names go into %s messages as empty text.
const char* Text(const char* text) { return text ? text : ""; }

// Opens the key and asks for the value's type and size, with the messages
// of a failed read.
bool QueryValue(HKEY root, const char* subkey, const char* valueName, CKSPRegistryKey* key, DWORD* type,
                DWORD* size) {
  if (!RegistryOpenKey(root, subkey, key, KEY_QUERY_VALUE)) return false;
  // With no data buffer the call yields type and size alone. The key stays open for the caller's
  // second query.
  if (RegQueryValueExA(key->Get(), valueName, nullptr, type, nullptr, size) != ERROR_SUCCESS) {
    SetLastErrorText(kCannotOpen, "Unable to open the value '%s' under the key %s", Text(valueName), Text(subkey));
    return false;
  }
  return true;
}

}  // namespace

bool RegistryOpenKey(HKEY root, const char* subkey, CKSPRegistryKey* key, REGSAM access) {
  // The 0 adds no view flag, which gives the default view. The first view in which the key opens
  // wins, so a value absent there is not sought in the other views.
  const REGSAM views[] = {0, KEY_WOW64_64KEY, KEY_WOW64_32KEY};
  for (REGSAM view : views) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, access | view, &opened) == ERROR_SUCCESS) {
      key->Attach(opened);
      return true;
    }
  }
  SetLastErrorText(kCannotOpen, "Unable to open the key %s", Text(subkey));
  return false;
}

bool RegistryCreateKey(HKEY root, const char* subkey, CKSPRegistryKey* key) {
  HKEY created = nullptr;
  // This also opens a key that already exists.
  if (RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created,
                      nullptr) != ERROR_SUCCESS) {
    SetLastErrorText(kCannotCreate, "Unable to create the key %s", Text(subkey));
    return false;
  }
  key->Attach(created);
  return true;
}

bool IsDwordValueType(DWORD type) { return type == REG_DWORD_LITTLE_ENDIAN || type == REG_DWORD_BIG_ENDIAN; }

bool IsStringValueType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

bool RegistryReadDword(HKEY root, const char* subkey, const char* valueName, DWORD* value) {
  CKSPRegistryKey key;
  DWORD type = 0, size = 0;
  if (!QueryValue(root, subkey, valueName, &key, &type, &size)) return false;
  if (!IsDwordValueType(type)) {
    SetLastErrorText(kIncompatibleType, "The specified key and value contained an incompatible type");
    return false;
  }
  DWORD read = 0;
  // The first query left the stored size here; it must now state the buffer's capacity. A longer
  // value makes the query fail, and a shorter one is caught by the size check below.
  size = sizeof read;
  if (RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) !=
          ERROR_SUCCESS ||
      size != sizeof read) {
    SetLastErrorText(kCannotOpen, "Unable to obtain the value '%s' under the key %s", Text(valueName), Text(subkey));
    return false;
  }
  // Stored bytes 00 00 00 01 load as 0x01000000 on a little-endian machine; the swap gives 1.
  if (type == REG_DWORD_BIG_ENDIAN) read = __builtin_bswap32(read);
  // A null value pointer turns the call into a check that a readable value of the right type
  // exists.
  if (value) *value = read;
  return true;
}

bool RegistryReadString(HKEY root, const char* subkey, const char* valueName, CString* value) {
  CKSPRegistryKey key;
  DWORD type = 0, size = 0;
  if (!QueryValue(root, subkey, valueName, &key, &type, &size)) return false;
  if (!IsStringValueType(type)) {
    SetLastErrorText(kIncompatibleType, "The specified key and value contained an incompatible type");
    return false;
  }
  // One byte more than asked, zero-filled: the text always ends.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]());
  // If the value has grown since the first query, the second one fails instead of returning cut
  // text.
  DWORD got = size;
  if (!buffer || RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.get()), &got) !=
                     ERROR_SUCCESS) {
    SetLastErrorText(kCannotOpen, "Unable to obtain the value '%s' under the key %s", Text(valueName), Text(subkey));
    return false;
  }
  // Environment references in a REG_EXPAND_SZ value are returned as stored, not expanded.
  if (value) *value = buffer.get();
  return true;
}

bool RegistryWriteDword(HKEY root, const char* subkey, const char* valueName, DWORD value) {
  CKSPRegistryKey key;
  // A failed open has set the last-error text even when the create then succeeds, so success is
  // told by the return value.
  if (!RegistryOpenKey(root, subkey, &key, KEY_SET_VALUE) && !RegistryCreateKey(root, subkey, &key)) return false;
  if (RegSetValueExA(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
      ERROR_SUCCESS) {
    SetLastErrorText(kCannotWrite, "Unable to write or create the value '%s' under the key %s", Text(valueName),
                     Text(subkey));
    return false;
  }
  return true;
}
