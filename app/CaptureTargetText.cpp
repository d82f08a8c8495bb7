/*
 * Builds the text that says what the current exposure is for. The CaptureTarget record decides the
 * form: a teeth sentence made from the masks the caller passes in, or a body-part sentence made
 * from the codes in the record. The body-part form gets its pieces from the helper functions,
 * which replace whatever their output held before. A null output makes these functions return
 * without doing anything.
 */
#include "app/CaptureTargetText.h"

#include "app/AppSettings.h"
#include "app/CaptureParameters.h"
#include "app/ConfigurationTEETHDEF.h"
#include "dental/TeethSet.h"
#include "support/ScopedLock.h"
#include "support/StringUtilities.h"
#include "support/Translator.h"

namespace {

// The position is the code: 1 is "Skull" and 25 is "Arm", so inserting or moving a name changes
// the meaning of the codes after it.
const char* const kBodyPartNames[] = {"Skull",    "Hand",     "Jaw",      "Head",   "Cspine", "Tspine",   "Lspine",
                                      "Sspine",   "Coccyx",   "Chest",    "Clavicle", "Breast", "Abdomen",  "Pelvis",
                                      "Hip",      "Shoulder", "Elbow",    "Knee",   "Ankle",  "Foot",     "Extremity",
                                      "Heart",    "Neck",     "Leg",      "Arm"};
static_assert(std::size(kBodyPartNames) == 25);

}  // namespace

void DescribeCaptureTarget(CString* out, uint64_t permanentMask, uint64_t deciduousMask) {
  if (!out) return;
  const CaptureTargetRecord target = CaptureTarget;
  if (target.forTeeth) {
    uint32_t permanentNumbering = 0;
    uint32_t deciduousNumbering = 0;
    {
      // The lock covers just the two numbering reads; the text is built after its release.
      CKSPScopedLock guard(&SettingsLock());
      permanentNumbering = TeethConfiguration.m_teethSet.permanentNumbering;
      deciduousNumbering = TeethConfiguration.m_teethSet.deciduousNumbering;
    }
    CString teeth;
    DescribeTeethMasks(&teeth, permanentMask, deciduousMask, GetPatientTeethSpecies(), nullptr, permanentNumbering,
                       deciduousNumbering);
    *out = FormatTranslated("Capturing for teeth: %s", teeth.GetString());
    return;
  }
  CString bodyPart;
  GetBodyPartName(&bodyPart, target.bodyPart);
  // Laterality 0 drops the side from the sentence, so "N/A" can appear here only for values above
  // 2.
  if (target.laterality == 0) {
    *out = FormatTranslated("Capturing for: %s", bodyPart.GetString());
  } else {
    CString side;
    GetLateralityName(&side, target.laterality);
    *out = FormatTranslated("Capturing for: %s %s", side.GetString(), bodyPart.GetString());
  }
  CString orientation;
  DescribePatientOrientation(&orientation, target.patientOrientation);
  *out += FormatTranslated("  Orientation = '%s'", orientation.GetString());
}

// Code 0 and codes above 25 give "Unknown"; the range is tested before the subtraction, which
// would wrap for 0.
void GetBodyPartName(CString* out, uint32_t code) {
  if (!out) return;
  *out = Translate(code >= 1 && code <= std::size(kBodyPartNames) ? kBodyPartNames[code - 1] : "Unknown");
}

void GetLateralityName(CString* out, uint32_t laterality) {
  if (!out) return;
  if (laterality == 1) *out = Translate("Right");
  else if (laterality == 2) *out = Translate("Left");
  else *out = "N/A";
}

void DescribePatientOrientation(CString* out, uint32_t bits) {
  if (!out) return;
  static const char* const kLetters[] = {"H", "F", "R", "L", "A", "P"};
  out->Empty();
  // Bit 0 stands for the first letter and bit 5 for the last, so 0x14 picks R and A. Higher bits
  // are ignored, and a value with no other bits reads as "<None>".
  for (size_t i = 0; i < std::size(kLetters); ++i)
    if (bits & (1u << i)) AppendFormattedWithSeparator(*out, ", ", "%s", kLetters[i]);
  if (out->IsEmpty()) *out = Translate("<None>");
}
