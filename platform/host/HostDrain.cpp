/*
 * Empties the extension's queue of captured images, optionally writing each to disk, and settles
 * who owns every dataset reference received. The file writer is looked up in KxLib.dll on first
 * use.
 */
#include "host/HostDrain.h"

#include <unknwn.h>

#include "host/HostImageList.h"

namespace host {
namespace {

using WriteDicomFile = HRESULT(__stdcall*)(void* dataset, const char* path);

WriteDicomFile DicomWriter() {
  // Runs once and remembers the outcome, even a failed one. The library is never unloaded, so the
  // pointer stays valid.
  static WriteDicomFile writer = [] {
    HMODULE kx = LoadLibraryA("KxLib.dll");
    return kx ? reinterpret_cast<WriteDicomFile>(GetProcAddress(kx, "Kx_WriteDicomFile")) : nullptr;
  }();
  return writer;
}

}  // namespace

bool SaveDatasetFile(void* dataset, const std::string& path, std::string* why) {
  WriteDicomFile write = DicomWriter();
  if (!write) {
    *why = "KxLib.dll or its Kx_WriteDicomFile is missing";
    return false;
  }
  HRESULT hr = write(dataset, path.c_str());
  if (FAILED(hr)) {
    *why = "writing " + path + " failed";
    return false;
  }
  return true;
}

void ReleaseDatasetHandle(DatasetHandle* handle) {
  // Clearing the pointer afterwards makes a second release of the same handle harmless.
  if (handle->dataset) static_cast<IUnknown*>(handle->dataset)->Release();
  handle->dataset = nullptr;
}

DrainResult DrainCapturedImages(const QvdllExports& api, const std::string& folder, const std::string& prefix,
                                HostImageList* keep) {
  DrainResult result;
  result.reportedCount = api.GetNumberOfCapturedImages();
  for (;;) {
    DatasetHandle next = {};
    api.GetNextImage(&next);
    // A null dataset ends the loop; reportedCount is only passed on and never limits it.
    if (!next.dataset) break;
    ++result.received;
    if (!folder.empty()) {
      std::string path = folder + "\\" + prefix + "-" + std::to_string(result.received) + ".dcm";
      std::string why;
      // A failed save does not stop the drain, and only the first error is kept. Numbers follow
      // the images received: if the second of three fails, files 1 and 3 remain.
      if (SaveDatasetFile(next.dataset, path, &why)) result.savedFiles.push_back(path);
      else if (result.error.empty()) result.error = why;
    }
    // The reference goes to exactly one place: the list takes it over, or it is released here.
    if (keep) keep->Add(next);
    else ReleaseDatasetHandle(&next);
  }
  api.PurgeImages();
  return result;
}

}  // namespace host
