/*
 * Keeps an ordered list of modality codes with an enabled flag each, and derives from it which
 * DICOM storage classes are supported. The entries come from Read or SetModalityEnabled and go
 * back out through Write. A list control can edit the flags: FillListControl stores the entry
 * index in each row, and ReadListControlChecks uses it to carry the ticks back, so the entries
 * must not be reordered or removed in between. Codes and UIDs are compared without regard to case.
 */
#include "dicom/KxDicomModalityManager.h"

#include <cstring>

#include "dicom/ModalityTable.h"
#include "framework/CWaitCursor.h"
#include "framework/CommonControls.h"
#include "support/ListHelpers.h"
#include "support/Translator.h"

namespace {

struct ClassRule {
  const char* uid;
  const char* first;
  const char* second;  // null when one modality decides
};

// In the order the UIDs are reported.
constexpr ClassRule kClassRules[] = {
    {"1.2.840.10008.5.1.4.1.1.1.1", "PX", "DX"},
    {"1.2.840.10008.5.1.4.1.1.1.3", "IO", nullptr},
    {"1.2.840.10008.5.1.4.1.1.77.1.4", "XC", "OT"},
    {"1.2.840.10008.5.1.4.1.1.77.1.2", "ES", nullptr},
    {"1.2.840.10008.5.1.4.1.1.7", "HC", "OT"},
    {"1.2.840.10008.5.1.4.1.1.1", "CR", nullptr},
    {"1.2.840.10008.5.1.4.1.1.2", "CT", nullptr},
    {"1.2.840.10008.5.1.4.1.1.104.3", "M3D", nullptr},
};

}  // namespace

int CKxDicomModalityManager::FindEntry(const char* code) const {
  if (!code || !*code) return -1;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (!_stricmp(m_entries[i].code, code)) return i;
  return -1;
}

UINT CKxDicomModalityManager::IsModalityEnabled(const char* code) const {
  int index = FindEntry(code);
  // An unknown code reads as disabled; otherwise the stored value is returned, which need not be
  // 1.
  return index < 0 ? 0 : m_entries[index].enabled;
}

int CKxDicomModalityManager::SetModalityEnabled(const char* code, UINT enabled) {
  if (!code || !*code) return 0;
  int index = FindEntry(code);
  if (index >= 0) {
    m_entries[index].enabled = enabled;
    return 1;
  }
  // Zero-filled first, so copying at most one byte less than the field holds leaves a terminator.
  tagKxDicomModalityManagerEntry entry = {};
  std::strncpy(entry.code, code, sizeof entry.code - 1);
  entry.enabled = enabled;
  m_entries.Add(entry);
  return 1;
}

int CKxDicomModalityManager::Read(CKSPBufferedFile* file) {
  // The old entries go even if the read then fails. With a count of 5 and data for 3, those 3 stay
  // in the list and the result is 0.
  RemoveAll();
  if (!file || !file->IsOpenForReading()) return 0;
  uint32_t count = 0;
  if (!file->ReadDWord(&count)) return 0;
  // One record at a time: a count beyond the data ends at the data.
  for (uint32_t i = 0; i < count; ++i) {
    tagKxDicomModalityManagerEntry entry = {};
    if (!file->ReadSizedBlock(&entry, sizeof entry)) return 0;
    entry.code[sizeof entry.code - 1] = '\0';  // a full field has no terminator of its own
    m_entries.Add(entry);
  }
  return 1;
}

int CKxDicomModalityManager::Write(CKSPBufferedFile* file) const {
  if (!file || !file->IsOpenForWriting()) return 0;
  if (!file->WriteDWord(static_cast<uint32_t>(m_entries.GetSize()))) return 0;
  // Entries are written as raw memory, so the struct's layout is the file format; changing it
  // would break Read on files already written.
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (!file->WriteSizedBlock(&m_entries[i], sizeof(tagKxDicomModalityManagerEntry))) return 0;
  return 1;
}

int CKxDicomModalityManager::GetEnabledModalities(CStringArray& codes) const {
  codes.RemoveAll();
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i].enabled) codes.Add(m_entries[i].code);
  return codes.GetSize();
}

int CKxDicomModalityManager::JoinEnabledModalities(CString& text, const char* separator) const {
  text.Empty();
  int count = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    if (!m_entries[i].enabled) continue;
    // The separator goes before each code but the first: CR and CT with "," give "CR,CT" and a
    // count of 2.
    if (count++) text += separator;
    text += m_entries[i].code;
  }
  return count;
}

bool CKxDicomModalityManager::SupportsClassUID(const char* uid) const {
  // A missing UID is let through, while a UID outside the table is refused.
  if (!uid || !*uid) return true;
  for (const ClassRule& rule : kClassRules)
    if (!_stricmp(rule.uid, uid)) return IsModalityEnabled(rule.first) || (rule.second && IsModalityEnabled(rule.second));
  return false;
}

int CKxDicomModalityManager::JoinSupportedClassUIDs(CString& text, const char* separator) const {
  text.Empty();
  int count = 0;
  for (const ClassRule& rule : kClassRules) {
    // The same test as in SupportsClassUID; the two have to change together, or the text would
    // list classes which that method refuses.
    if (!IsModalityEnabled(rule.first) && !(rule.second && IsModalityEnabled(rule.second))) continue;
    if (count++) text += separator;
    text += rule.uid;
  }
  return count;
}

CString CKxDicomModalityManager::GetFirstEnabledModality() const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i].enabled) return m_entries[i].code;
  return CString();
}

int CKxDicomModalityManager::CountEnabled(int* total) const {
  int enabled = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i].enabled) ++enabled;
  if (total) *total = m_entries.GetSize();
  return enabled;
}

void CKxDicomModalityManager::FillListControl(CListCtrl* list, bool designations) const {
  if (!list || !list->m_hWnd) return;
  CWaitCursor wait;
  list->DeleteAllItems();
  // Column 0 is deleted until the call fails, which happens when no column is left.
  while (list->DeleteColumn(0)) {
  }
  list->InsertColumn(0, Translate("Modality"));
  list->InsertColumn(1, Translate(designations ? "DICOM Modality Designation" : "Description"));
  EnableListFullRowSelect(list);
  EnableListCheckBoxes(list);
  for (int index = 0; index < m_entries.GetSize(); ++index) {
    const ModalityTableRow* row = LookupModalityByCode(m_entries[index].code);
    // An entry without a table row is not shown, so row and entry numbers can differ; the item
    // data keeps the link.
    if (!row) continue;
    const CString description = Translate(row->description);
    const int item = list->InsertItem(list->GetItemCount(), designations ? description.GetString() : row->code);
    if (item < 0) continue;
    list->SetItemText(item, 1, designations ? row->code : description.GetString());
    list->SetItemData(item, static_cast<DWORD_PTR>(index));
    list->SetCheck(item, m_entries[index].enabled != 0);
  }
  AutoSizeListColumns(list, 30, 40, 50, 0);
}

void CKxDicomModalityManager::ReadListControlChecks(CListCtrl* list) {
  if (!list || !list->m_hWnd) return;
  for (int item = 0; item < list->GetItemCount(); ++item) {
    const DWORD_PTR index = list->GetItemData(item);
    // The unsigned comparison also rejects a negative number stored as item data. Entries that
    // were not shown keep their flags.
    if (index < static_cast<DWORD_PTR>(m_entries.GetSize()))
      m_entries[static_cast<int>(index)].enabled = list->GetCheck(item) ? 1 : 0;
  }
}
