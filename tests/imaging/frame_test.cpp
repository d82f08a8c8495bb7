/*
 * Runs the parallel column loop and the row walk with real threads and a real message queue, and
 * checks how work is divided, how exceptions come back, what progress is reported and when Escape
 * stops a walk. Processor count and poll interval are global settings, so the fixture restores
 * both after a test. The walk tests also share g_progress and g_escapeAfter, which they set before
 * a walk and must not leave armed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "ImageFixtures.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"

namespace {

class Frame : public ::testing::Test {
protected:
  // Every row polls, exactly as the frame is written; the default spacing
  // of the polls is tested on its own.
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

// Chunks finish in no fixed order and on several threads, so the lock guards the vector and the
// sort makes the result comparable.
std::vector<std::pair<uint32_t, uint32_t>> RecordChunks(uint32_t first, uint32_t last) {
  std::mutex lock;
  std::vector<std::pair<uint32_t, uint32_t>> chunks;
  kip::ParallelForChunks(first, last, [&](uint32_t begin, uint32_t end) {
    std::lock_guard<std::mutex> guard(lock);
    chunks.emplace_back(begin, end);
  });
  std::sort(chunks.begin(), chunks.end());
  return chunks;
}

// p points to an atomic counter on the creator's stack, which must wait for this thread before
// leaving. The thread adds 200 * 16 = 3200.
DWORD WINAPI LoopsOnAnotherThread(void* p) {
  auto* counter = static_cast<std::atomic<int>*>(p);
  for (int i = 0; i < 200; ++i) kip::ParallelFor(0, 16, [&](uint32_t) { counter->fetch_add(1); });
  return 0;
}

using Chunks = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(Frame, ColumnsAreCutIntoContiguousChunksByTheProcessorCount) {
  kip::SetParallelProcessorCount(4);
  // Ten columns on four processors give 2 each with 2 left over, and the first two chunks take one
  // extra: 3, 3, 2, 2.
  EXPECT_EQ(RecordChunks(0, 10), (Chunks{{0, 3}, {3, 6}, {6, 8}, {8, 10}}));
  EXPECT_EQ(RecordChunks(5, 15), (Chunks{{5, 8}, {8, 11}, {11, 13}, {13, 15}}));
  kip::SetParallelProcessorCount(8);
  // Fewer columns than processors give one chunk per column, with no empty chunks.
  EXPECT_EQ(RecordChunks(0, 3), (Chunks{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_TRUE(RecordChunks(4, 4).empty());
}

TEST_F(Frame, OneColumnRunsOnTheCallingThread) {
  kip::SetParallelProcessorCount(8);
  DWORD thread = 0;
  kip::ParallelFor(7, 8, [&](uint32_t) { thread = GetCurrentThreadId(); });
  EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST_F(Frame, EveryColumnRunsExactlyOnceOnManyThreads) {
  kip::SetParallelProcessorCount(7);
  // 1001 columns are 7 * 143, so the chunks are equal. A skipped or repeated column shows as a
  // count other than 50.
  std::vector<std::atomic<int>> hits(1001);
  std::mutex lock;
  std::set<DWORD> threads;
  for (int round = 0; round < 50; ++round)
    kip::ParallelFor(0, 1001, [&](uint32_t column) { hits[column].fetch_add(1); });
  for (auto& h : hits) ASSERT_EQ(h.load(), 50);
  // Each chunk waits (for a loaded machine, generously) until a second thread
  // has joined, so the workers have time to wake and take their share.
  kip::ParallelFor(0, 7, [&](uint32_t) {
    {
      std::lock_guard<std::mutex> guard(lock);
      threads.insert(GetCurrentThreadId());
    }
    // The lock is released before each Sleep, otherwise a second thread could not insert its id.
    // The wait ends after 2000 sleeps, so a pool that never wakes fails the test instead of
    // hanging it.
    for (int waited = 0; waited < 10000; waited += 5) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (threads.size() > 1) return;
      }
      Sleep(5);
    }
  });
  EXPECT_GT(threads.size(), 1u);
}

TEST_F(Frame, AThrowingBodyReachesTheCallerAfterAllChunksEnded) {
  kip::SetParallelProcessorCount(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(kip::ParallelFor(0, 40,
                                [&](uint32_t column) {
                                  ran.fetch_add(1);
                                  if (column == 0) throw std::runtime_error("body");
                                }),
               std::runtime_error);
  // The throw at column 0 leaves later columns of its chunk unrun. How far the other chunks get is
  // not fixed, hence only an upper bound.
  EXPECT_LT(ran.load(), 40);
  // The pool is still usable afterwards.
  std::atomic<int> after{0};
  kip::ParallelFor(0, 40, [&](uint32_t) { after.fetch_add(1); });
  EXPECT_EQ(after.load(), 40);
}

TEST_F(Frame, NestedAndConcurrentLoopsStillRunEveryColumn) {
  kip::SetParallelProcessorCount(4);
  std::atomic<int> total{0};
  // The inner loop starts while the outer one is still running: 8 * 10 = 80 calls, and no
  // deadlock.
  kip::ParallelFor(0, 8, [&](uint32_t) { kip::ParallelFor(0, 10, [&](uint32_t) { total.fetch_add(1); }); });
  EXPECT_EQ(total.load(), 80);
  std::atomic<int> other{0};
  HANDLE thread = CreateThread(nullptr, 0, &LoopsOnAnotherThread, &other, 0, nullptr);
  for (int i = 0; i < 200; ++i) kip::ParallelFor(0, 16, [&](uint32_t) { total.fetch_add(1); });
  // The wait must come before other is read and before it goes out of scope.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(other.load(), 200 * 16);
  EXPECT_EQ(total.load(), 80 + 200 * 16);
}

TEST_F(Frame, ProgressIsOneReportPerRowAfterTheRowAndNeverOne) {
  for (uint32_t rows : {1u, 3u, 5000u}) {
    g_progress.clear();
    std::vector<uint8_t> out(size_t{rows} * 3);
    EXPECT_TRUE(kip::WalkRows(rows, 0, 3, RecordProgress, [&](uint32_t r, uint32_t c) { out[r * 3 + c] = 1; }));
    ASSERT_EQ(g_progress.size(), rows);
    // Three rows report 0, 1/3 and 2/3. Exact comparison works because both sides come from the
    // same division.
    for (uint32_t r = 0; r < rows; ++r) ASSERT_EQ(g_progress[r], static_cast<double>(r) / rows);
    EXPECT_EQ(std::count(out.begin(), out.end(), 1), static_cast<long>(out.size()));
  }
  EXPECT_TRUE(kip::WalkRows(4, 0, 3, nullptr, [](uint32_t, uint32_t) {}));
}

TEST_F(Frame, EscapeStopsTheWalkAtTheNextRowPoll) {
  DrainKeyMessages();
  kip::ResetAbort();
  g_progress.clear();
  // The Escape is posted with the report of index 1. Row 2 still runs, the poll after it stops the
  // walk, and two reports remain.
  g_escapeAfter = 1;
  EXPECT_FALSE(kip::WalkRows(6, 0, 5, RecordProgressAndEscape, [](uint32_t, uint32_t) {}));
  g_escapeAfter = -1;
  EXPECT_EQ(g_progress.size(), 2u);
  // The flag stays until the next reset.
  EXPECT_TRUE(kip::PollAbort());
  kip::ResetAbort();
  EXPECT_FALSE(kip::PollAbort());
}

TEST_F(Frame, SpacedPollsKeepTheReportsAndSeeAnEscapeWithinTheInterval) {
  kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  DrainKeyMessages();
  kip::ResetAbort();
  g_progress.clear();
  EXPECT_TRUE(kip::WalkRows(50, 0, 4, RecordProgress, [](uint32_t, uint32_t) {}));
  ASSERT_EQ(g_progress.size(), 50u);
  EXPECT_EQ(g_progress[49], 49.0 / 50.0);
  // A slow walk: the Escape typed before it is seen at the first due poll.
  PostEscapeKey();
  g_progress.clear();
  // Sleeping in each row stretches the walk to a second or more, so a poll falls due well before
  // the last row.
  EXPECT_FALSE(kip::WalkRows(1000, 0, 1, RecordProgress, [](uint32_t, uint32_t) { Sleep(1); }));
  EXPECT_LT(g_progress.size(), 1000u);
}

TEST_F(Frame, OtherKeysSurviveThePoll) {
  DrainKeyMessages();
  kip::ResetAbort();
  PostThreadMessageA(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(kip::WalkRows(2, 0, 2, nullptr, [](uint32_t, uint32_t) {}));
  MSG msg;
  // The queue was drained first, so the only key press to find here is the 'A', provided the poll
  // left it there.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
}

}  // namespace
