// Module state: which module's instance and resources the running code works
// with. Each binary that links this layer has its own static state; a thread's
// current state is that one unless a scope switches it.
#pragma once

#include <windows.h>

class CWinApp;

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
  CWinApp* m_pCurrentWinApp;
  bool m_bControlContainerEnabled;
};

// The calling thread's current module state.
AFX_MODULE_STATE* AfxGetModuleState();
// The state of the module this code is linked into.
AFX_MODULE_STATE* AfxGetStaticModuleState();

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
// The module that holds the resource: the current resource module, else the
// instance module; null when neither has it.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// Makes a module state current on this thread for the scope's duration.
class AFX_MAINTAIN_STATE2 {
public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
  AFX_MODULE_STATE* m_pPrevious;
};

#define AFX_STATE_CONCAT2_(a, b) a##b
#define AFX_STATE_CONCAT_(a, b) AFX_STATE_CONCAT2_(a, b)
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 AFX_STATE_CONCAT_(afxManageStateScope_, __LINE__)(p)

namespace afx {
// Thread start-up: a worker starts in its creator's module state.
void SetThreadModuleState(AFX_MODULE_STATE* state);
}  // namespace afx
