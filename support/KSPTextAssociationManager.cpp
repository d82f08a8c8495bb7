/*
 * Keeps texts in a vector that Find searches from the front, so lookups take linear time and
 * entries stay in order. SetText and Read store no empty text, so having an entry means having a
 * text to show.
 */
#include "support/KSPTextAssociationManager.h"

CKSPTextAssociationManager& CKSPTextAssociationManager::operator=(const CKSPTextAssociationManager& other) {
  // Without this check, RemoveAll would empty the source of a self-assignment before it was
  // copied.
  if (&other == this) return *this;
  RemoveAll();
  for (const _KSPTextAssociationEntry& entry : other.m_entries) SetText(entry.key, entry.text);
  return *this;
}

int CKSPTextAssociationManager::Find(uint64_t key) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].key == key) return static_cast<int>(i);
  return -1;
}

CString CKSPTextAssociationManager::GetText(uint64_t key) const {
  int index = Find(key);
  return index < 0 ? CString() : m_entries[index].text;
}

// A replaced text moves to the end: setting key 1 among 1, 2, 3 leaves 2, 3, 1.
void CKSPTextAssociationManager::SetText(uint64_t key, const char* text) {
  Remove(key);
  if (!text || !*text) return;
  _KSPTextAssociationEntry entry;
  entry.key = key;
  entry.text = text;
  m_entries.push_back(entry);
}

void CKSPTextAssociationManager::Remove(uint64_t key) {
  int index = Find(key);
  if (index >= 0) m_entries.erase(m_entries.begin() + index);
}

// A null file leaves the entries alone, while an unreadable count leaves none. A count of zero or
// less reads as an empty list and succeeds.
bool CKSPTextAssociationManager::Read(CKSPBufferedFile* file) {
  if (!file) return false;
  RemoveAll();
  int32_t count = 0;
  if (!file->ReadDWord(&count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    uint64_t key = 0;
    CString text;
    if (!file->ReadQWord(&key)) return false;
    // Only an empty text can be passed over: after any other failure the
    // reader is no longer at an entry boundary.
    if (!file->ReadString(&text)) return false;
    if (text.IsEmpty()) continue;
    _KSPTextAssociationEntry entry;
    entry.key = key;
    entry.text = text;
    m_entries.push_back(entry);
  }
  return true;
}
