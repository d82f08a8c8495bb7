// What the scanner window and the bridge dialog read of the capture
// workflow and the settings above this library. The application installs
// the hooks; each one left unset gives its stated default.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"

struct CaptureWorkflowHooks {
  // The "capturing for" text of the teeth; default empty.
  CString (*describeTarget)(uint64_t permanentMask, uint64_t deciduousMask) = nullptr;
  // The modality of the current capture's parameters; default empty.
  CString (*captureModality)() = nullptr;
  // True while a progression capture runs; default false.
  bool (*isProgressionActive)() = nullptr;
  // The scanner window's remembered rectangle, empty for none; default none.
  RECT (*loadWindowRect)() = nullptr;
  void (*storeWindowRect)(const RECT& rect) = nullptr;
};

// Null restores the defaults. The hooks are read on the capture worker too.
void SetCaptureWorkflowHooks(const CaptureWorkflowHooks* hooks);

CString DescribeCaptureTargetText(uint64_t permanentMask, uint64_t deciduousMask);
CString GetCaptureModalityText();
bool IsProgressionCaptureActive();
RECT LoadScannerWindowRect();
void StoreScannerWindowRect(const RECT& rect);
