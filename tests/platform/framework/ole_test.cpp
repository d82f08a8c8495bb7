/*
 * Checks that OLE start-up is tracked per thread, that a thread already in the multithreaded
 * apartment is refused, and that the control container flag goes to whichever module state is
 * current at the call. Cases that need a thread without OLE run on a fresh worker, which hands its
 * findings back through static locals that the test reads after waiting on the thread.
 */
#include <gtest/gtest.h>

#include "framework/Afx.h"

namespace {

TEST(Ole, InitIsPerThreadAndRepeatable) {
  static bool workerBefore, workerInit, workerAfter;
  // Without captures the lambda converts to a plain thread procedure, which is why the results go
  // through statics.
  auto probe = [](LPVOID) -> UINT {
    workerBefore = AfxOleIsInitialized();
    workerInit = AfxOleInit();
    workerAfter = AfxOleIsInitialized();
    OleUninitialize();
    return 0;
  };

  EXPECT_FALSE(AfxOleIsInitialized());
  ASSERT_TRUE(AfxOleInit());
  EXPECT_TRUE(AfxOleIsInitialized());
  EXPECT_TRUE(AfxOleInit());
  // OLE is in the apartment model on this thread now.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);

  auto worker = AfxBeginThread(probe, nullptr);
  ASSERT_TRUE(worker);
  WaitForSingleObject(worker->m_hThread, 10000);
  EXPECT_FALSE(workerBefore);
  EXPECT_TRUE(workerInit);
  EXPECT_TRUE(workerAfter);
}

TEST(Ole, InitFailsOnAMultithreadedApartment) {
  // Both start as true, so a worker that never got this far would fail the expectations below.
  static bool result = true, flagged = true;
  auto worker = AfxBeginThread(
      [](LPVOID) -> UINT {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = AfxOleInit();
        flagged = AfxOleIsInitialized();
        CoUninitialize();
        return 0;
      },
      nullptr);
  ASSERT_TRUE(worker);
  WaitForSingleObject(worker->m_hThread, 10000);
  EXPECT_FALSE(result);
  EXPECT_FALSE(flagged);
}

TEST(Ole, ControlContainerIsEnabledForTheCurrentModule) {
  AFX_MODULE_STATE other{};
  {
    AFX_MANAGE_STATE(&other);
    AfxEnableControlContainer();
  }
  EXPECT_TRUE(other.m_bControlContainerEnabled);
}

}  // namespace
