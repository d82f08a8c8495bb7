#include "DicomImage.h"

#include "Error.h"

namespace Kx::Dicom {

HRESULT OpenImage(Dataset*, IImage**) { return Fail(E_NOTIMPL); }
HRESULT NewImage(Dataset*, uint32_t, uint32_t, uint32_t, double, double, IImage**) { return Fail(E_NOTIMPL); }

}  // namespace Kx::Dicom
