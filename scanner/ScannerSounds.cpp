/*
 * Plays the ready and failure wave files from the Bin folder beside the module; both go through
 * one function that checks the user's preference and the file before playing.
 */
#include "scanner/ScannerSounds.h"

#include <windows.h>
#include <mmsystem.h>

#include "scanner/CapturePreferences.h"
#include "support/KSPPaths.h"
#include "support/WorkstationIdentity.h"

namespace {

CString BinFile(const char* name) {
  CString path;
  path.Format("%s\\Bin\\%s", GetModuleFolder().GetString(), name);
  return path;
}

}  // namespace

void PlaySoundFile(const char* path) {
  // The null test must stand before the dereference, and a missing file ends here silently.
  if (!GetCapturePreferences().playAudibleIndicators || !path || !*path || !PathExists(path)) return;
  PlaySoundA(path, nullptr, SND_FILENAME | SND_ASYNC | SND_NOWAIT);
}

CString GetReadySoundPath() { return BinFile("ZR_SREADY.wav"); }
CString GetFailureSoundPath() { return BinFile("ZR_SFAILURE.wav"); }
void PlayReadySound() { PlaySoundFile(GetReadySoundPath()); }
void PlayFailureSound() { PlaySoundFile(GetFailureSoundPath()); }
