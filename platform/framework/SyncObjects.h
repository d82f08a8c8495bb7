// Critical section and event owners.
#pragma once

#include <windows.h>

class CCriticalSection {
public:
  CCriticalSection() { InitializeCriticalSection(&m_sect); }
  ~CCriticalSection() { DeleteCriticalSection(&m_sect); }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  BOOL Lock() { EnterCriticalSection(&m_sect); return TRUE; }
  BOOL Unlock() { LeaveCriticalSection(&m_sect); return TRUE; }
  operator CRITICAL_SECTION*() { return &m_sect; }

  CRITICAL_SECTION m_sect;
};

// A Win32 event; auto-reset unless manualReset. A failed creation leaves
// m_hObject null.
class CEvent {
public:
  explicit CEvent(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE, LPCSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES attributes = nullptr)
      : m_hObject(CreateEventA(attributes, manualReset, initiallySignalled, name)) {}
  ~CEvent() { if (m_hObject) CloseHandle(m_hObject); }
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  BOOL SetEvent() { return ::SetEvent(m_hObject); }
  BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
  // TRUE when the event was signalled within the time-out.
  BOOL Lock(DWORD timeoutMs = INFINITE) { return WaitForSingleObject(m_hObject, timeoutMs) == WAIT_OBJECT_0; }
  BOOL Unlock() { return TRUE; }
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject;
};
