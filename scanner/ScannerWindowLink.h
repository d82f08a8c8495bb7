// What the scanner driver asks of the scanner window during a download.
#pragma once

#include <cstdint>
#include <optional>

struct _KSPToothProgressionEntry;

class ScannerWindowLink {
public:
  virtual ~ScannerWindowLink() = default;
  // Shows the text and sends it on to the bridge dialog of the exposure.
  virtual void SetProcessingStatus(const char* text) = 0;
  virtual const _KSPToothProgressionEntry* GetProgressionEntry() = 0;
  // The sensor orientation of the exposure's layout tile; none outside a layout.
  virtual std::optional<uint32_t> GetTileSensorOrientation() = 0;
  // Whether the exposure asks for a calibration copy.
  virtual bool QueryCalibration() = 0;
  // A line of the window's status list, for what the user should know
  // although the download goes on.
  virtual void AddStatus(const char* text) = 0;
};
