#include "app/SevrinApp.h"

CSevrinApp::CSevrinApp() : CWinApp(nullptr) {}

CSevrinApp::~CSevrinApp() { comInitializer.Uninitialize(); }

BOOL CSevrinApp::InitInstance() {
  InitOleControlContainer();
  comInitializer.Initialize(false);
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  comInitializer.Uninitialize();
  return CWinApp::ExitInstance();
}
