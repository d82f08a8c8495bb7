/*
 * Writes and reads the coded entries of a DICOM dataset, with rows supplied by the code tables.
 * Single entries are written through SetSingleCodeItem and teeth through AppendCodeItem; both
 * leave the texts of an item to WriteCodeItem. Reading takes the first item for region and
 * species, but merges the items of a sequence for teeth. No state is kept between calls: results
 * live in the dataset or in the returned value.
 */
#include "dicom/CodedEntries.h"

#include "dicom/KxElementHelpers.h"

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

namespace {

// The three results are stored before they are combined, so a failed meaning does not keep the
// value and scheme from being written.
bool WriteCodeItem(const Dataset& item, const char* meaning, const char* value, const char* scheme) {
  const bool meaningSet = SetElementString(item, DicomTag::CodeMeaning, meaning, true);
  const bool valueSet = SetElementString(item, DicomTag::CodeValue, value, true);
  const bool schemeSet = SetElementString(item, DicomTag::CodingSchemeDesignator, scheme, true);
  return meaningSet && valueSet && schemeSet;
}

// The first item of a sequence, empty when the sequence is absent or has none.
Dataset FirstItem(const Element& sequence) {
  if (sequence.IsEmpty() || sequence.GetCount() == 0) return Dataset(nullptr);
  return sequence.GetFirstDataset();
}

// Lets callers pass an empty dataset: they get an empty element, which they treat as an absent
// entry.
Element Sequence(const Dataset& dataset, uint32_t tag) {
  return dataset.IsEmpty() ? Element() : dataset.GetElement(tag);
}

// Description and a single code item of a species or breed row.
bool WritePatientCode(const Dataset& dataset, uint32_t descriptionTag, uint32_t sequenceTag, const CodeRow& row) {
  // Description and code item carry the same meaning text, so FindDatasetSpecies can recognise a
  // species by either of them.
  SetElementString(dataset, descriptionTag, row.meaning, true);
  return SetSingleCodeItem(dataset.AddElement(sequenceTag), row.meaning, row.code, kSpeciesScheme);
}

// Removes both attributes together so that no description stays behind without its code. True says
// that there was a dataset to work on, even if neither attribute was in it.
bool RemovePair(const Dataset& dataset, uint32_t descriptionTag, uint32_t sequenceTag) {
  if (dataset.IsEmpty()) return false;
  dataset.RemoveElement(descriptionTag);
  dataset.RemoveElement(sequenceTag);
  return true;
}

// Adds bits and clears none, so a tooth named by several items counts once and the order of the
// items does not matter.
void OrInto(TeethSet* set, uint32_t permanent, uint32_t deciduous) {
  set->permanentMask |= permanent;
  set->deciduousMask |= deciduous;
}

}  // namespace

Element GetOrAddAnatomicRegionSequence(const Dataset& dataset) {
  return dataset.AddElement(DicomTag::AnatomicRegionSequence);
}

bool SetAnatomicRegion(const Dataset& dataset, const char* meaning, const char* value, const char* scheme) {
  if (dataset.IsEmpty()) return false;
  Element sequence = GetOrAddAnatomicRegionSequence(dataset);
  return !sequence.IsEmpty() && SetSingleCodeItem(sequence, meaning, value, scheme);
}

// Example: an entry with value T-11170 but no meaning or scheme keeps T-11170 and takes the given
// meaning and kAnatomyScheme. A complete entry is left as it is, even if it differs from the
// arguments.
bool EnsureAnatomicRegion(const Dataset& dataset, bool create, const char* meaning, const char* value) {
  if (dataset.IsEmpty()) return false;
  Element sequence = dataset.GetElement(DicomTag::AnatomicRegionSequence);
  if (sequence.IsEmpty() && !create) return false;
  CString oldMeaning, oldValue, oldScheme;
  // A sequence that is present but holds no item also ends here, so it is filled even when create
  // is false.
  if (!GetAnatomicRegion(dataset, &oldMeaning, &oldValue, &oldScheme))
    return SetAnatomicRegion(dataset, meaning, value, kAnatomyScheme);
  if (!oldMeaning.IsEmpty() && !oldValue.IsEmpty() && !oldScheme.IsEmpty()) return true;
  // The old texts must sit in local strings by now, because SetSingleCodeItem clears the sequence
  // before it writes.
  return SetAnatomicRegion(dataset, oldMeaning.IsEmpty() ? meaning : static_cast<const char*>(oldMeaning),
                           oldValue.IsEmpty() ? value : static_cast<const char*>(oldValue),
                           oldScheme.IsEmpty() ? kAnatomyScheme : static_cast<const char*>(oldScheme));
}

