// The presentation state of a dataset's image: its window and LUT shape, read
// from the dataset when asked, so that it follows later changes.
#pragma once

#include "ComObject.h"
#include "Dataset.h"

namespace Kx::Dicom {

class PresentationState final : public RefCounted<IPresentationState> {
 public:
  explicit PresentationState(ComPtr<Dataset> dataset) : dataset_(std::move(dataset)) {}
  HRESULT __stdcall GetWindow(double* center, double* width) override;
  HRESULT __stdcall IsInverse() override;

 private:
  ComPtr<Dataset> dataset_;
};

}  // namespace Kx::Dicom
