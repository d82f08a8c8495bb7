// A worker thread started by AfxBeginThread. The object owns the thread's
// handle and closes it when destroyed; it never deletes itself, so whoever
// keeps it can wait on m_hThread after the thread has ended. Destroying it
// while the thread still runs only closes the handle.
#pragma once

#include <windows.h>

#include <memory>

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class CWinThread {
public:
  CWinThread() = default;
  ~CWinThread();
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
  int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
  operator HANDLE() const { return m_hThread; }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
};

// Starts proc(param) on a new thread in the caller's module state; the
// thread's exit code is proc's result. Null when the thread cannot start.
// With CREATE_SUSPENDED the thread waits for ResumeThread.
std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
