// Lock-protected 64-bit identifier counter.
#pragma once

#include <windows.h>

#include <cstdint>

class CKSPIDGenerator {
public:
  // Starts at the first number of the C library's generator seeded with the
  // time in seconds. Throws std::system_error when the lock cannot be made.
  CKSPIDGenerator();
  virtual ~CKSPIDGenerator();
  CKSPIDGenerator(const CKSPIDGenerator&) = delete;
  CKSPIDGenerator& operator=(const CKSPIDGenerator&) = delete;

  virtual void SetNextID(uint64_t next);
  // The next identifier; the following call gives the one after it.
  virtual uint64_t GetNextID();

private:
  uint64_t m_next = 0;
  CRITICAL_SECTION m_lock;
};

// Identifiers of the image records of captured datasets.
extern CKSPIDGenerator ImageIdGenerator;
// Window-timer identifiers.
extern CKSPIDGenerator TimerIdGenerator;
