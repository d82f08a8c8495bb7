/*
 * Turns a DICOM modality code into a table row or a description, and a position into a row that
 * can be offered in a list. The data sits in three constant pieces: the listed rows, which have an
 * index, and one extra row and the retired rows, which are reached by code alone.
 * GetModalityDescription depends on LookupModalityByCode, which searches them in that order. The
 * returned rows point into this constant data, so callers must not free them, and nothing has to
 * be set up first.
 */
#include "dicom/ModalityTable.h"

#include <iterator>

#include <cstring>

namespace {

// Texts as the module has always shown them (they are translation keys):
// RT keeps "Radio Fluoroscopy" and DX "Cephalometric X-ray".
constexpr ModalityTableRow kListed[kListedModalityCount] = {
    {"CR", "Computed Radiography"},
    {"XA", "X-Ray Angiography"},
    {"MR", "Magnetic Resonance"},
    {"US", "Ultrasound"},
    {"BI", "Biomagnetic Imaging"},
    {"ES", "Endoscopy"},
    {"PT", "Positron Emission Tomography (PET)"},
    {"RTIMAGE", "Radiotherapy Image"},
    {"RTSTRUCT", "Radiotherapy Structure Set"},
    {"RTRECORD", "RT Treatment Record"},
    {"DX", "Cephalometric X-ray"},
    {"IO", "Intra-oral X-ray"},
    {"GM", "General Microscopy"},
    {"XC", "External-Camera Photography"},
    {"AU", "Audio"},
    {"EPS", "Cardiac Electrophysiology"},
    {"SR", "SR Document"},
    {"CT", "Computed Tomography"},
    {"NM", "Nuclear Medicine"},
    {"OT", "Other"},
    {"DG", "Diaphanography"},
    {"LS", "Laser Surface Scan"},
    {"RG", "Radiographic Image (conventional film/screen)"},
    {"TG", "Thermography"},
    {"RT", "Radio Fluoroscopy"},
    {"RTDOSE", "Radiotherapy Dose"},
    {"RTPLAN", "Radiotherapy Plan"},
    {"HC", "Hard Copy"},
    {"MG", "Mammography"},
    {"PX", "Panoramic X-Ray"},
    {"SM", "Slide Microscopy"},
    {"PR", "Presentation State"},
    {"ECG", "Electrocardiography"},
    {"HD", "Hemodynamic Waveform"},
    {"IVUS", "Intravascular Ultrasound"},
    {"M3D", "Encapsulated STL"},
    {"ASMT", "Content Assessment Results"},
    {"BDUS", "Bone Densitometry (ultrasound)"},
    {"BMD", "Bone Densitometry (X-Ray)"},
    {"DOC", "Document"},
    {"FID", "Fiducials"},
    {"IOL", "Intraocular Lens Data"},
    {"IVOCT", "Intravascular Optical Coherence Tomography"},
    {"KER", "Keratometry"},
    {"KO", "Key Object Selection"},
    {"LEN", "Lensometry"},
    {"OAM", "Ophthalmic Axial Measurements"},
    {"OCT", "Optical Coherence Tomography (non-Ophthalmic)"},
    {"OP", "Ophthalmic Photography"},
    {"OPM", "Ophthalmic Mapping"},
    {"OPT", "Ophthalmic Tomography"},
    {"OPV", "Ophthalmic Visual Field"},
    {"OSS", "Optical Surface Scan"},
    {"PLAN", "Plan"},
    {"REG", "Registration"},
    {"RESP", "Respiratory Waveform"},
    {"RWV", "Real World Value Map"},
    {"SEG", "Segmentation"},
    {"SMR", "Stereometric Relationship"},
    {"SRF", "Subjective Refraction"},
    {"STAIN", "Automated Slide Stainer"},
    {"VA", "Visual Acuity"},
};

// Found by code, never offered by index.
constexpr ModalityTableRow kCephalometricPA = {"DXPA", "Cephalometric PA X-ray"};

// The compiler counts these rows, so one can be added without touching kListedModalityCount, and
// no index passed to GetModalityRow reaches them.
constexpr ModalityTableRow kRetired[] = {
    {"AS", "Angioscopy (retired)"},
    {"CD", "Color Flow Doppler (retired)"},
    {"CF", "Cinefluorography (retired)"},
    {"CP", "Culposcopy (retired)"},
    {"CS", "Cystoscopy (retired)"},
    {"DD", "Duplex Doppler (retired)"},
    {"DF", "Digital Fluoroscopy (retired)"},
    {"DM", "Digital Microscopy (retired)"},
    {"DS", "Digital Subtraction Angiography (retired)"},
    {"EC", "Echocardiography (retired)"},
    {"FA", "Fluorescein Angiography (retired)"},
    {"FS", "Fundoscopy (retired)"},
    {"LP", "Laparoscopy (retired)"},
    {"MA", "Magnetic Resonance Angiography (retired)"},
    {"MS", "Magnetic Resonance Spectroscopy (retired)"},
    {"ST", "Single-Photon Emission Computed Tomography (SPECT) (retired)"},
    {"VF", "Videofluorography (retired)"},
};

}  // namespace

// Index 61 gives VA, while 62 and -1 give null, so a loop can run until the first null. The listed
// array takes its size from kListedModalityCount, so a new listed row needs a higher count as
// well.
const ModalityTableRow* GetModalityRow(int index) {
  return index >= 0 && index < kListedModalityCount ? &kListed[index] : nullptr;
}

// Compares whole codes, so rt finds RT but not RTDOSE. The first match wins: a code entered in two
// tables would resolve to the listed row.
const ModalityTableRow* LookupModalityByCode(const char* code) {
  if (!code) return nullptr;
  // A count larger than the number of listed rows would leave null codes at the end of the array,
  // and this loop would pass them to _stricmp.
  for (const ModalityTableRow& row : kListed)
    if (!_stricmp(row.code, code)) return &row;
  if (!_stricmp(kCephalometricPA.code, code)) return &kCephalometricPA;
  for (const ModalityTableRow& row : kRetired)
    if (!_stricmp(row.code, code)) return &row;
  return nullptr;
}

// A null code and an unknown one both end as a null row, so the empty result does not tell them
// apart.
CString GetModalityDescription(const char* code) {
  const ModalityTableRow* row = LookupModalityByCode(code);
  return row ? CString(row->description) : CString();
}
