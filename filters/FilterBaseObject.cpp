#include "filters/FilterBaseObject.h"

#include "support/StringUtilities.h"

namespace {

bool IsEmptyText(const char* text) { return !text || !*text; }

// Both sides upper-cased, as the keyword prompts compare them.
bool OccursIn(const CString& keywords, const char* hardware) {
  CString haystack = keywords;
  CString needle = hardware;
  haystack.MakeUpper();
  needle.MakeUpper();
  return FindSubstring(haystack, needle, true) >= 0;
}

BOOL ReadField(CKSPBufferedFile* file, uint32_t* value) { return file->ReadDWord(value); }
BOOL ReadField(CKSPBufferedFile* file, int32_t* value) { return file->ReadDWord(value); }
BOOL ReadField(CKSPBufferedFile* file, double* value) { return file->ReadQWord(value); }
BOOL WriteField(CKSPBufferedFile* file, const uint32_t* value) { return file->WriteDWord(*value); }
BOOL WriteField(CKSPBufferedFile* file, const int32_t* value) { return file->WriteDWord(*value); }
BOOL WriteField(CKSPBufferedFile* file, const double* value) { return file->WriteQWord(*value); }

}  // namespace

BOOL CFilterBaseObject::Load(CKSPBufferedFile* file, UINT version) {
  if (!file) return FALSE;
  if (!file->ReadString(&m_modality)) return FALSE;
  if (version >= 3) {
    if (!file->ReadString(&m_applyToKeywords)) return FALSE;
    if (!file->ReadString(&m_excludedKeywords)) return FALSE;
  }
  return TRUE;
}

BOOL CFilterBaseObject::Save(CKSPBufferedFile* file) const {
  if (!file) return FALSE;
  return file->WriteString(m_modality) && file->WriteString(m_applyToKeywords) &&
         file->WriteString(m_excludedKeywords);
}

BOOL CFilterBaseObject::LoadWithParameters(CKSPBufferedFile* file, UINT version,
                                           std::initializer_list<ParameterField> fields) {
  if (!CFilterBaseObject::Load(file, version)) return FALSE;
  for (const ParameterField& field : fields) {
    const BOOL read = std::visit([file](auto* value) { return ReadField(file, value); }, field);
    if (!read) return FALSE;
  }
  return TRUE;
}

BOOL CFilterBaseObject::SaveWithParameters(CKSPBufferedFile* file,
                                           std::initializer_list<ConstParameterField> fields) const {
  if (!CFilterBaseObject::Save(file)) return FALSE;
  for (const ConstParameterField& field : fields) {
    const BOOL written = std::visit([file](const auto* value) { return WriteField(file, value); }, field);
    if (!written) return FALSE;
  }
  return TRUE;
}

BOOL CFilterBaseObject::AppliesToModality(const char* modality) const {
  if (m_modality.IsEmpty() || IsEmptyText(modality)) return TRUE;
  return m_modality.CompareNoCase(modality) == 0;
}

BOOL CFilterBaseObject::AppliesToHardware(const char* hardware) const {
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
  std::unique_ptr<CKIPImage16Bit> result(Run16Bit(*image, progress));
  if (!result) return FilterOutcome::Failed;
  delete *image;
  *image = result.release();
  return FilterOutcome::Applied;
}

FilterOutcome CFilterBaseObject::ApplyTo8Bit(CKIPImage** image, const char* modality, const char* hardware,
                                             ImageProgressCallback progress) const {
  if (!image || !*image || !Applies(modality, hardware)) return FilterOutcome::NotApplicable;
  if (progress) progress(0.0);
  std::unique_ptr<CKIPImage> result(Run8Bit(*image, progress));
  if (!result) return FilterOutcome::Failed;
  delete *image;
  *image = result.release();
  return FilterOutcome::Applied;
}
