// The scanner's ready and failure sounds, played when the user wants them.
#pragma once

#include "framework/CString.h"

// Plays the wave file asynchronously when audible indicators are on and the file exists.
void PlaySoundFile(const char* path);
CString GetReadySoundPath();
CString GetFailureSoundPath();
void PlayReadySound();
void PlayFailureSound();
