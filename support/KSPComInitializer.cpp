/*
 * Starts OLE with its control container, and pairs one COM initialisation of a thread with its
 * undoing, which must happen on that same thread.
 */
#include "support/KSPComInitializer.h"

#include <objbase.h>

#include "framework/AfxOle.h"

bool InitOleControlContainer() {
  if (!AfxOleIsInitialized() && !AfxOleInit()) return false;
  AfxEnableControlContainer();
  return true;
}

CKSPComInitializer::CKSPComInitializer(bool initialiseNow) {
  if (initialiseNow) Initialize(false);
}

CKSPComInitializer::~CKSPComInitializer() { Uninitialize(); }

void CKSPComInitializer::Initialize(bool multithreaded) {
  if (m_initialized) return;
  HRESULT hr = multithreaded ? CoInitializeEx(nullptr, COINIT_MULTITHREADED) : CoInitialize(nullptr);
  // Set even after a failure, so a further Initialize does nothing until Uninitialize clears the
  // flag.
  m_initialized = true;
  m_owesUninitialize = OwesUninitializeAfter(hr);
}

void CKSPComInitializer::Uninitialize() {
  if (!m_initialized) return;
  if (m_owesUninitialize) CoUninitialize();
  m_owesUninitialize = false;
  m_initialized = false;
}
