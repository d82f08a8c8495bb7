// What the bridge dialog asks of the capture-state record of a progression
// entry, which the capture workflow above this library keeps. The bridge
// calls it on its own thread (the entry's worker).
#pragma once

#include <windows.h>

#include <cstdint>

struct _KSPToothProgressionEntry;
class CKLPLayoutTile;

class CaptureContextLink {
public:
  virtual ~CaptureContextLink() = default;
  // Null in layout mode.
  virtual const _KSPToothProgressionEntry* GetProgressionEntry() = 0;
  // Null in tooth-progression mode.
  virtual const CKLPLayoutTile* GetLayoutTile() = 0;
  virtual void GetTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask) = 0;
  // Without waiting.
  virtual bool IsStopRequested() = 0;
  // kind: a CaptureStatusKind.
  virtual void SendStatus(const char* text, UINT kind) = 0;
  virtual void MarkEndedWithoutImage() = 0;
  virtual void SetResultText(const char* text) = 0;
  // The record's owner frees the image.
  virtual void SetResultImage(HGLOBAL image) = 0;
  virtual void SignalDone() = 0;
};
