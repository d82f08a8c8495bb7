/*
 * Carries out the work filters have in common, steered by the row that FindFilterKind returns for
 * the kind. Parameters live as typed fields behind a variant of pointers; std::visit picks the
 * right type for loading, saving and the conversion to and from the double array that the table's
 * functions take. A filter read from a file goes through Load, then ClampParameters, and only then
 * to the Apply methods, which test the modality and hardware before they run the operation. The
 * kind given to the constructor must be a known one, because the methods use m_info without a null
 * test.
 */
#include "filters/FilterBaseObject.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "support/StringUtilities.h"
#include "support/Translator.h"

namespace {

bool IsEmptyText(const char* text) { return !text || !*text; }

// Both sides upper-cased, as the keyword prompts compare them.
bool OccursIn(const CString& keywords, const char* hardware) {
  // MakeUpper changes a string in place, so both sides are copied first.
  CString haystack = keywords;
  CString needle = hardware;
  haystack.MakeUpper();
  needle.MakeUpper();
  // The hardware text is looked for inside the keyword text, not the other way round: keywords
  // "Panel A, Panel B" match the hardware "panel a".
  return FindSubstring(haystack, needle, true) >= 0;
}

// One overload for each pointer type of the variant, so that std::visit finds the width by itself:
// a double takes a quad word of the record, the integers a double word.
BOOL ReadField(CKSPBufferedFile* file, uint32_t* value) { return file->ReadDWord(value); }
BOOL ReadField(CKSPBufferedFile* file, int32_t* value) { return file->ReadDWord(value); }
BOOL ReadField(CKSPBufferedFile* file, double* value) { return file->ReadQWord(value); }
BOOL WriteField(CKSPBufferedFile* file, const uint32_t* value) { return file->WriteDWord(*value); }
BOOL WriteField(CKSPBufferedFile* file, const int32_t* value) { return file->WriteDWord(*value); }
BOOL WriteField(CKSPBufferedFile* file, const double* value) { return file->WriteQWord(*value); }

}  // namespace

CFilterBaseObject::CFilterBaseObject(uint32_t kind, std::initializer_list<ParameterField> fields)
    : m_info(FindFilterKind(kind)), m_fieldCount(fields.size()) {
  // Stores pointers to the fields, not their values, so the fields must live as long as the
  // filter. m_fields has room for three.
  std::copy(fields.begin(), fields.end(), m_fields.begin());
}

BOOL CFilterBaseObject::Load(CKSPBufferedFile* file, UINT version) {
  if (!file) return FALSE;
  if (!file->ReadString(&m_modality)) return FALSE;
  // An older record goes straight from the modality to the parameters; reading texts here would
  // eat the parameters' bytes. The keyword members then keep what they held.
  if (version >= 3) {
    if (!file->ReadString(&m_applyToKeywords)) return FALSE;
    if (!file->ReadString(&m_excludedKeywords)) return FALSE;
  }
  for (size_t i = 0; i < m_fieldCount; ++i) {
    if (!std::visit([file](auto* value) { return ReadField(file, value); }, m_fields[i])) return FALSE;
  }
  return TRUE;
}

BOOL CFilterBaseObject::Save(CKSPBufferedFile* file) const {
  if (!file) return FALSE;
  // The keyword texts are written without regard to a version, so the record reads back only as
  // version 3 or later.
  if (!file->WriteString(m_modality) || !file->WriteString(m_applyToKeywords) ||
      !file->WriteString(m_excludedKeywords)) {
    return FALSE;
  }
  for (size_t i = 0; i < m_fieldCount; ++i) {
    if (!std::visit([file](const auto* value) { return WriteField(file, value); }, m_fields[i])) return FALSE;
  }
  return TRUE;
}

FilterValues CFilterBaseObject::GetParameters() const {
  // Zeroed first, so that unused places compare equal when ClampParameters compares two arrays.
  FilterValues values{};
  for (size_t i = 0; i < m_fieldCount; ++i)
    values[i] = std::visit([](const auto* value) { return static_cast<double>(*value); }, m_fields[i]);
  return values;
}

void CFilterBaseObject::SetParameters(const FilterValues& values) {
  for (size_t i = 0; i < m_fieldCount; ++i) {
    // The cast drops the fraction for integer fields: 2.9 is stored as 2.
    std::visit([&](auto* field) { *field = static_cast<std::remove_reference_t<decltype(*field)>>(values[i]); },
               m_fields[i]);
  }
}

