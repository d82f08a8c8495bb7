// The server entry points: the class factory and self-registration as an
// apartment-threaded in-process control.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <string>

#include "dsd/DsdControl.h"
#include "dsd/DsdIds.h"

namespace {

// Hands out controls through COM. Its references and the server locks go into the same counter as
// live controls, so DllCanUnloadNow needs to look at one number.
class Factory final : public IClassFactory {
public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static; the server lock counts its users.
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++dsd::g_serverReferences); }
  // Nothing is deleted at zero, since the object has static storage.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--dsd::g_serverReferences); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Aggregation would need a separate inner IUnknown, which the control does not have.
    if (outer) return CLASS_E_NOAGGREGATION;
    return dsd::DsdControl::CreateInstance(iid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ++dsd::g_serverReferences : --dsd::g_serverReferences;
    return S_OK;
  }
};

Factory g_factory;

std::string ClassKeyPath() {
  wchar_t text[64];
  // A GUID in braces takes 38 characters and a terminator, so 64 is enough. The -1 below makes the
  // conversion copy the terminator as well.
  StringFromGUID2(dsd::kControlClass, text, 64);
  char narrow[64];
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow;
}

// Creates the key if needed and opens it otherwise, so registering again overwrites the old
// values. A null name sets the key's default value.
bool SetValue(const std::string& key, const char* name, const std::string& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  // The size of a REG_SZ value includes the terminator, hence the + 1.
  LONG status = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    dsd::g_module = instance;
    // DllMain does nothing on thread attach or detach, so those notifications are switched off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != dsd::kControlClass) return CLASS_E_CLASSNOTAVAILABLE;
  // The reference returned raises g_serverReferences, which keeps the DLL loaded while a client
  // holds the factory.
  return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT __stdcall DllCanUnloadNow() { return dsd::g_serverReferences == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT __stdcall DllRegisterServer() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(dsd::g_module, path, MAX_PATH);
  // A return equal to the buffer size means that the path was cut off; registering it would point
  // COM at a file that does not exist.
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  const std::string key = ClassKeyPath();
  // The chain stops at the first failure, and values written before it stay in the registry.
  bool ok = SetValue(key, nullptr, "Sevrin DSD control stand-in") &&
            SetValue(key + "\\InprocServer32", nullptr, path) &&
            SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
            SetValue(key + "\\Control", nullptr, "") &&
            SetValue(key + "\\MiscStatus", nullptr, "0");
  return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
  LONG status = RegDeleteTreeA(HKEY_CLASSES_ROOT, ClassKeyPath().c_str());
  // A missing key counts as success, so unregistering twice, or without registering first, does
  // not fail.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
