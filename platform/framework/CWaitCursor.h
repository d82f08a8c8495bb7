// The wait cursor for a scope, the previous cursor back after it.
#pragma once

#include <windows.h>

class CWaitCursor {
public:
  CWaitCursor() : m_previous(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { ::SetCursor(m_previous); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }

private:
  HCURSOR m_previous;
};
