// Opens a file or program through the Windows shell, optionally waiting for
// the process it started.
#pragma once

#include <windows.h>

class CKSPShellExecutor {
public:
  CKSPShellExecutor() = default;

  // 1 when the shell took the request (a wait that times out included); 0
  // with the last-error text set.
  UINT Open(const char* file, const char* parameters, const char* folder, UINT showCommand, UINT timeoutMs);
  // The last-error text for the stored shell error code.
  void ReportError(const char* file);
  UINT GetErrorCode() const { return m_errorCode; }
  void SetErrorCode(UINT code) { m_errorCode = code; }

private:
  UINT m_errorCode = 0;
};
