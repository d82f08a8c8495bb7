// What the application object sets up when the module starts.
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/SevrinApp.h"
#include "scanner/CapturePreferences.h"
#include "support/ScopedLock.h"

namespace {

void SetPreferences(UINT filtering, UINT sounds) {
  CKSPScopedLock lock(&SettingsLock());
  TheAppSettings.applyImageFiltering = filtering;
  TheAppSettings.playAudibleIndicators = sounds;
}

TEST(ApplicationStart, TheScannerReadsItsPreferencesFromTheSettings) {
  CSevrinApp application;
  ASSERT_TRUE(application.InitInstance());
  SetPreferences(0, 1);
  EXPECT_FALSE(GetCapturePreferences().applyImageFiltering);
  EXPECT_TRUE(GetCapturePreferences().playAudibleIndicators);
  SetPreferences(1, 0);
  EXPECT_TRUE(GetCapturePreferences().applyImageFiltering);
  EXPECT_FALSE(GetCapturePreferences().playAudibleIndicators);
  application.ExitInstance();
  SetCapturePreferencesSource(nullptr);
}

}  // namespace
