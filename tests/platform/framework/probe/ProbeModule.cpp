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
