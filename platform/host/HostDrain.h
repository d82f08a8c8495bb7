// Draining the captured images as a host does: the count, then the next
// image until none is left, then the purge. Each dataset can be kept as a
// Part 10 file through KxLib.dll, which the host loads for itself.
#pragma once

#include <string>
#include <vector>

#include "host/QvdllExports.h"

namespace host {

struct DrainResult {
  int reportedCount = 0;
  int received = 0;
  std::vector<std::string> savedFiles;  // in the order received
  std::string error;                    // empty when every save worked
};

class HostImageList;

// folder empty: the datasets are not saved. Files are named prefix-<n>.dcm,
// n from 1. With keep, the host keeps each image in its list; otherwise it
// releases them.
DrainResult DrainCapturedImages(const QvdllExports& api, const std::string& folder, const std::string& prefix,
                                HostImageList* keep = nullptr);

// Writes one dataset interface as a Part 10 file; false with why filled.
bool SaveDatasetFile(void* dataset, const std::string& path, std::string* why);
// Drops the host's reference of a handle it received.
void ReleaseDatasetHandle(DatasetHandle* handle);

}  // namespace host
