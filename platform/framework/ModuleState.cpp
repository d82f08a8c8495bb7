#include "framework/ModuleState.h"

#include <initializer_list>

// The linker's symbol for the image base of the binary this code is in.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Constant-initialised, so it is valid before any global constructor runs
// (the application object registers itself here from its constructor).
constinit AFX_MODULE_STATE staticModuleState{};
// Null means this module's own state.
constinit thread_local AFX_MODULE_STATE* currentModuleState = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  if (!staticModuleState.m_hCurrentInstanceHandle) {
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&__ImageBase);
    staticModuleState.m_hCurrentInstanceHandle = self;
    if (!staticModuleState.m_hCurrentResourceHandle) staticModuleState.m_hCurrentResourceHandle = self;
  }
  return &staticModuleState;
}

AFX_MODULE_STATE* AfxGetModuleState() {
  return currentModuleState ? currentModuleState : AfxGetStaticModuleState();
}

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

void AfxSetResourceHandle(HINSTANCE resources) { AfxGetModuleState()->m_hCurrentResourceHandle = resources; }

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  for (HINSTANCE module : {state->m_hCurrentResourceHandle, state->m_hCurrentInstanceHandle}) {
    if (module && FindResourceA(module, name, type)) return module;
  }
  return nullptr;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevious(currentModuleState) {
  currentModuleState = state;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { currentModuleState = m_pPrevious; }

void afx::SetThreadModuleState(AFX_MODULE_STATE* state) { currentModuleState = state; }
