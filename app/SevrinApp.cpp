#include "app/SevrinApp.h"

#include <objbase.h>

CSevrinApp::CSevrinApp() : CWinApp(nullptr) {}

CSevrinApp::~CSevrinApp() {
  if (m_comInitialized && m_comUninitializeOwed) CoUninitialize();
}

BOOL CSevrinApp::InitInstance() {
  if (!AfxOleIsInitialized()) AfxOleInit();
  AfxEnableControlContainer();
  if (!m_comInitialized) {
    HRESULT hr = CoInitialize(nullptr);
    m_comInitialized = true;
    m_comUninitializeOwed = hr != RPC_E_CHANGED_MODE;
  }
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  if (m_comInitialized && m_comUninitializeOwed) CoUninitialize();
  m_comInitialized = false;
  m_comUninitializeOwed = false;
  return CWinApp::ExitInstance();
}
