// The module's application object: set up when the host loads the module,
// torn down when it unloads it.
#pragma once

#include "dicom/KxHandles.h"
#include "framework/Afx.h"
#include "support/KSPComInitializer.h"

class CSevrinApp : public CWinApp {
public:
  CSevrinApp();
  ~CSevrinApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Set by the DLL entry when the module is detached because the process ends.
  bool processTerminating = false;

private:
  // Held from start-up to unload: the library stays initialised while it lives.
  Kx::IniToken kxToken;
  CKSPComInitializer comInitializer{false};
};

extern CSevrinApp theApp;
