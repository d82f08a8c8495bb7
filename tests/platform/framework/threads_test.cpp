/*
 * Exercises the layer's thread object, events and critical section against real threads. Thread
 * procedures are captureless functions, so state shared with them sits in statics, which are set
 * again at the start of a test so that a repeated run begins afresh. Waits for a thread's end have
 * a time limit, so a hang shows up as a failure.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "framework/Afx.h"

namespace {

UINT ReturnParam(LPVOID param) { return static_cast<UINT>(reinterpret_cast<uintptr_t>(param)); }

TEST(WinThread, HandleStaysValidAfterTheThreadEnds) {
  // The 42 travels as a pointer value and comes back as the thread's exit code, so no storage has
  // to outlive the call.
  auto thread = AfxBeginThread(ReturnParam, reinterpret_cast<LPVOID>(42));
  ASSERT_TRUE(thread);
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  Sleep(50);  // the thread is long gone; the handle must still answer
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_NE(thread->m_nThreadID, 0u);
}

TEST(WinThread, SuspendedStartWaitsForResumeAndTakesPriority) {
  static std::atomic<int> ran;
  ran = 0;
  auto thread = AfxBeginThread([](LPVOID) -> UINT { ran = 1; return 0; }, nullptr, THREAD_PRIORITY_BELOW_NORMAL,
                               0, CREATE_SUSPENDED);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  // A suspended thread cannot end, so the wait has to use up its 100 ms.
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ran, 0);
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(ran, 1);
}

TEST(WinThread, DestroyingTheOwnerLeavesARunningThreadAlone) {
  CEvent go(FALSE, TRUE);
  static CEvent* goEvent;
  static std::atomic<int> finished;
  goEvent = &go;
  finished = 0;
  HANDLE copy = nullptr;
  {
    auto thread = AfxBeginThread([](LPVOID) -> UINT { goEvent->Lock(); finished = 1; return 7; }, nullptr);
    ASSERT_TRUE(thread);
    // The thread object is gone after the closing brace, so a handle of the test's own is needed
    // to wait for the thread and read its exit code.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  }
  go.SetEvent();
  ASSERT_EQ(WaitForSingleObject(copy, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(copy, &code);
  CloseHandle(copy);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(code, 7u);
}

TEST(WinThread, NullProcStartsNothing) { EXPECT_FALSE(AfxBeginThread(nullptr, nullptr)); }

TEST(Event, ManualStaysSignalledAutoResetsAfterOneWait) {
  CEvent manual(FALSE, TRUE);
  CEvent automatic(TRUE, FALSE);
  ASSERT_NE(manual.m_hObject, nullptr);
  EXPECT_FALSE(manual.Lock(0));
  manual.SetEvent();
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  manual.ResetEvent();
  EXPECT_FALSE(manual.Lock(0));

  EXPECT_TRUE(automatic.Lock(0));
  EXPECT_FALSE(automatic.Lock(0));
}

TEST(CriticalSection, SerialisesWorkers) {
  static CCriticalSection lock;
  static int counter;
  counter = 0;
  auto work = [](LPVOID) -> UINT {
    for (int i = 0; i < 20000; ++i) {
      lock.Lock();
      // Read and write are kept apart, and every 1024th round gives up the time slice between
      // them. Without the lock the other worker could get in there and an increment would be lost;
      // with it, 2 times 20000 rounds make exactly 40000.
      int v = counter;
      if ((i & 1023) == 0) Sleep(0);
      counter = v + 1;
      lock.Unlock();
    }
    return 0;
  };
  auto a = AfxBeginThread(work, nullptr);
  auto b = AfxBeginThread(work, nullptr);
  ASSERT_TRUE(a && b);
  HANDLE both[] = {a->m_hThread, b->m_hThread};
  ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(counter, 40000);
}

}  // namespace
