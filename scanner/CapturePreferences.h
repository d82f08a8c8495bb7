// The preferences of the settings record the capture reads. The settings
// live above this library, so the application installs the source; without
// one all are on, their defaults.
#pragma once

struct CapturePreferences {
  bool applyImageFiltering = true;
  bool playAudibleIndicators = true;
  // The scanner is closed after each exposure outside a progression.
  bool deviceShared = true;
};

using CapturePreferencesSource = CapturePreferences (*)();

// Null restores the defaults.
void SetCapturePreferencesSource(CapturePreferencesSource source);
CapturePreferences GetCapturePreferences();
