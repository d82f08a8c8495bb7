// A window timer that takes a fresh program-wide identifier each time it is
// armed, so that timers on one window never share one and a WM_TIMER queued
// before a restart no longer counts as the timer's own.
#pragma once

#include <windows.h>

#include <cstdint>

class CKSPTimer {
public:
  CKSPTimer() = default;
  // Stops, then arms when the window exists and the interval is not 0.
  virtual void Start(HWND window, uint32_t intervalMs);
  virtual ~CKSPTimer();
  // Leaves the identifier as it was when the window is gone: the system has
  // already discarded the timer.
  virtual void Stop();
  virtual void SetInterval(uint32_t intervalMs);
  // Arms again with a new identifier.
  virtual void Restart();
  virtual bool IsTimerId(UINT_PTR id) const;
  virtual bool IsRunning() const;
  virtual UINT_PTR GetTimerId() const;

  CKSPTimer(const CKSPTimer&) = delete;
  CKSPTimer& operator=(const CKSPTimer&) = delete;

private:
  void Arm();

  UINT_PTR m_timerId = 0;
  HWND m_window = nullptr;
  uint32_t m_interval = 0;
};
