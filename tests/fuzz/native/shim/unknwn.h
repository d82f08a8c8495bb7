// IUnknown for the native build of the library's coding layers.
#pragma once

#include <windows.h>

struct IUnknown {
  virtual HRESULT __stdcall QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG __stdcall AddRef() = 0;
  virtual ULONG __stdcall Release() = 0;
};

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
