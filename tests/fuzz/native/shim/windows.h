// The few Win32 types, status codes and thread-slot calls that the library's
// coding layers use, so that they build natively for the fuzzers. Nothing
// here stands in for files, windows or GDI: code that needs them stays out of
// the native build.
#pragma once

#include <cstdint>

#define __stdcall
#define __declspec(x)

using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using HRESULT = LONG;
using LPVOID = void*;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

struct GUID {
  uint32_t Data1;
  uint16_t Data2, Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Interface identifiers by type, as the Windows headers give them to __uuidof.
template <class T>
const GUID& KxNativeUuidOf();
#define __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)      \
  template <>                                                                 \
  inline const GUID& KxNativeUuidOf<type>() {                                  \
    static const GUID id = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};     \
    return id;                                                                \
  }
#define __uuidof(type) KxNativeUuidOf<type>()

// Thread slots: the fuzzers run the library on one thread.
#define TLS_OUT_OF_INDEXES ((DWORD)0xFFFFFFFF)
namespace kxnative {
inline void*& SlotValue(DWORD slot) {
  static void* slots[64] = {};
  return slots[slot % 64];
}
inline DWORD& SlotsInUse() {
  static DWORD used = 0;
  return used;
}
}  // namespace kxnative
inline DWORD TlsAlloc() { return kxnative::SlotsInUse() < 64 ? kxnative::SlotsInUse()++ : TLS_OUT_OF_INDEXES; }
inline LPVOID TlsGetValue(DWORD slot) { return kxnative::SlotValue(slot); }
inline int TlsSetValue(DWORD slot, LPVOID value) {
  kxnative::SlotValue(slot) = value;
  return 1;
}
inline int TlsFree(DWORD) { return 1; }
