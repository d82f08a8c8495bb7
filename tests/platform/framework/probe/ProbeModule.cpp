// A DLL built on the framework layer, loaded by the DLL-entry tests. It logs
// what its application object sees into an environment variable of the
// process, which outlives the DLL.
#include "framework/Afx.h"

#include <string>

namespace {

void Log(const char* event) {
  char buffer[512] = {};
  GetEnvironmentVariableA("FRAMEWORK_PROBE_LOG", buffer, sizeof buffer);
  std::string log(buffer);
  if (!log.empty()) log += ',';
  log += event;
  SetEnvironmentVariableA("FRAMEWORK_PROBE_LOG", log.c_str());
}

bool StateIsOurs(const CWinApp* app) {
  return AfxGetApp() == app && AfxGetInstanceHandle() == app->m_hInstance &&
         AfxGetResourceHandle() == app->m_hInstance && app->m_hInstance != GetModuleHandleA(nullptr);
}

class ProbeApp : public CWinApp {
public:
  ProbeApp() { Log("construct"); }
  ~ProbeApp() override { Log("destroy"); }

  BOOL InitInstance() override {
    Log(StateIsOurs(this) ? "init" : "init-in-wrong-state");
    char fail[4];
    return GetEnvironmentVariableA("FRAMEWORK_PROBE_FAIL", fail, sizeof fail) ? FALSE : TRUE;
  }
  int ExitInstance() override {
    Log(StateIsOurs(this) ? "exit" : "exit-in-wrong-state");
    return 0;
  }
};

ProbeApp theApp;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return AfxDllMain(instance, reason, reserved);
}

extern "C" __declspec(dllexport) HINSTANCE ProbeInstanceHandle() { return AfxGetInstanceHandle(); }

// As a switching export does: the module's own state and resources, whatever
// the caller's thread had current.
extern "C" __declspec(dllexport) HINSTANCE ProbeSwitchedResourceHandle(HINSTANCE callerResources) {
  AfxSetResourceHandle(callerResources);
  HINSTANCE seen;
  {
    AFX_MODULE_STATE foreign{};
    AFX_MANAGE_STATE(&foreign);
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(theApp.m_hInstance);
    seen = AfxGetResourceHandle();
    AfxSetResourceHandle(saved);
  }
  return seen;
}

namespace {

// Ends itself from a timer once it runs.
class SelfEndingDialog : public CDialog {
public:
  SelfEndingDialog() : CDialog(200) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 10);
    return TRUE;
  }
  void OnTimer(UINT_PTR) override {
    KillTimer(1);
    EndDialog(CWnd::FromHandlePermanent(m_hWnd) == this ? 21 : 20);
  }
};

UINT RunDialog(LPVOID result) {
  SelfEndingDialog dialog;
  *static_cast<INT_PTR*>(result) = dialog.DoModal();
  return 0;
}

}  // namespace

// A dialog from the DLL's own template, run in the DLL's state; on a worker
// thread of the DLL when asked.
extern "C" __declspec(dllexport) INT_PTR ProbeRunDialog(BOOL onWorker) {
  INT_PTR result = -3;
  if (!onWorker) {
    RunDialog(&result);
    return result;
  }
  auto thread = AfxBeginThread(RunDialog, &result);
  if (!thread || WaitForSingleObject(thread->m_hThread, 10000) != WAIT_OBJECT_0) return -4;
  return result;
}
