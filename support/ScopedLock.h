// Holds a critical section for the lifetime of a scope.
#pragma once

#include "framework/SyncObjects.h"

class CKSPScopedLock {
public:
  // Null locks nothing.
  explicit CKSPScopedLock(CCriticalSection* section) : m_section(section) {
    if (m_section) m_section->Lock();
  }
  ~CKSPScopedLock() {
    if (m_section) m_section->Unlock();
  }
  CKSPScopedLock(const CKSPScopedLock&) = delete;
  CKSPScopedLock& operator=(const CKSPScopedLock&) = delete;

private:
  CCriticalSection* m_section;
};
