#include "imaging/ParallelLoop.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace kip {
namespace {

std::atomic<unsigned> g_processorOverride{0};

unsigned MachineProcessors() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1;
}

// Waits for what other threads finish within moments: a spin, then the
// processor given up between looks.
template <class Done>
void SpinUntil(Done done) {
  for (unsigned spins = 0; !done(); ++spins) {
    if (spins < 4096)
      YieldProcessor();
    else
      SwitchToThread();
  }
}

// One loop handed to the pool. It lives on the caller's stack; the caller
// returns only after every worker that picked it up has let go of it.
struct Job {
  ChunkFunction function = nullptr;
  void* context = nullptr;
  uint32_t first = 0;
  uint32_t last = 0;
  unsigned processors = 1;
  uint32_t chunks = 0;
  std::atomic<uint32_t> nextChunk{0};
  std::atomic<uint32_t> doneChunks{0};
  std::atomic<bool> cancelled{false};
  std::exception_ptr error;
  std::atomic<bool> errorTaken{false};

  // Chunks 0 .. chunks - 2 are queued; the last is the calling thread's.
  void RunChunk(uint32_t chunk) {
    if (!cancelled.load(std::memory_order_relaxed)) {
      const ChunkBounds bounds = ParallelChunk(first, last, processors, chunk);
      try {
        function(context, bounds.begin, bounds.end);
      } catch (...) {
        if (!errorTaken.exchange(true)) error = std::current_exception();
        cancelled.store(true);
      }
    }
    doneChunks.fetch_add(1, std::memory_order_release);
  }

  // Takes queued chunks until none is left.
  void Drain() {
    for (;;) {
      const uint32_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk + 1 >= chunks) return;
      RunChunk(chunk);
    }
  }

  // The calling thread: its own chunk first, then help with the queue, then
  // wait for the chunks the workers hold.
  void RunOnCaller() {
    RunChunk(chunks - 1);
    Drain();
    SpinUntil([&] { return doneChunks.load(std::memory_order_acquire) >= chunks; });
  }
};

// Workers are started on first use, from an image operation, never from the
// module's entry point. They hold a reference on the module while they live,
// and leave after a spell of idleness through FreeLibraryAndExitThread, so an
// unloaded module never has threads running in its code and nothing ever
// waits for them under the loader lock.
//
// Handing a loop over must cost little beside the loop: the workers sleep on
// the lock in shared mode, so all of them wake at once instead of one after
// another, and spin a little before sleeping again, since operations hand
// over their bands of rows back to back.
class WorkerPool {
public:
  static WorkerPool& Instance() {
    // Never destroyed: its destructor would run under the loader lock.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
  }

  // False when another loop holds the pool (a concurrent caller or a nested
  // loop); the caller then runs its chunks itself.
  bool Run(Job& job) {
    AcquireSRWLockExclusive(&m_lock);
    // Busy until the last worker has let go of the previous loop, not only
    // until that loop's chunks are done.
    if (m_busy) {
      ReleaseSRWLockExclusive(&m_lock);
      return false;
    }
    EnsureWorkers(std::min<unsigned>(job.chunks - 1, kMaxWorkers));
    m_busy = true;
    m_job.store(&job);
    m_generation.fetch_add(1);
    ReleaseSRWLockExclusive(&m_lock);
    WakeAllConditionVariable(&m_wake);

    job.RunOnCaller();

    // A worker counts itself in before it looks for the job, so once the
    // job is withdrawn and the count is 0 none can reach it any more.
    m_job.store(nullptr);
    SpinUntil([&] { return m_users.load() == 0; });
    AcquireSRWLockExclusive(&m_lock);
    m_busy = false;
    ReleaseSRWLockExclusive(&m_lock);
    return true;
  }

private:
  static constexpr unsigned kMaxWorkers = 63;
  static constexpr DWORD kIdleMilliseconds = 60000;
  // Polling between two loops, in counts of the performance counter (set
  // to a fifth of a millisecond on first use).
  static int64_t SpinTicks() {
    static const int64_t ticks = [] {
      LARGE_INTEGER frequency{};
      QueryPerformanceFrequency(&frequency);
      return std::max<int64_t>(1, frequency.QuadPart / 5000);
    }();
    return ticks;
  }

  WorkerPool() = default;

