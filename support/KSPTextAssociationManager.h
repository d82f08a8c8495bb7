// Texts keyed by 64-bit tooth masks, read from progression files. Keys are
// unique; entries keep the order in which they were added.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/CString.h"
#include "support/KSPBufferedFile.h"

struct _KSPTextAssociationEntry {
  uint64_t key = 0;
  CString text;
};

class CKSPTextAssociationManager {
public:
  CKSPTextAssociationManager() = default;
  CKSPTextAssociationManager(const CKSPTextAssociationManager& other) { *this = other; }
  CKSPTextAssociationManager& operator=(const CKSPTextAssociationManager& other);
  virtual ~CKSPTextAssociationManager() = default;

  int Find(uint64_t key) const;
  bool HasText(uint64_t key) const { return Find(key) >= 0; }
  CString GetText(uint64_t key) const;
  // An empty or null text removes the key.
  void SetText(uint64_t key, const char* text);
  void Remove(uint64_t key);
  void RemoveAll() { m_entries.clear(); }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const _KSPTextAssociationEntry& GetEntry(int index) const { return m_entries[index]; }

  // Stored form: a u32 count, then per entry a u64 key and a string. Empty
  // texts are skipped; any other unreadable part ends the read with false,
  // the entries before it kept.
  // The stored entries are appended as they come.
  bool Read(CKSPBufferedFile* file);

private:
  std::vector<_KSPTextAssociationEntry> m_entries;
};
