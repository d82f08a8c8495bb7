/*
 * Starts and ends OLE for the calling thread; a thread-local flag lets repeated starts take a
 * single initialization, which OleTermForUnload gives back.
 */
#include "framework/AfxOle.h"

#include <ole2.h>

#include "framework/ModuleState.h"

namespace {

constinit thread_local bool oleInitialized = false;

}  // namespace

BOOL AfxOleInit() {
  if (oleInitialized) return TRUE;
  HRESULT hr = OleInitialize(nullptr);
  if (FAILED(hr)) return FALSE;
  oleInitialized = true;
  return TRUE;
}

void AfxEnableControlContainer() { AfxGetModuleState()->m_bControlContainerEnabled = true; }

bool AfxOleIsInitialized() { return oleInitialized; }

void afx::OleTermForUnload() {
  // Does nothing on a thread where AfxOleInit has not succeeded.
  if (!oleInitialized) return;
  OleUninitialize();
  oleInitialized = false;
}
