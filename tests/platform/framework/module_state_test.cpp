/*
 * Checks which module state is current, how scopes switch it and how threads take it on. States
 * are built locally with known system module handles, made current by a scope macro and read back
 * through the accessor functions. Each scope puts back the previous state when its block ends, so
 * the states must outlive their scopes.
 */
#include <gtest/gtest.h>

#include "framework/Afx.h"

namespace {

extern "C" IMAGE_DOS_HEADER __ImageBase;
// The linker places this symbol at the start of the module containing this code, so its address
// equals the module handle.
HINSTANCE Self() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

TEST(ModuleState, DefaultsToThisModulesStaticState) {
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetInstanceHandle(), Self());
  EXPECT_EQ(AfxGetResourceHandle(), Self());
}

TEST(ModuleState, NestedScopesRestoreInReverseOrder) {
  AFX_MODULE_STATE outer{};
  outer.m_hCurrentResourceHandle = GetModuleHandleA("kernel32.dll");
  AFX_MODULE_STATE inner{};
  inner.m_hCurrentResourceHandle = GetModuleHandleA("user32.dll");
  {
    AFX_MANAGE_STATE(&outer);
    EXPECT_EQ(AfxGetModuleState(), &outer);
    {
      AFX_MANAGE_STATE(&inner);
      EXPECT_EQ(AfxGetResourceHandle(), inner.m_hCurrentResourceHandle);
      // Writes to the state current at this moment, so inner changes and outer keeps its kernel32
      // handle, as the checks after the block confirm.
      AfxSetResourceHandle(nullptr);
      EXPECT_EQ(inner.m_hCurrentResourceHandle, nullptr);
    }
    EXPECT_EQ(AfxGetModuleState(), &outer);
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA("kernel32.dll"));
  }
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
}

TEST(ModuleState, ScopeIsPerThreadAndWorkersInheritTheCreatorsState) {
  AFX_MODULE_STATE switched{};
  AFX_MANAGE_STATE(&switched);
  // Static because neither the captureless lambda nor the plain thread function can reach a local
  // variable. Each thread is waited for before the value is read.
  static AFX_MODULE_STATE* seen;
  auto thread = AfxBeginThread([](LPVOID) -> UINT { seen = AfxGetModuleState(); return 0; }, nullptr);
  ASSERT_TRUE(thread);
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(seen, &switched);

  // A thread not started by the layer keeps the module's own state.
  struct Plain {
    static DWORD WINAPI Run(LPVOID) { seen = AfxGetModuleState(); return 0; }
  };
  HANDLE plain = CreateThread(nullptr, 0, Plain::Run, nullptr, 0, nullptr);
  ASSERT_NE(plain, nullptr);
  WaitForSingleObject(plain, 10000);
  CloseHandle(plain);
  EXPECT_EQ(seen, AfxGetStaticModuleState());
}

TEST(ModuleState, FindResourceHandleLooksInResourcesThenInstance) {
  AFX_MODULE_STATE state{};
  state.m_hCurrentInstanceHandle = GetModuleHandleA("user32.dll");
  state.m_hCurrentResourceHandle = Self();
  // The search now tries this binary first and user32 second, so a result of user32 shows the
  // fallback was used.
  AFX_MANAGE_STATE(&state);
  // user32 carries the standard dialog templates' icons; this test binary has none.
  HINSTANCE found = AfxFindResourceHandle(MAKEINTRESOURCEA(1), RT_VERSION);
  EXPECT_EQ(found, state.m_hCurrentInstanceHandle);
  EXPECT_EQ(AfxFindResourceHandle("NO_SUCH_RESOURCE", RT_BITMAP), nullptr);
}

TEST(WinApp, ConstructorMakesItTheModulesApplication) {
  // The checks need a process without an application object, since the constructor registers
  // itself and the destructor clears the registration.
  ASSERT_EQ(AfxGetApp(), nullptr);
  {
    CWinApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_hInstance, Self());
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
