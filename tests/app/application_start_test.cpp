// What the application object sets up when the module starts.
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/SevrinApp.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/TeethDefinitionSet.h"
#include "scanner/CapturePreferences.h"
#include "support/ScopedLock.h"

namespace {

// Both values change under one lock, so a reader that takes it too sees them as a pair.
void SetPreferences(UINT filtering, UINT sounds) {
  CKSPScopedLock lock(&SettingsLock());
  TheAppSettings.applyImageFiltering = filtering;
  TheAppSettings.playAudibleIndicators = sounds;
}

TEST(ApplicationStart, TheScannerReadsItsPreferencesFromTheSettings) {
  CSevrinApp application;
  ASSERT_TRUE(application.InitInstance());
  // Set after the start and turned round below, so a source that copied the values once at the
  // start would fail one of the two rounds.
  SetPreferences(0, 1);
  EXPECT_FALSE(GetCapturePreferences().applyImageFiltering);
  EXPECT_TRUE(GetCapturePreferences().playAudibleIndicators);
  SetPreferences(1, 0);
  EXPECT_TRUE(GetCapturePreferences().applyImageFiltering);
  EXPECT_FALSE(GetCapturePreferences().playAudibleIndicators);
  application.ExitInstance();
  // The source outlives this test unless it is taken away, and the application object goes at the
  // closing brace.
  SetCapturePreferencesSource(nullptr);
}

TEST(ApplicationStart, DefinitionsComeFromBinBesideTheModule) {
  // Emptied first, so the counts below come from what InitInstance loads and not from what an
  // earlier test left.
  TheTeethDefinitionSet.Clear();
  TheBodyChartDefinitionSet.Clear();
  CSevrinApp application;
  ASSERT_TRUE(application.InitInstance());
  EXPECT_EQ(TheTeethDefinitionSet.m_definitions[0].GetToothCount(), 32u);
  EXPECT_EQ(TheTeethDefinitionSet.m_definitions[1].GetToothCount(), 20u);
  EXPECT_EQ(TheTeethDefinitionSet.m_definitions[5].GetToothCount(), 32u);
  EXPECT_EQ(TheBodyChartDefinitionSet.m_definitions[0].m_bodyParts.size(), 13u);
  EXPECT_EQ(TheBodyChartDefinitionSet.m_definitions[1].m_bodyParts.size(), 8u);
  application.ExitInstance();
  SetCapturePreferencesSource(nullptr);
}

}  // namespace
