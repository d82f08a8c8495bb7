// OLE start-up for the application object, and a COM initialisation of the
// calling thread that is undone only when it was done.
#pragma once

#include <windows.h>

// OLE on this thread unless it is already up, then the ActiveX control
// container. True when OLE is usable.
bool InitOleControlContainer();

class CKSPComInitializer {
public:
  explicit CKSPComInitializer(bool initialiseNow = false);
  ~CKSPComInitializer();
  CKSPComInitializer(const CKSPComInitializer&) = delete;
  CKSPComInitializer& operator=(const CKSPComInitializer&) = delete;

  // Once only: multithreaded apartment, or single-threaded.
  void Initialize(bool multithreaded);
  void Uninitialize();
  bool IsInitialized() const { return m_initialized; }
  // Only a call that succeeded (S_OK or S_FALSE) owes an uninitialise; after
  // a failure, uninitialising would tear down someone else's COM.
  bool OwesUninitialize() const { return m_owesUninitialize; }
  static bool OwesUninitializeAfter(HRESULT result) { return result == S_OK || result == S_FALSE; }

private:
  bool m_initialized = false;
  bool m_owesUninitialize = false;
};