  // Returns once every worker has started serving: a thread still starting
  // up when the process ends can take the process down with it under Wine.
  void EnsureWorkers(unsigned wanted) {
    while (m_workers < wanted) {
      HMODULE module = nullptr;
      GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&WorkerMain), &module);
      HANDLE thread = CreateThread(nullptr, 0, &WorkerMain, module, 0, nullptr);
      if (!thread) {
        if (module) FreeLibrary(module);
        return;
      }
      CloseHandle(thread);
      ++m_workers;
    }
    while (m_ready < m_workers) SleepConditionVariableSRW(&m_started, &m_lock, INFINITE, 0);
  }

  static DWORD WINAPI WorkerMain(void* module) {
    Instance().Serve();
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
    return 0;
  }

  void Serve() {
    AcquireSRWLockExclusive(&m_lock);
    ++m_ready;
    WakeAllConditionVariable(&m_started);
    ReleaseSRWLockExclusive(&m_lock);
    // A new worker joins the loop it was started for (generations count from 1).
    uint32_t seen = 0;
    for (;;) {
      if (!AwaitGeneration(seen)) return;
      seen = m_generation.load();
      m_users.fetch_add(1);
      if (Job* job = m_job.load()) job->Drain();
      m_users.fetch_sub(1);
    }
  }

  // Waits for a generation other than seen; false when the worker has been
  // idle long enough to leave (it is then no longer counted).
  bool AwaitGeneration(uint32_t seen) {
    LARGE_INTEGER start{}, now{};
    QueryPerformanceCounter(&start);
    do {
      for (int i = 0; i < 32; ++i) {
        if (m_generation.load(std::memory_order_acquire) != seen) return true;
        YieldProcessor();
      }
      QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < SpinTicks());
    AcquireSRWLockShared(&m_lock);
    while (m_generation.load() == seen) {
      if (!SleepConditionVariableSRW(&m_wake, &m_lock, kIdleMilliseconds, CONDITION_VARIABLE_LOCKMODE_SHARED) &&
          m_generation.load() == seen) {
        ReleaseSRWLockShared(&m_lock);
        AcquireSRWLockExclusive(&m_lock);
        // A loop handed over meanwhile may still be taken.
        const bool stay = m_generation.load() != seen;
        if (!stay) {
          --m_workers;
          --m_ready;
        }
        ReleaseSRWLockExclusive(&m_lock);
        return stay;
      }
    }
    ReleaseSRWLockShared(&m_lock);
    return true;
  }

  SRWLOCK m_lock = SRWLOCK_INIT;
  CONDITION_VARIABLE m_wake = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE m_started = CONDITION_VARIABLE_INIT;
  unsigned m_ready = 0;
  std::atomic<Job*> m_job{nullptr};
  bool m_busy = false;
  std::atomic<unsigned> m_users{0};
  unsigned m_workers = 0;
  std::atomic<uint32_t> m_generation{0};
};

}  // namespace

unsigned GetParallelProcessorCount() {
  const unsigned override = g_processorOverride.load();
  if (override) return override;
  static const unsigned machine = MachineProcessors();
  return machine;
}

void SetParallelProcessorCount(unsigned count) { g_processorOverride.store(count); }

uint32_t ParallelChunkCount(uint32_t first, uint32_t last, unsigned processors) {
  if (last <= first) return 0;
  const uint32_t columns = last - first;
  return columns < processors ? columns : processors;
}

ChunkBounds ParallelChunk(uint32_t first, uint32_t last, unsigned processors, uint32_t chunk) {
  const uint32_t columns = last - first;
  const uint32_t chunks = ParallelChunkCount(first, last, processors);
  const uint32_t base = columns / chunks, extra = columns % chunks;
  const uint32_t begin = first + chunk * base + std::min(chunk, extra);
  return {begin, begin + base + (chunk < extra ? 1 : 0)};
}

void RunParallelChunks(uint32_t first, uint32_t last, ChunkFunction function, void* context) {
  if (last <= first) return;
  const unsigned processors = std::max(1u, GetParallelProcessorCount());
  const uint32_t chunks = ParallelChunkCount(first, last, processors);
  if (chunks == 1) {
    function(context, first, last);
    return;
  }
  Job job;
  job.function = function;
  job.context = context;
  job.first = first;
  job.last = last;
  job.processors = processors;
  job.chunks = chunks;
  if (!WorkerPool::Instance().Run(job)) job.RunOnCaller();
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace kip
