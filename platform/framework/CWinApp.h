// The application object of a module built as a DLL. Its constructor makes it
// the module's application; the module's DllMain hands the loader's calls to
// AfxDllMain, which runs InitInstance on attach and ExitInstance on detach.
#pragma once

#include <windows.h>

#include "framework/Collections.h"

class CWinApp : public CObject {
public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // A module inside a host has no modeless windows of the host to tell.
  virtual void EnableModeless(BOOL) {}

  const char* m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
};

CWinApp* AfxGetApp();

// Runs under the loader lock: nothing here waits for another thread.
// A failed InitInstance runs ExitInstance and fails the load.
BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
