/*
 * Hands out consecutive 64-bit numbers from a counter under a critical section. Both global
 * generators seed from the clock, so they can start at the same number, and an identifier tells
 * things apart only within its own generator.
 */
#include "support/KSPIDGenerator.h"

#include "support/InitOrder.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

CKSPIDGenerator ImageIdGenerator SEVRIN_INIT_ORDER(kInitOrderIdGenerator);
CKSPIDGenerator TimerIdGenerator SEVRIN_INIT_ORDER(kInitOrderTimerIds);

CKSPIDGenerator::CKSPIDGenerator() {
  if (!InitializeCriticalSectionAndSpinCount(&m_lock, 0))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  m_next = static_cast<uint64_t>(std::rand());
}

CKSPIDGenerator::~CKSPIDGenerator() { DeleteCriticalSection(&m_lock); }

void CKSPIDGenerator::SetNextID(uint64_t next) {
  EnterCriticalSection(&m_lock);
  m_next = next;
  LeaveCriticalSection(&m_lock);
}

uint64_t CKSPIDGenerator::GetNextID() {
  EnterCriticalSection(&m_lock);
  // With m_next at 41 the caller gets 41 and 42 is stored.
  uint64_t id = m_next++;
  LeaveCriticalSection(&m_lock);
  return id;
}
