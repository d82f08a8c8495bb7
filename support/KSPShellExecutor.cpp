/*
 * Starts a file through ShellExecuteExA, waits for the resulting process up to the timeout, and
 * turns shell error codes into last-error text. Open stores the code of a failure in m_errorCode,
 * from which ReportError picks the message. A successful Open leaves the stored code untouched, so
 * it is meaningful only after a failure.
 */
#include "support/KSPShellExecutor.h"

#include <shellapi.h>

#include "support/Translator.h"

UINT CKSPShellExecutor::Open(const char* file, const char* parameters, const char* folder, UINT showCommand,
                             UINT timeoutMs) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // The module reports a failure itself; the shell must not put up a box of its own.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = folder;
  info.nShow = static_cast<int>(showCommand);
  if (!ShellExecuteExA(&info)) {
    // On failure the shell puts a small error number in this handle field, for example 2, which
    // ReportError words as a file not found.
    m_errorCode = static_cast<UINT>(reinterpret_cast<INT_PTR>(info.hInstApp));
    ReportError(file);
    return 0;
  }
  // There may be no process handle even on success, for instance when a running program takes the
  // document; the call then returns without waiting.
  if (info.hProcess) {
    // A timeout of 0 does not wait at all. Closing the handle does not end the process.
    WaitForSingleObject(info.hProcess, timeoutMs);
    CloseHandle(info.hProcess);
  }
  return 1;
}

void CKSPShellExecutor::ReportError(const char* file) {
  const char* name = file ? file : "";
  switch (m_errorCode) {
    case 0:
    case 8:
      SetLastErrorText(0,
                       "General error occurred.  Either the specified file did not exist, or you may not have "
                       "permission to run/open the specified file, or the Operating System is out of memory or "
                       "resources");
      break;
    case 2: SetLastErrorText(0x10000000, "Unable to find the file '%s'", name); break;
    case 3: SetLastErrorText(0x10000001, "Unable to find the path '%s'", name); break;
    case 11: SetLastErrorText(0x10000002, "Invalid EXE file specified"); break;
    case 5: SetLastErrorText(0x10000003, "Access to the file is denied"); break;
    case 26: SetLastErrorText(0x10000004, "Sharing violation"); break;
    case 27:
    case 31: SetLastErrorText(0xF0000000, "No file association was found"); break;
    case 28:
    case 29:
    case 30: SetLastErrorText(0xF0000001, "Unable to start application"); break;
    default:
      // A failure is never left without its own text.
      SetLastErrorText(0xF0000001, "Unable to start the file '%s' (error %lu).", name,
                       static_cast<unsigned long>(m_errorCode));
      break;
  }
}
