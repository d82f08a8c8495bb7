/*
 * Holds wrappers as untyped pointers and searches them in order by image id or series UID. The
 * destructor goes through DeleteAll, so a list that borrows its wrappers has to be emptied before
 * it is destroyed. MoveAllFrom passes wrappers on alive, dropping the slots of the other list with
 * RemoveAt.
 */
#include "dicom/KxDicomImageWrapperList.h"

#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"

namespace {
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
}

CKxDicomImageWrapperList::~CKxDicomImageWrapperList() { DeleteAll(); }

CKxDicomImageWrapper* CKxDicomImageWrapperList::GetAt(int index) const {
  if (index < 0 || index >= m_wrappers.GetSize()) return nullptr;
  return static_cast<CKxDicomImageWrapper*>(m_wrappers[index]);
}

void CKxDicomImageWrapperList::Add(CKxDicomImageWrapper* wrapper) {
  // Duplicates are let in, so the caller must keep a wrapper from entering an owning list twice;
  // DeleteAll would delete it twice.
  if (wrapper) m_wrappers.Add(wrapper);
}

bool CKxDicomImageWrapperList::Contains(const CKxDicomImageWrapper* wrapper) const {
  for (int i = 0; i < m_wrappers.GetSize(); ++i)
    if (m_wrappers[i] == wrapper) return true;
  return false;
}

CKxDicomImageWrapper* CKxDicomImageWrapperList::FindByImageId(uint64_t id) const {
  for (int i = 0; i < GetCount(); ++i) {
    CKxDicomImageWrapper* w = GetAt(i);
    if (w && w->HasImageId(id)) return w;
  }
  return nullptr;
}

int CKxDicomImageWrapperList::CollectBySeriesInstanceUID(const char* uid, CKxDicomImageWrapperList& out) const {
  for (int i = 0; i < GetCount(); ++i) {
    CKxDicomImageWrapper* w = GetAt(i);
    if (!w) continue;
    CString series = GetElementText(w->m_dataset, kSeriesInstanceUid);
    if (series.CompareNoCase(uid ? uid : "") == 0) out.Add(w);
  }
  // The total in out, including what it held before: 2 already there and 3 found give 5.
  return out.GetCount();
}

void CKxDicomImageWrapperList::DeleteAt(int index) {
  if (index < 0 || index >= m_wrappers.GetSize()) return;
  CKxDicomImageWrapper* w = GetAt(index);
  m_wrappers.RemoveAt(index);
  delete w;
}

void CKxDicomImageWrapperList::RemoveAt(int index) {
  if (index >= 0 && index < m_wrappers.GetSize()) m_wrappers.RemoveAt(index);
}

void CKxDicomImageWrapperList::DeleteAll() {
  for (int i = 0; i < m_wrappers.GetSize(); ++i) delete static_cast<CKxDicomImageWrapper*>(m_wrappers[i]);
  m_wrappers.RemoveAll();
}

void CKxDicomImageWrapperList::MoveAllFrom(CKxDicomImageWrapperList* other) {
  // Moving a list into itself would find its wrappers present and drop them undeleted.
  if (!other || other == this) return;
  while (other->GetCount() > 0) {
    CKxDicomImageWrapper* w = other->GetAt(0);
    // A wrapper already here leaves the other list without gaining a second entry.
    if (!Contains(w)) Add(w);
    other->RemoveAt(0);
  }
}
