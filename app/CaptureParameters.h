// The two parameter blocks a host hands to a capture, the module's copies of
// them, and the record of what the current capture is for.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "framework/CString.h"

class CKxDicomImageWrapperList;

#pragma pack(push, 1)
struct CaptureParameters {
  uint32_t cbSize;
  char modality[32];
  char studyInstanceUid[128];
  char seriesInstanceUid[128];
  char sopInstanceUidOrRoot[128];
  uint32_t nextInstanceNumber;
  uint32_t seriesNumber;
  char progressionFile[1028];
};

struct CaptureParametersEx {
  uint32_t cbSize;
  uint8_t unread[412];
  char speciesCode[32];
  char breedCode[32];
};
#pragma pack(pop)

static_assert(sizeof(CaptureParameters) == 1456);
static_assert(offsetof(CaptureParameters, modality) == 4);
static_assert(offsetof(CaptureParameters, studyInstanceUid) == 0x24);
static_assert(offsetof(CaptureParameters, seriesInstanceUid) == 0xA4);
static_assert(offsetof(CaptureParameters, sopInstanceUidOrRoot) == 0x124);
static_assert(offsetof(CaptureParameters, nextInstanceNumber) == 0x1A4);
static_assert(offsetof(CaptureParameters, seriesNumber) == 0x1A8);
static_assert(offsetof(CaptureParameters, progressionFile) == 0x1AC);
static_assert(sizeof(CaptureParametersEx) == 480);
static_assert(offsetof(CaptureParametersEx, speciesCode) == 0x1A0);
static_assert(offsetof(CaptureParametersEx, breedCode) == 0x1C0);

struct CaptureTargetRecord {
  uint32_t forTeeth = 0;
  uint32_t bodyPart = 0;
  uint32_t laterality = 0;
  uint32_t patientOrientation = 0;
  uint64_t permanentMask = 0;
  uint64_t deciduousMask = 0;
  uint32_t chartType = 0;
};

// The copies a capture works on; the host's blocks are never written.
extern CaptureParameters CaptureParametersCopy;
extern CaptureParametersEx CaptureParametersExCopy;
extern CaptureTargetRecord CaptureTarget;
// The host's images of the series a capture continues; not owned.
extern CKxDicomImageWrapperList ExistingSeriesList;

// Copies by the size rule (a shorter block reads as zeros, a longer one is
// cut) and terminates every string inside its field. Null ex zeroes its copy.
void CopyCaptureParameters(const void* params, const void* paramsEx);

// The chart species of the patient, from the species code of the second block.
uint32_t GetPatientTeethSpecies();
