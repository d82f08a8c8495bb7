// The module's application object: set up when the host loads the module,
// torn down when it unloads it.
#pragma once

#include "framework/Afx.h"
#include "support/KSPComInitializer.h"

class CSevrinApp : public CWinApp {
public:
  CSevrinApp();
  ~CSevrinApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

private:
  CKSPComInitializer comInitializer{false};
};

extern CSevrinApp theApp;
