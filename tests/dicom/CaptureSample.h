// Builds the dataset of a captured image from a packed DIB and the values of
// the host's parameter blocks, in the order of the capture flow.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dental/TeethSet.h"
#include "dicom/KxDicomImageWrapper.h"

namespace sample {

struct CaptureParameters {
  std::string studyUid = "1.2.826.0.1.3680043.10.1435.2.7";
  std::string seriesUid = "1.2.826.0.1.3680043.10.1435.3.7";
  std::string instanceUidOrRoot;
  int32_t instanceNumber = 1;
  int32_t seriesNumber = 3;
  std::string progressionName;
  std::string speciesCode;  // the second block's codes; empty for a human patient
  std::string breedCode;
  bool eightBitCapture = false;  // the "Capture Depth" preference
};

// A packed DIB of raw grey values, bottom-up, and the pixels top-down.
struct Dib {
  HGLOBAL handle = nullptr;
  std::vector<uint8_t> topDownPixels;  // 1 or 2 bytes per sample, little-endian
  ~Dib() { if (handle) GlobalFree(handle); }
};
std::unique_ptr<Dib> MakeGrayDib(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t maxValue,
                                 int32_t pelsPerMeter);

std::unique_ptr<CKxDicomImageWrapper> BuildCapturedImage(const Dib& dib, const TeethSet& teeth,
                                                         const CaptureParameters& params);

std::string SamplePath(const std::string& name);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sample
