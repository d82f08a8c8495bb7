/*
 * Wraps SetTimer and KillTimer around one identifier, where nonzero means running. Start,
 * SetInterval and Restart all stop the old timer and go through Arm, which draws the new
 * identifier.
 */
#include "support/KSPTimer.h"

#include "support/KSPIDGenerator.h"

CKSPTimer::~CKSPTimer() { Stop(); }

void CKSPTimer::Start(HWND window, uint32_t intervalMs) {
  Stop();
  if (window == nullptr || !IsWindow(window) || intervalMs == 0) return;
  m_window = window;
  m_interval = intervalMs;
  Arm();
}

void CKSPTimer::Stop() {
  if (m_window == nullptr || m_timerId == 0 || !IsWindow(m_window)) return;
  KillTimer(m_window, m_timerId);
  m_timerId = 0;
}

// Also starts a stopped timer if an earlier Start stored a window that still exists; an interval
// of 0 leaves it stopped.
void CKSPTimer::SetInterval(uint32_t intervalMs) {
  Stop();
  m_interval = intervalMs;
  Arm();
}

void CKSPTimer::Restart() { SetInterval(m_interval); }

bool CKSPTimer::IsTimerId(UINT_PTR id) const { return id == m_timerId; }

bool CKSPTimer::IsRunning() const { return m_timerId != 0; }

UINT_PTR CKSPTimer::GetTimerId() const { return m_timerId; }

void CKSPTimer::Arm() {
  Stop();
  if (m_window == nullptr || m_interval == 0 || m_interval == 0xFFFFFFFFu || !IsWindow(m_window)) return;
  UINT_PTR id = 0;
  // 0 would read as "not running".
  while (id == 0) id = static_cast<uint32_t>(TimerIdGenerator.GetNextID());
  // When SetTimer fails, 0 is stored and IsRunning reports false.
  m_timerId = SetTimer(m_window, id, m_interval, nullptr) ? id : 0;
}