ParameterCheck CFilterBaseObject::ClampParameters() {
  // The work is done on a copy that is stored only at the end, so Refused leaves the fields as
  // they were.
  const FilterValues stored = GetParameters();
  FilterValues allowed = stored;
  for (int i = 0; i < m_info->parameterCount; ++i) {
    const FilterParameterInfo& parameter = m_info->parameters[static_cast<size_t>(i)];
    double& value = allowed[static_cast<size_t>(i)];
    // Only a double field can fail this. NaN has to be caught before std::clamp, which would let
    // it through.
    if (!std::isfinite(value)) return ParameterCheck::Refused;
    // The table gives limits in dialog units: gamma's 1 to 300 at 100 units per value becomes 0.01
    // to 3.0.
    double lowest = parameter.lowest / static_cast<double>(parameter.unitsPerValue);
    const double highest = parameter.highest / static_cast<double>(parameter.unitsPerValue);
    // Levels keep their order: each is at least the one before it.
    if (m_info->ordered && i > 0) lowest = std::max(lowest, allowed[static_cast<size_t>(i) - 1]);
    // Levels 200, 100, 50 become 200, 200, 200. The raised lower limit cannot pass the upper one,
    // as the value before was already clamped and ordered levels share one range.
    value = std::clamp(value, lowest, highest);
    // An even mask size runs as the next odd one, as the kernels build it.
    if (parameter.control == FilterParameterControl::MaskSize && std::fmod(value, 2.0) == 0) value += 1;
    // White, black or grey 50 %, whichever is nearest.
    if (parameter.control == FilterParameterControl::TrimColor) value = value < 64 ? 0 : value < 192 ? 128 : 255;
  }
  if (allowed == stored) return ParameterCheck::InRange;
  SetParameters(allowed);
  return ParameterCheck::Clamped;
}

void CFilterBaseObject::Describe(CString* name, CString* parameters) const {
  if (name) *name = Translate(m_info->displayName);
  if (parameters) *parameters = m_info->describe(GetParameters());
}

std::unique_ptr<CFilterBaseObject> CFilterBaseObject::Duplicate() const {
  std::unique_ptr<CFilterBaseObject> copy = m_info->create();
  // The way through double loses nothing, since it holds 32-bit integers exactly.
  if (copy) copy->SetParameters(GetParameters());
  return copy;
}

std::unique_ptr<CFilterBaseObject> CreateFilterOfKind(uint32_t kind) {
  const FilterKindInfo* info = FindFilterKind(kind);
  return info ? info->create() : nullptr;
}

BOOL CFilterBaseObject::AppliesToModality(const char* modality) const {
  // An empty text on either side means no restriction can be checked, and the filter applies.
  if (m_modality.IsEmpty() || IsEmptyText(modality)) return TRUE;
  return m_modality.CompareNoCase(modality) == 0;
}

BOOL CFilterBaseObject::AppliesToHardware(const char* hardware) const {
  // Unknown hardware passes even when an apply-to list is set.
  if (IsEmptyText(hardware)) return TRUE;
  // The apply-to list wins: the exclusions are then not consulted.
  if (!m_applyToKeywords.IsEmpty()) return OccursIn(m_applyToKeywords, hardware);
  if (!m_excludedKeywords.IsEmpty()) return !OccursIn(m_excludedKeywords, hardware);
  return TRUE;
}

bool CFilterBaseObject::Applies(const char* modality, const char* hardware) const {
  return AppliesToModality(modality) && AppliesToHardware(hardware);
}

FilterOutcome CFilterBaseObject::ApplyTo16Bit(CKIPImage16Bit** image, const char* modality, const char* hardware,
                                              ImageProgressCallback progress) const {
  if (!image || !*image || !Applies(modality, hardware)) return FilterOutcome::NotApplicable;
  // An image the operations cannot take is not passed on as filtered.
  if (!(*image)->IsValid()) return FilterOutcome::Failed;
  if (progress) progress(0.0);
  std::unique_ptr<CKIPImage16Bit> result(m_info->run16(*image, GetParameters(), progress));
  if (!result) return FilterOutcome::Failed;
  // Deleted only once a result exists, so a failure leaves the caller's pointer usable. The
  // operation must return a new image, never its input, which would be freed here.
  delete *image;
  *image = result.release();
  return FilterOutcome::Applied;
}

FilterOutcome CFilterBaseObject::ApplyTo8Bit(CKIPImage** image, const char* modality, const char* hardware,
                                             ImageProgressCallback progress) const {
  if (!image || !*image || !Applies(modality, hardware)) return FilterOutcome::NotApplicable;
  if (progress) progress(0.0);
  std::unique_ptr<CKIPImage> result(m_info->run8(*image, GetParameters(), progress));
  if (!result) return FilterOutcome::Failed;
  // The same hand-over as for 16-bit images: the caller owns the new image and must drop other
  // pointers to the old one.
  delete *image;
  *image = result.release();
  return FilterOutcome::Applied;
}
