// DICOM classes: what a dataset of a SOP class starts with.
#pragma once

#include "ComObject.h"

#include <string_view>

namespace Kx::Dicom {

struct ClassDefinition;

class DicomClass final : public RefCounted<IClass> {
 public:
  explicit DicomClass(const ClassDefinition& definition) : definition_(definition) {}
  HRESULT __stdcall InitializeDataset(IDataset* dataset, uint32_t flags) override;

 private:
  const ClassDefinition& definition_;
};

// Null for a class the library does not know.
const ClassDefinition* FindClass(std::string_view sopClassUid);

}  // namespace Kx::Dicom
