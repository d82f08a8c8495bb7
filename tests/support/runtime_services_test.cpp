/*
 * Tests identifiers, locks, timers and the Escape poll against real threads and the real message
 * queue of the test thread. Contention is made with short-lived threads that are joined before
 * their results are read. The timer and key tests post or await messages and then take them out
 * again, because the queue is shared by the tests on this thread and a leftover message would
 * disturb the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "TestWindow.h"
#include "support/KSPEscapeChecker.h"
#include "support/KSPIDGenerator.h"
#include "support/KSPTimer.h"
#include "support/ScopedLock.h"

namespace {

TEST(IDGenerator, ConsecutiveAndSettable) {
  CKSPIDGenerator ids;
  uint64_t first = ids.GetNextID();
  EXPECT_LE(first, 32767u) << "starts at a number of the C library's generator";
  EXPECT_EQ(ids.GetNextID(), first + 1);
  // The next number handed out is the one set, not its successor; the following call must carry
  // past 32 bits.
  ids.SetNextID(0xFFFFFFFFull);
  EXPECT_EQ(ids.GetNextID(), 0xFFFFFFFFull);
  EXPECT_EQ(ids.GetNextID(), 0x100000000ull) << "64 bits wide";
}

TEST(IDGenerator, UniqueAcrossThreads) {
  CKSPIDGenerator ids;
  ids.SetNextID(1);
  const int perThread = 5000;
  std::vector<std::vector<uint64_t>> taken(4);
  std::vector<std::thread> threads;
  for (auto& list : taken) {
    threads.emplace_back([&list, &ids] {
      for (int i = 0; i < perThread; ++i) list.push_back(ids.GetNextID());
    });
  }
  for (auto& t : threads) t.join();
  std::set<uint64_t> all;
  for (auto& list : taken) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), 4u * perThread);
  // Counting starts at 1, so 20000 distinct numbers with a largest of 20000 also leave no gaps.
  EXPECT_EQ(*all.rbegin(), 4u * perThread);
}

// A critical section lets its owner enter again, so an attempt on the calling thread would succeed
// even while locked. The join makes the result ready before it is returned.
bool TryLockElsewhere(CCriticalSection& section) {
  bool taken = false;
  std::thread([&] {
    taken = TryEnterCriticalSection(&section.m_sect);
    if (taken) LeaveCriticalSection(&section.m_sect);
  }).join();
  return taken;
}

TEST(ScopedLock, HoldsForTheScope) {
  CCriticalSection section;
  {
    CKSPScopedLock lock(&section);
    EXPECT_FALSE(TryLockElsewhere(section));
  }
  EXPECT_TRUE(TryLockElsewhere(section));
  // A null section is accepted, and the lock then holds nothing.
  CKSPScopedLock nothing(nullptr);
}

TEST(ScopedLock, SerialisesWriters) {
  CCriticalSection section;
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      CKSPScopedLock lock(&section);
      long seen = counter;
      // Yielding between the read and the write invites the other thread in; without the lock both
      // could store the same value and the total would fall short of 40000.
      if (i % 1000 == 0) Sleep(0);
      counter = seen + 1;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

// The first WM_TIMER that arrives within a second, 0 when none does.
UINT_PTR WaitForTimer(HWND window) {
  DWORD start = GetTickCount();
  MSG msg;
  // The unsigned difference stays right when the tick count wraps round to zero.
  while (GetTickCount() - start < 1000) {
    if (PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE)) return msg.wParam;
    Sleep(1);
  }
  return 0;
}

TEST(Timer, EachArmingHasItsOwnIdentifier) {
  TestWindow window;
  ASSERT_NE(window.hwnd(), nullptr);
  CKSPTimer first, second;
  first.Start(window.hwnd(), 5);
  // At 100000 ms this timer can't fire within the one-second wait, so the first arrival must
  // belong to the other.
  second.Start(window.hwnd(), 100000);
  ASSERT_TRUE(first.IsRunning());
  ASSERT_TRUE(second.IsRunning());
  EXPECT_NE(first.GetTimerId(), second.GetTimerId());
  EXPECT_TRUE(first.IsTimerId(first.GetTimerId()));
  EXPECT_FALSE(first.IsTimerId(second.GetTimerId()));

  UINT_PTR arrived = WaitForTimer(window.hwnd());
  EXPECT_TRUE(first.IsTimerId(arrived));
  EXPECT_FALSE(second.IsTimerId(arrived));

  UINT_PTR old = first.GetTimerId();
  first.Restart();
  EXPECT_TRUE(first.IsRunning());
  EXPECT_FALSE(first.IsTimerId(old)) << "a message queued before the restart is not the timer's own";
  // The first timer is stopped because WaitForTimer returns whichever timer message comes first.
  first.Stop();
  second.SetInterval(5);
  EXPECT_TRUE(second.IsTimerId(WaitForTimer(window.hwnd())));
  second.Stop();
  EXPECT_FALSE(second.IsRunning());
  DrainQueue();
}

TEST(Timer, NeedsAWindowAndAnInterval) {
  TestWindow window;
  CKSPTimer timer;
  timer.Start(window.hwnd(), 0);
  EXPECT_FALSE(timer.IsRunning());
  timer.Start(nullptr, 10);
  EXPECT_FALSE(timer.IsRunning());
  // The handle is saved before the window goes, so Start gets a non-null handle to a dead window.
  HWND gone = window.hwnd();
  window.Destroy();
  timer.Start(gone, 10);
  EXPECT_FALSE(timer.IsRunning());
}

std::vector<std::pair<UINT, WPARAM>> TakeKeyMessages() {
  std::vector<std::pair<UINT, WPARAM>> taken;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) taken.emplace_back(msg.message, msg.wParam);
  return taken;
}

// The messages are posted, not sent, so that they wait in the queue where the checker looks.
void Type(HWND window, WPARAM key, WPARAM character) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_CHAR, character, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

TEST(EscapeChecker, NotesEscapeAndPutsTheOtherKeysBack) {
  TestWindow window;
  DrainQueue();
  CKSPEscapeChecker checker;
  EXPECT_EQ(checker.CheckForEscape(), 0u);

  Type(window.hwnd(), 'A', 'a');
  Type(window.hwnd(), VK_ESCAPE, 27);
  Type(window.hwnd(), 'B', 'b');
  PostMessageA(window.hwnd(), WM_USER + 5, 0, 0);
  EXPECT_EQ(checker.CheckForEscape(), 1u);

  MSG other;
  EXPECT_TRUE(PeekMessageA(&other, window.hwnd(), WM_USER + 5, WM_USER + 5, PM_REMOVE)) << "other messages stay";
  // Of nine key messages, the Escape press and release are gone; its WM_CHAR stays, and the rest
  // keep their order.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_CHAR, 27},
      {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}, {WM_KEYUP, 'B'},
  };
  EXPECT_EQ(TakeKeyMessages(), expected);

  EXPECT_EQ(checker.CheckForEscape(), 1u) << "the flag answers later polls";
  checker.Reset();
  Type(window.hwnd(), 'C', 'c');
  EXPECT_EQ(checker.CheckForEscape(), 0u);
  EXPECT_EQ(TakeKeyMessages().size(), 3u);
}

TEST(EscapeChecker, KeepsThreadMessages) {
  DrainQueue();
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, 'Q', 0);
  GlobalEscapeChecker.Reset();
  EXPECT_EQ(GlobalEscapeChecker.CheckForEscape(), 1u);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  // A null window shows that the key went back as a thread message, not to some window.
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('Q'));
  GlobalEscapeChecker.Reset();
}

}  // namespace
