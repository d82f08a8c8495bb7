#include "app/SevrinApp.h"

#include "app/AppSettings.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/TeethDefinitionSet.h"
#include "filters/FilterList.h"

CSevrinApp::CSevrinApp() : CWinApp(nullptr) {}

CSevrinApp::~CSevrinApp() { comInitializer.Uninitialize(); }

BOOL CSevrinApp::InitInstance() {
  InitOleControlContainer();
  comInitializer.Initialize(false);
  kxToken = Kx::IniToken(65535);
  // A missing or bad file leaves its set empty: charts then draw no outlines.
  TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
  TheBodyChartDefinitionSet.LoadFromFile(GetBodyChartDefinitionFilePath());
  // A missing file gives the default list of a new workstation.
  ActiveFilterList.LoadFromFile(GetFilterListFilePath());
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  comInitializer.Uninitialize();
  return CWinApp::ExitInstance();
}
