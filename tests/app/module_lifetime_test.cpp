// Loading the module sets it up once on the loading thread and unloading it
// undoes that: the application object initialises COM in the apartment model
// there and releases it at unload, so the thread's apartment shows each step.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <thread>

namespace {

const char kModule[] = "Sevrin.QVDLL";

// The calling thread's apartment as it stands, left unchanged.
HRESULT ProbeMultithreadedApartment() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr;
}

template <class Body>
void OnFreshThread(Body body) {
  std::thread(body).join();
}

}  // namespace

TEST(ModuleLifetime, LoadSetsUpOnceAndTheLastUnloadTearsDown) {
  OnFreshThread([] {
    ASSERT_EQ(ProbeMultithreadedApartment(), S_OK);

    HMODULE first = LoadLibraryA(kModule);
    ASSERT_NE(first, nullptr) << GetLastError();
    EXPECT_EQ(ProbeMultithreadedApartment(), RPC_E_CHANGED_MODE) << "set up on the loading thread";
    OnFreshThread([] { EXPECT_EQ(ProbeMultithreadedApartment(), S_OK) << "a new thread is no new load"; });

    HMODULE second = LoadLibraryA(kModule);
    EXPECT_EQ(second, first);
    ASSERT_TRUE(FreeLibrary(second));
    EXPECT_EQ(ProbeMultithreadedApartment(), RPC_E_CHANGED_MODE) << "torn down before the last unload";

    ASSERT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA(kModule), nullptr);
    EXPECT_EQ(ProbeMultithreadedApartment(), S_OK) << "left set up after the last unload";
  });
}

TEST(ModuleLifetime, ReloadsAfterUnload) {
  OnFreshThread([] {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      HMODULE module = LoadLibraryA(kModule);
      ASSERT_NE(module, nullptr) << GetLastError();
      EXPECT_EQ(ProbeMultithreadedApartment(), RPC_E_CHANGED_MODE);
      ASSERT_TRUE(FreeLibrary(module));
      EXPECT_EQ(ProbeMultithreadedApartment(), S_OK);
    }
  });
}
