#include "app/SevrinApp.h"

#include "app/AppSettings.h"
#include "app/CaptureInterface.h"
#include "app/CaptureThreadContext.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/TeethDefinitionSet.h"
#include "filters/FilterList.h"
#include "imaging/KIPGradientBitmap.h"
#include "scanner/CapturePreferences.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScopedLock.h"

namespace {

// The dialogs' background: the module's texture bitmap, tiled over silver.
constexpr UINT kDialogBackgroundId1 = 1;
constexpr UINT kDialogBackgroundId2 = 0;
constexpr UINT kDialogBackgroundBitmap = 136;
constexpr COLORREF kDialogBackgroundColor = 0xC0C0C0;

void RegisterDialogBackground() {
  CKSPBackground* background = CKSPBackgroundBitmapManager::AddBackground(kDialogBackgroundId1, kDialogBackgroundId2);
  background->SetBitmap(kDialogBackgroundBitmap);
  background->SetTiled(false);
  background->SetColor(kDialogBackgroundColor);
}

// The scanner reads its preferences from the settings record, which the
// capture worker may read while the host's thread reloads it.
CapturePreferences ReadCapturePreferences() {
  CKSPScopedLock lock(&SettingsLock());
  CapturePreferences preferences;
  preferences.applyImageFiltering = TheAppSettings.applyImageFiltering != 0;
  preferences.playAudibleIndicators = TheAppSettings.playAudibleIndicators != 0;
  preferences.deviceShared = TheAppSettings.deviceShared != 0;
  return preferences;
}

}  // namespace

CSevrinApp::CSevrinApp() : CWinApp(nullptr) {}

CSevrinApp::~CSevrinApp() { comInitializer.Uninitialize(); }

BOOL CSevrinApp::InitInstance() {
  InitOleControlContainer();
  comInitializer.Initialize(false);
  kxToken = Kx::IniToken(65535);
  // Backgrounds make their gradients through the image library.
  InstallGradientImageMaker();
  RegisterDialogBackground();
  // A missing or bad file leaves its set empty: charts then draw no outlines.
  TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
  TheBodyChartDefinitionSet.LoadFromFile(GetBodyChartDefinitionFilePath());
  // A missing file gives the default list of a new workstation.
  ActiveFilterList.LoadFromFile(GetFilterListFilePath());
  SetCapturePreferencesSource(&ReadCapturePreferences);
  InstallCaptureWorkflowHooks();
  // A scanner shared with other programs is let go when a progression ends.
  ProgressionActiveNotifier::SetLeaveHook(&ReleaseSharedDeviceHook, 0);
  return CWinApp::InitInstance();
}

int CSevrinApp::ExitInstance() {
  // At process exit the scanner's own module may be gone already, and the
  // window's thread with it: the system takes the window down.
  if (!processTerminating) DestroyCaptureInterface();
  CKSPBackgroundBitmapManager::RemoveAll();
  CKSPBackgroundBitmapManager::RemoveAllBitmaps();
  comInitializer.Uninitialize();
  return CWinApp::ExitInstance();
}
