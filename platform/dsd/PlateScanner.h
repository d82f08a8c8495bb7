// The simulated phosphor-plate scanner behind the control stand-in: answers
// the control's methods, writes the scanned plate into the image file and
// queues the hardware events its script asks for. It keeps no clock: the
// owner calls Tick with the time and fires what falls due.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsd/SimulatorScript.h"

namespace dsd {

enum class EventKind { ImageDone = 1, HardwareStatus = 2 };

struct PendingEvent {
  uint64_t dueMs;
  EventKind kind;
  int32_t value;
};

class PlateScanner {
public:
  void SetScript(const SimulatorScript& script) { m_script = script; }
  const SimulatorScript& GetScript() const { return m_script; }

  // The methods of the control; each answers a return code (1 success).
  int32_t Configure(int32_t mode, int32_t options, const std::string& folder, uint64_t nowMs);
  int32_t CloseScanner();
  int32_t ShowSetup(int32_t flags);
  int32_t ShowAdvancedSetup(int32_t flags);
  int32_t SetImageFile(const std::string& path);
  int32_t SetOpenMode(int32_t mode, uint64_t nowMs);
  int32_t Activate(int32_t flags, uint64_t nowMs);
  int32_t EndTransfer(uint64_t nowMs);
  std::string GetDescription() const { return m_script.description; }
  uint32_t GetVersion() const { return m_script.version; }
  uint32_t GetImageFormat() const;
  std::string GetImageInfo() const;

  // The events due at nowMs, in order; a scan that completes writes its file.
  std::vector<PendingEvent> Tick(uint64_t nowMs);
  bool HasPendingEvents() const { return !m_pending.empty(); }

  // Calls as "Name(arguments)", one per call, for tests to check.
  const std::vector<std::string>& GetCallLog() const { return m_calls; }
  int GetTransferEnds() const { return m_transferEnds; }

  // Writes the plate of the script to path: BMP or raw samples.
  bool WriteImageFile(const std::string& path) const;

private:
  void Log(const std::string& call) { m_calls.push_back(call); }
  void Schedule(uint64_t dueMs, EventKind kind, int32_t value);

  SimulatorScript m_script;
  std::string m_folder;
  std::string m_imageFile;
  bool m_configured = false;
  bool m_open = false;
  bool m_connected = false;
  bool m_plateIn = false;
  bool m_scanning = false;
  int m_transferEnds = 0;
  std::vector<PendingEvent> m_pending;
  std::vector<std::string> m_calls;
};

// Hardware status values of the events.
constexpr int32_t kStatusInitialized = 7;
constexpr int32_t kStatusDisconnected = 8;
constexpr int32_t kStatusConnected = 9;
constexpr int32_t kStatusPlateInserted = 12;
// Return codes the simulation itself gives.
constexpr int32_t kCodeSuccess = 1;
constexpr int32_t kCodeInvalidParameter = 2;
constexpr int32_t kCodeInvalidTarget = 5;
constexpr int32_t kCodeNotOpened = 6;
constexpr int32_t kCodeNotConnected = 8;
constexpr int32_t kCodeScanning = 11;

}  // namespace dsd
