/*
 * Owns the single scanner window and connects the scanner code to the application's settings and
 * capture parameters. CreateCaptureInterface and DestroyCaptureInterface keep the object and the
 * published handle CaptureInterfaceWindow in step. The scanner code reaches the small functions in
 * the unnamed namespace through a table of function pointers, which InstallCaptureWorkflowHooks
 * has to register first.
 */
#include "app/CaptureInterface.h"

#include <new>

#include "app/AppSettings.h"
#include "app/CaptureParameters.h"
#include "app/CaptureTargetText.h"
#include "app/CaptureThreadContext.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

std::unique_ptr<CCaptureInterfaceDlgEX> CaptureInterface;

namespace {

const char kNotCreatedText[] = "The interface could not be created.";

RECT LoadWindowRect() {
  CKSPScopedLock guard(&SettingsLock());
  return TheAppSettings.scannerWindowRect;
}

// Changes only the record in memory; the place reaches the file with the next Save.
void StoreWindowRect(const RECT& rect) {
  CKSPScopedLock guard(&SettingsLock());
  TheAppSettings.scannerWindowRect = rect;
}

CString DescribeTargetForScanner(uint64_t permanentMask, uint64_t deciduousMask) {
  CString text;
  DescribeCaptureTarget(&text, permanentMask, deciduousMask);
  return text;
}

CString CurrentCaptureModality() { return CaptureParametersCopy.modality; }

bool ProgressionIsOpen() { return ProgressionActiveNotifier::IsActive() != 0; }

}  // namespace

BOOL CreateCaptureInterface() {
  if (CaptureInterface && CaptureInterface->IsWindow()) return TRUE;
  bool created = false;
  try {
    // Object and window have separate lives: an object left by a failed attempt, or one whose
    // window has gone, is reused and only gets a new window.
    if (!CaptureInterface) CaptureInterface = std::make_unique<CCaptureInterfaceDlgEX>();
    created = CaptureInterface->IsWindow() || CaptureInterface->Create();
  } catch (const std::bad_alloc&) {
    // Only a lack of memory becomes an ordinary failure here; other exceptions pass on to the
    // caller.
    created = false;
  }
  if (!created) {
    // The object, when there is one, is kept for the next attempt.
    MessageBoxWarning(Translate("Sevrin Interface Error"), "%s",
                      Translate("The Sevrin interface could not be created. Please be sure that there are enough "
                                "system resources available.")
                          .GetString());
    AssignLastErrorText(Translate(kNotCreatedText));
    return FALSE;
  }
  // Create may have reported success, but the handle is published only if the window still exists.
  if (!CaptureInterface->IsWindow()) {
    AssignLastErrorText(Translate(kNotCreatedText));
    return FALSE;
  }
  CaptureInterfaceWindow = CaptureInterface->m_hWnd;
  return TRUE;
}

BOOL DestroyCaptureInterface() {
  if (!CaptureInterface) return TRUE;
  // The window closes the scanner as it goes.
  if (CaptureInterface->IsWindow()) CaptureInterface->DestroyWindow();
  // The object goes after its window, and then the published handle is cleared so that nobody uses
  // a dead one.
  CaptureInterface.reset();
  CaptureInterfaceWindow = nullptr;
  return TRUE;
}

UINT ReleaseSharedDeviceHook(UINT) {
  // Without an interface there is no device to let go, and the hook still returns 1.
  if (CaptureInterface) CaptureInterface->ReleaseSharedDevice();
  return 1;
}

void InstallCaptureWorkflowHooks() {
  // Static because its address is handed over, so the table has to outlive this call.
  static const CaptureWorkflowHooks hooks = [] {
    CaptureWorkflowHooks h;
    h.describeTarget = &DescribeTargetForScanner;
    h.captureModality = &CurrentCaptureModality;
    h.isProgressionActive = &ProgressionIsOpen;
    h.loadWindowRect = &LoadWindowRect;
    h.storeWindowRect = &StoreWindowRect;
    return h;
  }();
  SetCaptureWorkflowHooks(&hooks);
}
