/*
 * Gives the capture waits, each divided by one shared divisor that a scope replaces and later puts
 * back.
 */
#include "scanner/CaptureTiming.h"

#include <algorithm>
#include <atomic>

namespace {

// Read on the capture worker too.
std::atomic<uint32_t> divisor{1};

// With divisor 1000, 250 ms gives 0 and is raised to 1.
uint32_t Scaled(uint32_t ms) { return std::max<uint32_t>(1, ms / divisor.load()); }

}  // namespace

uint32_t ScannerActivityInterval() { return Scaled(1000); }
uint32_t BridgeSettleSleep() { return Scaled(1000); }
uint32_t BridgeBusyPollInterval() { return Scaled(500); }
uint32_t BridgeFirstAbortCheck() { return Scaled(1000); }
uint32_t BridgeAbortCheckInterval() { return Scaled(250); }

// Scopes replace the divisor, they do not multiply it, so nested ones must end in reverse order.
CaptureTimingScope::CaptureTimingScope(uint32_t value) : m_previous(divisor.exchange(std::max<uint32_t>(1, value))) {}

CaptureTimingScope::~CaptureTimingScope() { divisor.store(m_previous); }
