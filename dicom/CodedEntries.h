// Coded entries of a dataset: the anatomic region, the teeth as primary
// anatomic structures, the patient's species and breed; and reading them
// back, teeth also from anatomic region modifiers of datasets made elsewhere.
// Codes that no table holds are no error: writing removes the species or
// breed, reading gives no teeth or no species.
#pragma once

#include <cstdint>

#include "dental/TeethSet.h"
#include "dicom/CodedEntryTables.h"
#include "dicom/KxHandles.h"
#include "framework/CString.h"

namespace DicomTag {
constexpr uint32_t CodeValue = 0x00080100;
constexpr uint32_t CodingSchemeDesignator = 0x00080102;
constexpr uint32_t CodeMeaning = 0x00080104;
constexpr uint32_t AnatomicRegionSequence = 0x00082218;
constexpr uint32_t AnatomicRegionModifierSequence = 0x00082220;
constexpr uint32_t PrimaryAnatomicStructureSequence = 0x00082228;
constexpr uint32_t PatientSpeciesDescription = 0x00102201;
constexpr uint32_t PatientSpeciesCodeSequence = 0x00102202;
constexpr uint32_t PatientBreedDescription = 0x00102292;
constexpr uint32_t PatientBreedCodeSequence = 0x00102293;
constexpr uint32_t ImageLaterality = 0x00200062;
}  // namespace DicomTag

// Writing.
Kx::Dicom::Element GetOrAddAnatomicRegionSequence(const Kx::Dicom::Dataset& dataset);
bool SetAnatomicRegion(const Kx::Dicom::Dataset& dataset, const char* meaning, const char* value,
                       const char* scheme);
// Fills what an existing entry lacks; creates one only with create.
bool EnsureAnatomicRegion(const Kx::Dicom::Dataset& dataset, bool create, const char* meaning, const char* value);
void SetTeethAsPrimaryAnatomicStructures(const Kx::Dicom::Dataset& dataset, const TeethSet* set);
void SetToothCodeItems(const Kx::Dicom::Element& sequence, const TeethSet* set);
bool SetSingleCodeItem(const Kx::Dicom::Element& sequence, const char* meaning, const char* value,
                       const char* scheme);
void AppendCodeItem(const Kx::Dicom::Element& sequence, const char* meaning, const char* value);
// A null code leaves its attributes alone.
bool SetPatientSpeciesAndBreed(const Kx::Dicom::Dataset& dataset, const char* speciesCode, const char* breedCode);
bool SetPatientSpecies(const Kx::Dicom::Dataset& dataset, const char* code);
bool SetPatientBreed(const Kx::Dicom::Dataset& dataset, const char* code);
bool RemovePatientSpecies(const Kx::Dicom::Dataset& dataset);
bool RemovePatientBreed(const Kx::Dicom::Dataset& dataset);

// Reading.
bool GetAnatomicRegion(const Kx::Dicom::Dataset& dataset, CString* meaning, CString* value, CString* scheme);
CString GetAnatomicRegionCodeValue(const Kx::Dicom::Dataset& dataset);
// Chart type and numbering systems of the result stay 0.
TeethSet GetTeethFromDataset(const Kx::Dicom::Dataset& dataset);
bool HasToothModifiers(const Kx::Dicom::Dataset& dataset);
// The deciduous bits are always 0.
void ModifierItemToTeeth(const Kx::Dicom::Dataset& dataset, const Kx::Dicom::Dataset& item, uint32_t* permanent,
                         uint32_t* deciduous);
TeethSet TeethFromCodeSequence(const Kx::Dicom::Element& sequence);
void ReadToothCodeItem(const Kx::Dicom::Dataset& item, uint32_t* permanent, uint32_t* deciduous);
const CodeRow* FindDatasetSpecies(const Kx::Dicom::Dataset& dataset);
CString GetDatasetSpeciesCode(const Kx::Dicom::Dataset& dataset);
uint32_t GetDatasetTeethSpecies(const Kx::Dicom::Dataset& dataset);