// A null set leaves the dataset untouched, whereas a set without selected teeth still clears the
// items of the sequence.
void SetTeethAsPrimaryAnatomicStructures(const Dataset& dataset, const TeethSet* set) {
  if (dataset.IsEmpty() || !set) return;
  SetToothCodeItems(dataset.AddElement(DicomTag::PrimaryAnatomicStructureSequence), set);
}

void SetToothCodeItems(const Element& sequence, const TeethSet* set) {
  sequence.Clear();
  for (const ToothCodeRow* row : SelectedToothCodes(set)) AppendCodeItem(sequence, row->meaning, row->code);
}

// Clearing first leaves no second item behind, but it also means that the earlier items are gone
// when the new one cannot be stored.
bool SetSingleCodeItem(const Element& sequence, const char* meaning, const char* value, const char* scheme) {
  sequence.Clear();
  Dataset item;
  // An item that did not go into the sequence is no success, whatever it holds.
  if (!sequence.SetDataset(0, item)) return false;
  item.Reset();
  return WriteCodeItem(item, meaning, value, scheme);
}

// The old count is the index of the new item, so the sequence has to grow first: with 2 items the
// count becomes 3 and the new item goes to index 2.
void AppendCodeItem(const Element& sequence, const char* meaning, const char* value) {
  const uint32_t n = sequence.GetCount();
  sequence.SetCount(n + 1);
  Dataset item;
  sequence.SetDataset(n, item);
  WriteCodeItem(item, meaning, value, kAnatomyScheme);
}

bool SetPatientSpeciesAndBreed(const Dataset& dataset, const char* speciesCode, const char* breedCode) {
  bool result = true;
  if (speciesCode) result = SetPatientSpecies(dataset, speciesCode);
  // The call stands left of && so that the breed is written even when the species failed.
  if (breedCode) result = SetPatientBreed(dataset, breedCode) && result;
  return result;
}

// Null is refused, but an empty code matches no row and so removes the entry. True therefore
// covers a removal as well as a written species.
bool SetPatientSpecies(const Dataset& dataset, const char* code) {
  if (dataset.IsEmpty() || !code) return false;
  if (const CodeRow* row = LookupSpeciesByCode(code))
    return WritePatientCode(dataset, DicomTag::PatientSpeciesDescription, DicomTag::PatientSpeciesCodeSequence, *row);
  return RemovePatientSpecies(dataset);
}

bool SetPatientBreed(const Dataset& dataset, const char* code) {
  if (dataset.IsEmpty() || !code) return false;
  if (const CodeRow* row = LookupBreedByCode(code))
    return WritePatientCode(dataset, DicomTag::PatientBreedDescription, DicomTag::PatientBreedCodeSequence, *row);
  return RemovePatientBreed(dataset);
}

bool RemovePatientSpecies(const Dataset& dataset) {
  return RemovePair(dataset, DicomTag::PatientSpeciesDescription, DicomTag::PatientSpeciesCodeSequence);
}

bool RemovePatientBreed(const Dataset& dataset) {
  return RemovePair(dataset, DicomTag::PatientBreedDescription, DicomTag::PatientBreedCodeSequence);
}

// On false the outputs keep what they held. True says only that a first item exists; its texts may
// be empty, which is how EnsureAnatomicRegion tells a partial entry from a missing one.
bool GetAnatomicRegion(const Dataset& dataset, CString* meaning, CString* value, CString* scheme) {
  Dataset item = FirstItem(Sequence(dataset, DicomTag::AnatomicRegionSequence));
  if (item.IsEmpty()) return false;
  if (meaning) *meaning = GetElementText(item, DicomTag::CodeMeaning);
  if (value) *value = GetElementText(item, DicomTag::CodeValue);
  if (scheme) *scheme = GetElementText(item, DicomTag::CodingSchemeDesignator);
  return true;
}

CString GetAnatomicRegionCodeValue(const Dataset& dataset) {
  CString value;
  GetAnatomicRegion(dataset, nullptr, &value, nullptr);
  return value;
}

