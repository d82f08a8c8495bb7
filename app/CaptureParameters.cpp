/*
 * Holds the module's own copy of what the host passed for a capture, together with the capture's
 * target and the list of existing images. CopyCaptureParameters has to run first, since the
 * capture code and GetPatientTeethSpecies read these globals and not the host's blocks.
 */
#include "app/CaptureParameters.h"

#include <cstring>

#include "dicom/CodedEntryTables.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "support/SizedBlocks.h"

CaptureParameters CaptureParametersCopy = {};
CaptureParametersEx CaptureParametersExCopy = {};
CaptureTargetRecord CaptureTarget;
CKxDicomImageWrapperList ExistingSeriesList;

namespace {

template <size_t N>
void Terminate(char (&field)[N]) {
  // N comes from the array type, so a pointer does not compile. A field of N characters keeps at
  // most N - 1.
  field[N - 1] = '\0';
}

}  // namespace

void CopyCaptureParameters(const void* params, const void* paramsEx) {
  CopySizedBlock(&CaptureParametersCopy, sizeof(CaptureParametersCopy), params);
  // The host promises terminated strings; a full field is cut rather than read past.
  Terminate(CaptureParametersCopy.modality);
  Terminate(CaptureParametersCopy.studyInstanceUid);
  Terminate(CaptureParametersCopy.seriesInstanceUid);
  Terminate(CaptureParametersCopy.sopInstanceUidOrRoot);
  Terminate(CaptureParametersCopy.progressionFile);
  if (paramsEx) {
    CopySizedBlock(&CaptureParametersExCopy, sizeof(CaptureParametersExCopy), paramsEx);
  } else {
    // Without an extended block the old one is wiped, so the species and breed of the previous
    // patient do not carry over.
    std::memset(&CaptureParametersExCopy, 0, sizeof(CaptureParametersExCopy));
    CaptureParametersExCopy.cbSize = sizeof(CaptureParametersExCopy);
  }
  Terminate(CaptureParametersExCopy.speciesCode);
  Terminate(CaptureParametersExCopy.breedCode);
  CaptureTarget = CaptureTargetRecord{};
}

// Worked out anew on each call, so it follows the latest copied parameters.
uint32_t GetPatientTeethSpecies() { return SpeciesCodeToTeethSpecies(CaptureParametersExCopy.speciesCode); }
