/*
 * Answers window and inversion queries from the dataset, reporting an absent window as S_FALSE.
 */
#include "PresentationState.h"

#include "Dictionary.h"
#include "Error.h"

namespace Kx::Dicom {
namespace {

bool FirstReal(const Dataset& ds, uint32_t tag, double* value) {
  Element* e = ds.Find(tag);
  return e && e->GetCount() > 0 && SUCCEEDED(e->GetDouble(0, value));
}

}  // namespace

HRESULT PresentationState::GetWindow(double* center, double* width) {
  if (!center || !width) return Fail(E_POINTER);
  double c, w;
  // Both values go into locals first, so the caller's outputs stay untouched unless the pair is
  // complete and the width is at least 1.
  if (!FirstReal(*dataset_, Tags::WindowCenter, &c) || !FirstReal(*dataset_, Tags::WindowWidth, &w) || w < 1)
    return S_FALSE;
  *center = c;
  *width = w;
  return S_OK;
}

HRESULT PresentationState::IsInverse() {
  return dataset_->Text(Tags::PresentationLutShape) == "INVERSE" ? S_OK : S_FALSE;
}

}  // namespace Kx::Dicom
