#include "DicomClass.h"

#include "Dataset.h"
#include "Dictionary.h"
#include "Error.h"

#include <initializer_list>
#include <iterator>

namespace Kx::Dicom {

struct ClassDefinition {
  const char* uid;
  std::initializer_list<uint32_t> type2;
};

namespace {

// Type 2 attributes of the digital x-ray IODs (patient, general study, general
// series, general equipment, general image, DX detector, acquisition context).
constexpr std::initializer_list<uint32_t> kDigitalXRayType2 = {
    0x00080020, 0x00080023, 0x00080030, 0x00080033, 0x00080050, 0x00080070, 0x00080090,
    0x00100010, 0x00100020, 0x00100030, 0x00100040, 0x00187004, 0x00200010, 0x00200011,
    0x00200013, 0x00200020, 0x00400555,
};

const ClassDefinition kClasses[] = {
    {"1.2.840.10008.5.1.4.1.1.1.3", kDigitalXRayType2},    // intra-oral, for presentation
    {"1.2.840.10008.5.1.4.1.1.1.3.1", kDigitalXRayType2},  // intra-oral, for processing
    {"1.2.840.10008.5.1.4.1.1.1.1", kDigitalXRayType2},    // digital x-ray, for presentation
    {"1.2.840.10008.5.1.4.1.1.1.1.1", kDigitalXRayType2},  // digital x-ray, for processing
};

}  // namespace

const ClassDefinition* FindClass(std::string_view uid) {
  while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) uid.remove_suffix(1);
  for (const ClassDefinition& c : kClasses)
    if (uid == c.uid) return &c;
  return nullptr;
}

HRESULT DicomClass::InitializeDataset(IDataset* target, uint32_t flags) {
  auto* dataset = dynamic_cast<Dataset*>(target);
  if (!dataset) return Fail(E_POINTER);
  ComPtr<Element> version = dataset->Obtain(Tags::FileMetaVersion);
  version->Clear();
  version->bytes = {0, 1};
  if (HRESULT hr = dataset->WriteText(Tags::MediaStorageSopClass, definition_.uid); FAILED(hr)) return hr;
  if (HRESULT hr = dataset->WriteText(Tags::SopClass, definition_.uid); FAILED(hr)) return hr;
  if (flags & ClassAddType2)
    for (uint32_t tag : definition_.type2) dataset->Obtain(tag);
  return S_OK;
}

}  // namespace Kx::Dicom
