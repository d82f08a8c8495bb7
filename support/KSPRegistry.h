// A thin layer over the registry that reports its failures in the last-error
// text: 0x50000000 a key or value that cannot be opened or read, 0x50000001
// a value of another type, 13 a key that cannot be created, 0x10000007 a
// value that cannot be written.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// An open registry key, closed when the owner goes.
class CKSPRegistryKey {
public:
  CKSPRegistryKey() = default;
  ~CKSPRegistryKey() { Close(); }
  CKSPRegistryKey(const CKSPRegistryKey&) = delete;
  CKSPRegistryKey& operator=(const CKSPRegistryKey&) = delete;

  void Attach(HKEY key) { Close(); m_key = key; }
  void Close() { if (m_key) RegCloseKey(m_key); m_key = nullptr; }
  HKEY Get() const { return m_key; }
  bool IsOpen() const { return m_key != nullptr; }

private:
  HKEY m_key = nullptr;
};

// Tries the default view, then the 64-bit and the 32-bit views.
bool RegistryOpenKey(HKEY root, const char* subkey, CKSPRegistryKey* key, REGSAM access);
bool RegistryCreateKey(HKEY root, const char* subkey, CKSPRegistryKey* key);
bool IsDwordValueType(DWORD type);
bool IsStringValueType(DWORD type);
// A big-endian value is returned in the machine's order.
bool RegistryReadDword(HKEY root, const char* subkey, const char* valueName, DWORD* value);
// Of a multi-string, the first string.
bool RegistryReadString(HKEY root, const char* subkey, const char* valueName, CString* value);
bool RegistryWriteDword(HKEY root, const char* subkey, const char* valueName, DWORD value);
