#include "app/SevrinApp.h"

#include "app/AppSettings.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/TeethDefinitionSet.h"

CSevrinApp::CSevrinApp() : CWinApp(nullptr) {}

CSevrinApp::~CSevrinApp() { comInitializer.Uninitialize(); }

BOOL CSevrinApp::InitInstance() {
  InitOleControlContainer();
  comInitializer.Initialize(false);
  // A missing or bad file leaves its set empty: charts then draw no outlines.
  TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
  TheBodyChartDefinitionSet.LoadFromFile(GetBodyChartDefinitionFilePath());
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  comInitializer.Uninitialize();
  return CWinApp::ExitInstance();
}
