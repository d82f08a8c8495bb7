// A list of image wrappers in the class library's pointer-array layout, which
// the host reads. A list owns what it deletes through DeleteAt, DeleteFirst
// and DeleteAll; lists that only refer to others' wrappers are emptied with
// RemoveAllWithoutDeleting.
#pragma once

#include <cstdint>

#include "framework/Collections.h"

class CKxDicomImageWrapper;

class CKxDicomImageWrapperList {
public:
  CKxDicomImageWrapperList() = default;
  ~CKxDicomImageWrapperList();
  CKxDicomImageWrapperList(const CKxDicomImageWrapperList&) = delete;
  CKxDicomImageWrapperList& operator=(const CKxDicomImageWrapperList&) = delete;

  int GetCount() const { return m_wrappers.GetSize(); }
  CKxDicomImageWrapper* GetAt(int index) const;
  void Add(CKxDicomImageWrapper* wrapper);
  bool Contains(const CKxDicomImageWrapper* wrapper) const;
  CKxDicomImageWrapper* FindByImageId(uint64_t id) const;
  int CollectBySeriesInstanceUID(const char* uid, CKxDicomImageWrapperList& out) const;
  void DeleteAt(int index);
  void DeleteFirst() { DeleteAt(0); }
  void DeleteAll();
  void MoveAllFrom(CKxDicomImageWrapperList* other);
  // Drops the slot without deleting the wrapper.
  void RemoveAt(int index);
  void RemoveAllWithoutDeleting() { m_wrappers.RemoveAll(); }

  CPtrArray m_wrappers;
};

static_assert(sizeof(CKxDicomImageWrapperList) == sizeof(CPtrArray));
