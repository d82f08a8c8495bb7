/*
 * Decides when an operation looks at the Escape key: pollers space their checks by a program-wide
 * interval, and a count kept for each thread can suspend them.
 */
#include "imaging/OperationFrame.h"

#include <windows.h>

#include <atomic>

#include "support/KSPEscapeChecker.h"

namespace kip {
namespace {

std::atomic<unsigned> g_pollInterval{kDefaultAbortPollInterval};

double NowMilliseconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / frequency;
}

}  // namespace

// A count and not a flag, so nested suspensions end with the outermost one.
static thread_local unsigned t_abortSuspensions = 0;

void ResetAbort() { GlobalEscapeChecker.Reset(); }

bool PollAbort() { return t_abortSuspensions == 0 && GlobalEscapeChecker.CheckForEscape() != 0; }

AbortSuspension::AbortSuspension() { ++t_abortSuspensions; }
AbortSuspension::~AbortSuspension() { --t_abortSuspensions; }

void SetAbortPollInterval(unsigned milliseconds) { g_pollInterval.store(milliseconds); }

AbortPoller::AbortPoller() : m_interval(g_pollInterval.load()), m_last(NowMilliseconds()) {}

bool AbortPoller::Poll() {
  if (m_interval) {
    const double now = NowMilliseconds();
    // With an interval of 10, a call 4 ms after the last poll returns false and leaves m_last
    // unchanged.
    if (now - m_last < m_interval) return false;
    m_last = now;
  }
  return PollAbort();
}

}  // namespace kip
