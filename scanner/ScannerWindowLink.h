// What the scanner driver asks of the scanner window during a download.
#pragma once

struct _KSPToothProgressionEntry;
class CKLPLayoutTile;

class ScannerWindowLink {
public:
  virtual ~ScannerWindowLink() = default;
  // Shows the text and sends it on to the bridge dialog of the exposure.
  virtual void SetProcessingStatus(const char* text) = 0;
  virtual const _KSPToothProgressionEntry* GetProgressionEntry() = 0;
  virtual const CKLPLayoutTile* GetLayoutTile() = 0;
  // Whether the exposure asks for a calibration copy.
  virtual bool QueryCalibration() = 0;
};
