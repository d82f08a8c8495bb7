/*
 * Holds starting threads at one process-wide set of events and counters. Making a gate closes the
 * release event and zeroes the counts; OnLoaderStarted then counts its thread, wakes WaitUntilHeld
 * and blocks until Release. All gates share this state, so a second one would reset the first
 * one's counts.
 */
#include "display/ThumbnailLoaderGate.h"

#include <atomic>


namespace {

// Made once and kept for the process: loaders that outlive a gate (an
// abandoned one) may still reach them.
struct GateState {
  HANDLE release = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  // Auto-reset, and several sets can merge into one wake, so WaitUntilHeld goes by the count and
  // not by the number of wakes.
  HANDLE heldChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE waiting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> installed{false};
  std::atomic<int> held{0};
  std::atomic<int> slices{0};
};

GateState& State() {
  static GateState state;
  return state;
}

}  // namespace

ThumbnailLoaderGate::ThumbnailLoaderGate() {
  GateState& state = State();
  ResetEvent(state.release);
  ResetEvent(state.waiting);
  state.held = 0;
  state.slices = 0;
  // Raised last, so that a loader that sees it finds the release event closed and the counts at
  // zero.
  state.installed = true;
}

ThumbnailLoaderGate::~ThumbnailLoaderGate() {
  State().installed = false;
  Release();
}

void ThumbnailLoaderGate::Release() { SetEvent(State().release); }

bool ThumbnailLoaderGate::WaitUntilHeld(int count, DWORD timeoutMs) const {
  GateState& state = State();
  const DWORD start = GetTickCount();
  while (state.held < count) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs) return false;
    WaitForSingleObject(state.heldChanged, timeoutMs - spent);
  }
  return true;
}

int ThumbnailLoaderGate::HeldCount() const { return State().held; }
HANDLE ThumbnailLoaderGate::WaitingEvent() const { return State().waiting; }
int ThumbnailLoaderGate::WaitSlices() const { return State().slices; }

void ThumbnailLoaderGate::OnLoaderStarted() {
  GateState& state = State();
  if (!state.installed) return;
  // Counted before the signal, so a woken waiter sees it. Nothing counts down: released loaders
  // stay in the number.
  ++state.held;
  SetEvent(state.heldChanged);
  WaitForSingleObject(state.release, INFINITE);
}

void ThumbnailLoaderGate::OnWaitStarted() {
  if (State().installed) SetEvent(State().waiting);
}

void ThumbnailLoaderGate::OnWaitSlice() {
  if (State().installed) ++State().slices;
}
