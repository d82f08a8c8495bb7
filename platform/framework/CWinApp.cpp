/*
 * Links the application object to its module's state and runs it from the loader's notifications.
 * The constructor registers the object, attach stores the handles and calls InitInstance, and
 * detach calls ExitInstance.
 */
#include "framework/CWinApp.h"

#include "framework/AfxOle.h"
#include "framework/ModuleState.h"

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  state->m_pCurrentWinApp = this;
  m_hInstance = state->m_hCurrentInstanceHandle;
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  // Clears the entry only if it still names this object, so another registered application stays.
  if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  switch (reason) {
    case DLL_PROCESS_ATTACH: {
      // Both handles are stored before InitInstance runs, so it can already use them.
      state->m_hCurrentInstanceHandle = instance;
      state->m_hCurrentResourceHandle = instance;
      AFX_MANAGE_STATE(state);
      CWinApp* app = state->m_pCurrentWinApp;
      // A module without an application object still loads.
      if (!app) return TRUE;
      app->m_hInstance = instance;
      if (!app->InitInstance()) {
        app->ExitInstance();
        afx::OleTermForUnload();
        return FALSE;
      }
      return TRUE;
    }
    case DLL_PROCESS_DETACH: {
      AFX_MANAGE_STATE(state);
      if (CWinApp* app = state->m_pCurrentWinApp) app->ExitInstance();
      // At process exit other threads are gone and COM may be half torn down.
      if (!reserved) afx::OleTermForUnload();
      return TRUE;
    }
    default:
      return TRUE;
  }
}
