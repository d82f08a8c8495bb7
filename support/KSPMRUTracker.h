// Recently used texts, most recent first, kept inside the settings file.
// Texts compare exactly, case included.
#pragma once

#include <windows.h>

#include "framework/CString.h"
#include "framework/Collections.h"
#include "support/KSPBufferedFile.h"

class CKSPMRUTracker {
public:
  // Item text for an entry of a menu.
  typedef CString (*MenuFormatter)(const char* entry, UINT_PTR userValue);

  CKSPMRUTracker() = default;
  virtual ~CKSPMRUTracker() = default;
  CKSPMRUTracker(const CKSPMRUTracker&) = delete;
  CKSPMRUTracker& operator=(const CKSPMRUTracker&) = delete;

  // Stored form: a u32 count and that many strings. Failures set the
  // last-error text; entries read before a failure stay.
  virtual bool ReadFrom(CKSPBufferedFile* file);
  virtual bool LoadFile(const char* path);
  virtual bool WriteTo(CKSPBufferedFile* file) const;
  virtual bool SaveFile(const char* path) const;

  virtual void RemoveAll();
  virtual void AddToEnd(const char* text);
  virtual void Add(const char* text);
  virtual void AddMany(const char* const* texts, int count);
  virtual void Remove(const char* text);
  virtual bool Contains(const char* text) const;
  virtual void FillMenuFormatted(HMENU menu, MenuFormatter formatter, UINT_PTR userValue, bool clear, UINT maxItems);
  virtual void FillMenu(HMENU menu, bool clear, UINT maxItems);

  int GetCount() const { return m_entries.GetSize(); }
  CString GetEntry(int index) const { return m_entries[index]; }
  void SetMenuRange(UINT first, UINT last) { m_firstMenuId = first; m_lastMenuId = last; }
  void SetMaxCount(UINT maxCount) { m_maxCount = maxCount; }
  UINT GetMaxCount() const { return m_maxCount; }

private:
  int Find(const char* text) const;
  void Trim();

  CStringArray m_entries;
  UINT m_firstMenuId = 0;
  UINT m_lastMenuId = 0;
  UINT m_maxCount = 10;
};
