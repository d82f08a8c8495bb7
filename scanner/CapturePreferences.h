// The two preferences of the settings record the capture reads. The settings
// live above this library, so the application installs the source; without
// one both are on, their defaults.
#pragma once

struct CapturePreferences {
  bool applyImageFiltering = true;
  bool playAudibleIndicators = true;
};

using CapturePreferencesSource = CapturePreferences (*)();

// Null restores the defaults.
void SetCapturePreferencesSource(CapturePreferencesSource source);
CapturePreferences GetCapturePreferences();
