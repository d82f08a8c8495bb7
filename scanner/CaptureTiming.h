// The waits of the scanner window and the bridge dialog: the window counts
// active seconds every 1000 ms; the bridge sleeps 1000 ms before it starts
// with a capture-state record, polls the window's busy state every 500 ms,
// checks for an abort first 1000 ms after the enable and then every 250 ms.
// Tests shorten them all through one scope.
#pragma once

#include <cstdint>

uint32_t ScannerActivityInterval();
uint32_t BridgeSettleSleep();
uint32_t BridgeBusyPollInterval();
uint32_t BridgeFirstAbortCheck();
uint32_t BridgeAbortCheckInterval();

// While it lives, every wait is divided by divisor (at least 1 ms each).
class CaptureTimingScope {
public:
  explicit CaptureTimingScope(uint32_t divisor);
  ~CaptureTimingScope();
  CaptureTimingScope(const CaptureTimingScope&) = delete;
  CaptureTimingScope& operator=(const CaptureTimingScope&) = delete;

private:
  uint32_t m_previous;
};
