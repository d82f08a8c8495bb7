// The DICOM dataset of a captured image and the dataset-level tools the
// capture workflow uses around it: Image Type marks, comments, source-image
// references, element copies, and the laterality and orientation of teeth.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dicom/KxHandles.h"
#include "framework/Collections.h"
#include "framework/CString.h"

class CKxDicomImageWrapper;
struct TeethSet;

// How the pixels of a captured 16-bit (raw grey) DIB are stored: with their
// significant bits, or through the 8-bit display mapping when the
// "Capture Depth" preference asks for 8-bit capture.
struct CapturedPixelDepth {
  uint32_t significantBits = 12;
  bool keepSixteenBits = true;
};

void CreateDicomObjectForImage(CKxDicomImageWrapper* wrapper, HGLOBAL image, const char* sopClassUid,
                               const char* studyInstanceUid, const char* seriesInstanceUid,
                               const char* sopInstanceUidOrRoot, uint32_t compressionIndex,
                               CapturedPixelDepth depth = {});
void SetCreationAndAcquisitionTimes(CKxDicomImageWrapper* wrapper);

CString TeethToImageLaterality(const TeethSet* teeth);
CString TeethToPatientOrientation(const TeethSet* teeth);
CString GetImageLaterality(const Kx::Dicom::Dataset& dataset);
CString GetModalityText(const Kx::Dicom::Dataset& dataset);

void SetExamDescriptions(const Kx::Dicom::Dataset& dataset, const char* imageComment, const char* seriesDescription,
                         const char* secondSeriesDescription);
void FillMissingImageAttributes(const Kx::Dicom::Dataset& dataset);

bool ParseImageType(const Kx::Dicom::Dataset& dataset, CString& first, CString& second, CString& third,
                    CStringArray& others);
bool ImageTypeMatches(const Kx::Dicom::Dataset& dataset, const char* first, const char* second, const char* third,
                      const char* other);
bool HasPrimaryOrSecondaryImageType(const Kx::Dicom::Dataset& dataset);
bool HasDerivedImageType(const Kx::Dicom::Dataset& dataset);
bool IsGhostedImage(const Kx::Dicom::Dataset& dataset);
bool IsRetakenImage(const Kx::Dicom::Dataset& dataset);
bool WriteImageType(const Kx::Dicom::Dataset& dataset, const char* first, const char* second, const char* third,
                    const CStringArray& others);
// Null keeps a value; null others keeps the further values.
bool SetImageTypeValues(const Kx::Dicom::Dataset& dataset, const char* first, const char* second, const char* third,
                        const CStringArray* others);
void MarkImageDerived(const Kx::Dicom::Dataset& dataset);
bool MarkImageGhosted(const Kx::Dicom::Dataset& dataset);
bool MarkImageRetaken(const Kx::Dicom::Dataset& dataset);

double GetImageAcquisitionDateTime(const Kx::Dicom::Dataset& dataset);
bool AddImageComment(const Kx::Dicom::Dataset& dataset, const char* text, bool asNewValue, const char* separator);
bool SetElementTextSplit(const Kx::Dicom::Dataset& dataset, uint32_t tag, const char* text, bool create,
                         const char* separator);
bool AddSourceImageReference(const Kx::Dicom::Dataset& source, const Kx::Dicom::Dataset& derived);
bool IsDerivedImage(const Kx::Dicom::Dataset& dataset, CString* referencedUid);
bool IsElementEmpty(const Kx::Dicom::Dataset& dataset, uint32_t tag);
void CopyElement(const Kx::Dicom::Dataset& source, const Kx::Dicom::Dataset& target, uint32_t tag,
                 bool onlyIntoEmpty, bool removeWhenMissing);
void CopyAcquisitionAndContentDateTime(const Kx::Dicom::Dataset& source, const Kx::Dicom::Dataset& target);
