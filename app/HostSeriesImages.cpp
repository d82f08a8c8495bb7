/*
 * Turns images owned by the host into wrappers the capture can work with. A list is checked whole,
 * then filtered by series; a single base image skips both steps. Each accepted dataset gets a
 * wrapper that is owned by one private list and referred to by ExistingSeriesList, so both lists
 * must be emptied together, through ReleaseHostSeriesImages.
 */
#include "app/HostSeriesImages.h"

#include <cstring>
#include <memory>

#include "app/CaptureParameters.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "dicom/KxElementHelpers.h"
#include "support/Translator.h"

namespace {

constexpr uint32_t kSeriesInstanceUid = 0x0020000E;

// A dataset handle as the host's image begins: table pointer, interface.
struct HostDatasetHandle {
  const void* table;
  Kx::Dicom::IDataset* dataset;
};
static_assert(sizeof(void*) != 4 || sizeof(HostDatasetHandle) == 8);

// The wrappers over the host's datasets, owned here; ExistingSeriesList only
// refers to them.
CKxDicomImageWrapperList& HostImageWrappers() {
  static CKxDicomImageWrapperList wrappers;
  return wrappers;
}

bool RefuseHostList() {
  AssignLastErrorText(Translate("Invalid parameter specified to QV extension."));
  return false;
}

Kx::Dicom::Dataset DatasetOfHostImage(const void* hostImage) {
  HostDatasetHandle handle;
  // Only the first two pointers are read; the copy avoids relying on the host object's type.
  std::memcpy(&handle, hostImage, sizeof handle);
  return Kx::Dicom::Dataset(handle.dataset);
}

CKxDicomImageWrapper* Wrap(Kx::Dicom::Dataset dataset) {
  auto wrapper = std::make_unique<CKxDicomImageWrapper>();
  wrapper->m_dataset = std::move(dataset);
  CKxDicomImageWrapper* added = wrapper.release();
  HostImageWrappers().Add(added);
  ExistingSeriesList.Add(added);
  return added;
}

}  // namespace

bool CollectHostSeriesImages(const void* hostList, const char* seriesUid) {
  HostPointerArray list;
  std::memcpy(&list, hostList, sizeof list);
  if (list.count < 0 || list.count > list.capacity || list.count > kMaxHostSeriesImages) return RefuseHostList();
  if (list.count > 0 && !list.elements) return RefuseHostList();
  // Checked in a pass of its own, so a null element refuses the list before any wrapper is made.
  for (int32_t i = 0; i < list.count; ++i)
    if (!list.elements[i]) return RefuseHostList();
  for (int32_t i = 0; i < list.count; ++i) {
    Kx::Dicom::Dataset dataset = DatasetOfHostImage(list.elements[i]);
    // An image without a dataset is passed over, not treated as a failure.
    if (dataset.IsEmpty()) continue;
    if (GetElementText(dataset, kSeriesInstanceUid).CompareNoCase(seriesUid) != 0) continue;
    // An image that cannot be shown still belongs to the series.
    Wrap(std::move(dataset))->LoadImages(nullptr);
  }
  return true;
}

bool AddHostBaseImage(const void* hostImage) {
  Kx::Dicom::Dataset dataset = DatasetOfHostImage(hostImage);
  if (dataset.IsEmpty()) {
    AssignLastErrorText(Translate("The base image could not be read."));
    return false;
  }
  Wrap(std::move(dataset));
  return true;
}

void ReleaseHostSeriesImages() {
  // The references go first, since DeleteAll destroys the wrappers they point to.
  ExistingSeriesList.RemoveAllWithoutDeleting();
  HostImageWrappers().DeleteAll();
}
