/*
 * Loads and unloads a probe DLL to check its start-up, shutdown and module state from outside. The
 * DLL's progress is read back from an environment variable, which outlives the unloading, and
 * another variable makes its initialisation fail. Exported functions then show which handles and
 * dialogs it sees from within.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/Afx.h"

namespace {

template <class Function>
Function Export(HMODULE module, const char* name) {
  // Gives null when the export is missing, so callers assert on the pointer before calling it.
  // Function must match the export's real signature, as the cast checks nothing.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string ProbeLog() {
  // Zero filling makes an unset variable read as an empty string.
  char buffer[512] = {};
  GetEnvironmentVariableA("FRAMEWORK_PROBE_LOG", buffer, sizeof buffer);
  return buffer;
}

class DllEntry : public ::testing::Test {
protected:
  void SetUp() override {
    // The environment belongs to the whole process, so an earlier test's log would otherwise still
    // be there.
    SetEnvironmentVariableA("FRAMEWORK_PROBE_LOG", nullptr);
    SetEnvironmentVariableA("FRAMEWORK_PROBE_FAIL", nullptr);
  }
  void TearDown() override { SetEnvironmentVariableA("FRAMEWORK_PROBE_FAIL", nullptr); }
};

TEST_F(DllEntry, InitOnAttachExitOnDetachInTheModulesOwnState) {
  HMODULE module = LoadLibraryA("framework_probe.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(ProbeLog(), "construct,init");

  auto instance = Export<HINSTANCE (*)()>(module, "ProbeInstanceHandle");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance(), module);
  EXPECT_NE(AfxGetInstanceHandle(), module) << "the test's own state is apart from the DLL's";

  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(ProbeLog(), "construct,init,exit,destroy");
}

TEST_F(DllEntry, FailedInitRunsExitAndFailsTheLoad) {
  SetEnvironmentVariableA("FRAMEWORK_PROBE_FAIL", "1");
  HMODULE module = LoadLibraryA("framework_probe.dll");
  EXPECT_EQ(module, nullptr);
  if (module) FreeLibrary(module);
  // Searching backwards from position 0 is a prefix test, so further entries after "exit" are
  // accepted.
  EXPECT_EQ(ProbeLog().rfind("construct,init,exit", 0), 0u) << ProbeLog();
}

TEST_F(DllEntry, SwitchingScopeGivesTheModulesResourcesAndRestores) {
  HMODULE module = LoadLibraryA("framework_probe.dll");
  ASSERT_NE(module, nullptr);
  auto switched = Export<HINSTANCE (*)(HINSTANCE)>(module, "ProbeSwitchedResourceHandle");
  ASSERT_NE(switched, nullptr);
  HINSTANCE ours = AfxGetResourceHandle();
  EXPECT_EQ(switched(GetModuleHandleA("kernel32.dll")), module);
  EXPECT_EQ(AfxGetResourceHandle(), ours);
  FreeLibrary(module);
}

TEST_F(DllEntry, DialogsRunInsideTheDllOnAnyThread) {
  HMODULE module = LoadLibraryA("framework_probe.dll");
  ASSERT_NE(module, nullptr);
  auto run = Export<INT_PTR (*)(BOOL)>(module, "ProbeRunDialog");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run(FALSE), 21) << "template from the DLL, object attached";
  EXPECT_EQ(run(TRUE), 21) << "on a worker thread of the DLL";
  FreeLibrary(module);
}

}  // namespace
