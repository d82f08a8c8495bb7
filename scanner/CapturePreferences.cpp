/*
 * Asks the installed source afresh on each call, so a changed setting takes effect at the next
 * read.
 */
#include "scanner/CapturePreferences.h"

#include <atomic>

namespace {
std::atomic<CapturePreferencesSource> g_source{nullptr};
}

void SetCapturePreferencesSource(CapturePreferencesSource source) { g_source.store(source); }

CapturePreferences GetCapturePreferences() {
  CapturePreferencesSource source = g_source.load();
  return source ? source() : CapturePreferences{};
}
