#include "framework/CWinThread.h"

#include <process.h>

#include "framework/ModuleState.h"

namespace {

// Owned by the new thread, so the thread never touches the CWinThread.
struct ThreadStart {
  AFX_THREADPROC proc;
  LPVOID param;
  AFX_MODULE_STATE* moduleState;
};

unsigned __stdcall ThreadEntry(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  afx::SetThreadModuleState(start->moduleState);
  return start->proc(start->param);
}

}  // namespace

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize,
                                           DWORD createFlags, LPSECURITY_ATTRIBUTES attributes) {
  if (!proc) return nullptr;
  auto start = std::make_unique<ThreadStart>(ThreadStart{proc, param, AfxGetModuleState()});
  auto thread = std::make_unique<CWinThread>();
  // Suspended until the priority is set, as the caller asked for it from the start.
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(attributes, stackSize, ThreadEntry, start.get(), CREATE_SUSPENDED, &id);
  if (!handle) return nullptr;
  start.release();  // the thread owns it now
  thread->m_hThread = reinterpret_cast<HANDLE>(handle);
  thread->m_nThreadID = id;
  if (priority != THREAD_PRIORITY_NORMAL) ::SetThreadPriority(thread->m_hThread, priority);
  if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(thread->m_hThread);
  return thread;
}
