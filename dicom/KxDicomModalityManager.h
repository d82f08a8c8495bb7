// The user's modality codes, each with an enabled flag, in the order they
// were added; codes are unique without regard to case. The host's questions
// about supported modalities and SOP classes are answered from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/CString.h"
#include "framework/Collections.h"
#include "support/KSPBufferedFile.h"

class CListCtrl;

// Also the record of an entry in the settings file.
struct tagKxDicomModalityManagerEntry {
  char code[64];     // zero-terminated, zero-filled, at most 63 characters
  uint32_t enabled;  // non-zero when enabled, stored as given
};
static_assert(sizeof(tagKxDicomModalityManagerEntry) == 68);
static_assert(offsetof(tagKxDicomModalityManagerEntry, code) == 0);
static_assert(offsetof(tagKxDicomModalityManagerEntry, enabled) == 64);

class CKxDicomModalityManager {
public:
  CKxDicomModalityManager() = default;
  CKxDicomModalityManager(const CKxDicomModalityManager& other) { m_entries.Copy(other.m_entries); }
  CKxDicomModalityManager& operator=(const CKxDicomModalityManager& other) {
    m_entries.Copy(other.m_entries);
    return *this;
  }

  // -1 for an empty code or when absent.
  int FindEntry(const char* code) const;
  bool HasModality(const char* code) const { return FindEntry(code) >= 0; }
  // The stored value; 0 when absent.
  UINT IsModalityEnabled(const char* code) const;
  UINT IsIOEnabled() const { return IsModalityEnabled("IO"); }
  UINT IsPXEnabled() const { return IsModalityEnabled("PX"); }
  UINT IsDXEnabled() const { return IsModalityEnabled("DX"); }
  UINT IsXCEnabled() const { return IsModalityEnabled("XC"); }
  UINT IsOTEnabled() const { return IsModalityEnabled("OT"); }
  UINT IsCREnabled() const { return IsModalityEnabled("CR"); }
  UINT IsESEnabled() const { return IsModalityEnabled("ES"); }
  UINT IsHCEnabled() const { return IsModalityEnabled("HC"); }
  UINT IsCTEnabled() const { return IsModalityEnabled("CT"); }
  UINT IsM3DEnabled() const { return IsModalityEnabled("M3D"); }
  // 0 for an empty code; otherwise sets the entry's flag, appending the
  // entry (code cut to 63 characters) when absent, and gives 1.
  int SetModalityEnabled(const char* code, UINT enabled);
  void RemoveAll() { m_entries.RemoveAll(); }

  // Stored form: a u32 count, then per entry a sized record of 68 bytes.
  // A failed read keeps the entries read before it and gives 0.
  int Read(CKSPBufferedFile* file);
  int Write(CKSPBufferedFile* file) const;

  int GetEnabledModalities(CStringArray& codes) const;
  int JoinEnabledModalities(CString& text, const char* separator) const;
  // True for a null or empty UID.
  bool SupportsClassUID(const char* uid) const;
  int JoinSupportedClassUIDs(CString& text, const char* separator) const;
  CString GetFirstEnabledModality() const;
  // The number of enabled entries; total gets the number of entries.
  int CountEnabled(int* total = nullptr) const;
  bool HasSingleEnabledModality() const { return CountEnabled() == 1; }

  // A check-box list of the entries whose code is in the modality table, in
  // list order: code and description (with designations the description,
  // then the code), the entry's index as item data, checked when enabled.
  void FillListControl(CListCtrl* list, bool designations) const;
  // Each row's check into its entry; nothing for null.
  void ReadListControlChecks(CListCtrl* list);

  int GetCount() const { return m_entries.GetSize(); }
  const tagKxDicomModalityManagerEntry& GetEntry(int index) const { return m_entries[index]; }

private:
  CArray<tagKxDicomModalityManagerEntry, const tagKxDicomModalityManagerEntry&> m_entries;
};
