// A capture as a host runs it: the parameter blocks of the patient's study
// and series, the capture export called on the thread of the main window,
// then the captured images drained and saved.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostDrain.h"
#include "host/HostImageList.h"
#include "host/QvdllExports.h"

namespace host {

enum class CaptureExport { Images, ImagesEX, ImagesInto, EndoSeriesFrom };

struct CaptureRequest {
  CaptureExport call = CaptureExport::ImagesEX;
  std::string modality = "IO";
  std::string studyUid;
  std::string seriesUid;
  std::string instanceUidOrRoot;  // a complete UID, or a root
  uint32_t nextInstanceNumber = 1;
  uint32_t seriesNumber = 1;
  std::string progressionFile;  // a progression to run without asking
  // ImagesInto: the host's images, of which those of seriesUid continue.
  HostImageList* images = nullptr;
  // EndoSeriesFrom: the image the series starts from.
  HostImage* base = nullptr;
  std::string speciesCode;  // empty for a human patient
  std::string breedCode;
  // What the host says its blocks hold: a host built for another version
  // sends shorter or longer blocks.
  uint32_t blockSize = kCaptureBlockSize;
  uint32_t blockExSize = kCaptureBlockExSize;
  bool withBlockEx = true;

  static constexpr uint32_t kCaptureBlockSize = 1456;
  static constexpr uint32_t kCaptureBlockExSize = 480;
};

// The blocks as the host lays them out (little-endian, zero-terminated ANSI
// fields), as long as the sizes they claim.
std::vector<uint8_t> BuildCaptureBlock(const CaptureRequest& request);
std::vector<uint8_t> BuildCaptureBlockEx(const CaptureRequest& request);

// Calls the export; the caller's thread must run the main window.
UINT RunCapture(const QvdllExports& api, const CaptureRequest& request);

// A study, series and instance UID under the host's own root, new each call.
std::string NewHostUid(const char* kind);

}  // namespace host
