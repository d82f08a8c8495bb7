// The module's one scanner window: made when the host sets the storage
// folder (when the preference asks for it) or at the first capture, and
// destroyed, closing the scanner, when the module is unloaded.
#pragma once

#include <windows.h>

#include <memory>

class CCaptureInterfaceDlgEX;

// The window object; null when there is none. Its handle is
// CaptureInterfaceWindow (scanner/CaptureInterfaceDlgEX.h).
extern std::unique_ptr<CCaptureInterfaceDlgEX> CaptureInterface;

// Makes the window when it does not exist yet; an existing one is reused.
// FALSE, after a warning box, with the last-error text when it cannot be made.
BOOL CreateCaptureInterface();
// Always TRUE.
BOOL DestroyCaptureInterface();

// The leave hook of the progression-active notifier: when a progression
// ends, a shared scanner is let go. Always 1.
UINT ReleaseSharedDeviceHook(UINT unused);

// The settings the scanner window and its bridges read, for the scanner library.
void InstallCaptureWorkflowHooks();