// The two sources are not merged: once one modifier resolves to a tooth, the primary structures
// are not read. Modifiers with unknown codes alone do not block that fallback.
TeethSet GetTeethFromDataset(const Dataset& dataset) {
  TeethSet set;
  if (dataset.IsEmpty()) return set;
  if (HasToothModifiers(dataset)) {
    Element modifiers = dataset.GetElement(DicomTag::AnatomicRegionModifierSequence);
    for (uint32_t i = 0, n = modifiers.GetCount(); i < n; ++i) {
      uint32_t permanent = 0, deciduous = 0;
      ModifierItemToTeeth(dataset, modifiers.GetDataset(i), &permanent, &deciduous);
      OrInto(&set, permanent, deciduous);
    }
    return set;
  }
  Element structures = dataset.GetElement(DicomTag::PrimaryAnatomicStructureSequence);
  return structures.IsEmpty() ? set : TeethFromCodeSequence(structures);
}

bool HasToothModifiers(const Dataset& dataset) {
  Element modifiers = Sequence(dataset, DicomTag::AnatomicRegionModifierSequence);
  if (modifiers.IsEmpty()) return false;
  for (uint32_t i = 0, n = modifiers.GetCount(); i < n; ++i) {
    uint32_t permanent = 0, deciduous = 0;
    ModifierItemToTeeth(dataset, modifiers.GetDataset(i), &permanent, &deciduous);
    if (permanent || deciduous) return true;
  }
  return false;
}

// The item gives only the modifier code; region and laterality come from the enclosing dataset.
// T-51005 with region T-54000 and laterality B gives bits 7, 8, 23 and 24, that is 0x01800180.
void ModifierItemToTeeth(const Dataset& dataset, const Dataset& item, uint32_t* permanent, uint32_t* deciduous) {
  uint32_t teeth = 0;
  if (!item.IsEmpty()) {
    const CString laterality = GetElementText(dataset, DicomTag::ImageLaterality);
    const CString region = GetAnatomicRegionCodeValue(dataset);
    const CString modifier = GetElementText(item, DicomTag::CodeValue);
    teeth = RegionModifierToPermanentTeeth(modifier, region, laterality);
  }
  if (permanent) *permanent = teeth;
  if (deciduous) *deciduous = 0;
}

TeethSet TeethFromCodeSequence(const Element& sequence) {
  TeethSet set;
  for (uint32_t i = 0, n = sequence.IsEmpty() ? 0 : sequence.GetCount(); i < n; ++i) {
    uint32_t permanent = 0, deciduous = 0;
    ReadToothCodeItem(sequence.GetDataset(i), &permanent, &deciduous);
    OrInto(&set, permanent, deciduous);
  }
  return set;
}

// Sets at most one bit, in one of the two masks: T-54650 gives deciduous 0x1, T-54520 gives
// permanent 0x80000000. Bit 31 is in use, hence the unsigned shift. Unknown items write 0 to both
// outputs.
void ReadToothCodeItem(const Dataset& item, uint32_t* permanent, uint32_t* deciduous) {
  uint32_t permanentBits = 0, deciduousBits = 0;
  if (!item.IsEmpty()) {
    const CString meaning = GetElementText(item, DicomTag::CodeMeaning);
    const CString value = GetElementText(item, DicomTag::CodeValue);
    if (const ToothCodeRow* row = LookupToothCode(value, meaning))
      (row->permanent ? permanentBits : deciduousBits) = 1u << row->bit;
  }
  if (permanent) *permanent = permanentBits;
  if (deciduous) *deciduous = deciduousBits;
}

// An item in the code sequence has the last word: if neither its code nor its meaning resolves,
// the result is null and the description is not tried. The description serves datasets that have
// no such item.
const CodeRow* FindDatasetSpecies(const Dataset& dataset) {
  if (dataset.IsEmpty()) return nullptr;
  Dataset item = FirstItem(dataset.GetElement(DicomTag::PatientSpeciesCodeSequence));
  if (!item.IsEmpty()) {
    if (const CodeRow* row = LookupSpeciesByCode(GetElementText(item, DicomTag::CodeValue))) return row;
    return LookupSpeciesByMeaning(GetElementText(item, DicomTag::CodeMeaning));
  }
  const CString description = GetElementText(dataset, DicomTag::PatientSpeciesDescription);
  return description.IsEmpty() ? nullptr : LookupSpeciesByMeaning(description);
}

// Returns the table's code rather than the dataset's text, so an item holding just the meaning
// "Feline species" still yields L-80A00.
CString GetDatasetSpeciesCode(const Dataset& dataset) {
  const CodeRow* row = FindDatasetSpecies(dataset);
  return row ? CString(row->code) : CString();
}

uint32_t GetDatasetTeethSpecies(const Dataset& dataset) {
  if (dataset.IsEmpty()) return TeethChartHuman;
  return SpeciesCodeToTeethSpecies(GetDatasetSpeciesCode(dataset));
}
