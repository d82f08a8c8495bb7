// The program-wide abort switch of long operations: they reset it, then poll
// it between rows. Polling takes the key messages out of the thread's queue,
// notes the Escape key and puts every other key message back.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class CKSPEscapeChecker {
public:
  void Reset() { m_abort = 0; }
  // 1 once Escape went down or up since the last Reset, else 0.
  uint32_t CheckForEscape();

private:
  std::atomic<uint32_t> m_abort{0};
};

extern CKSPEscapeChecker GlobalEscapeChecker;

// For loops that read no messages: Escape pressed since the last call, counted
// only while this process has the foreground, since the key state is
// system-wide and a key typed into another program is not ours.
bool EscapePressedInThisProcess();
