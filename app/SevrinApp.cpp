#include "app/SevrinApp.h"

#include "app/AppSettings.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/TeethDefinitionSet.h"
#include "filters/FilterList.h"
#include "scanner/CapturePreferences.h"
#include "support/ScopedLock.h"

namespace {

// The scanner reads its two preferences from the settings record, which the
// capture worker may read while the host's thread reloads it.
CapturePreferences ReadCapturePreferences() {
  CKSPScopedLock lock(&SettingsLock());
  CapturePreferences preferences;
  preferences.applyImageFiltering = TheAppSettings.applyImageFiltering != 0;
  preferences.playAudibleIndicators = TheAppSettings.playAudibleIndicators != 0;
  return preferences;
}

}  // namespace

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
  SetCapturePreferencesSource(&ReadCapturePreferences);
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  comInitializer.Uninitialize();
  return CWinApp::ExitInstance();
}
