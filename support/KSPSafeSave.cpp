#include "support/KSPSafeSave.h"

#include <windows.h>

#include "support/KSPPaths.h"
#include "support/Translator.h"

namespace {

// Differs between processes and between calls of one process; the file is
// created exclusively, so two writers that still meet try another name.
DWORD NextCandidate() {
  static LONG counter = 0;
  DWORD seed = GetCurrentProcessId() * 0x9E3779B1u ^ GetTickCount() ^ (static_cast<DWORD>(InterlockedIncrement(&counter)) << 20);
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return seed ^ now.LowPart;
}

bool Fail(const char* path) {
  AssignLastErrorText(FormatTranslated("Unable to save the file '%s'.", path ? path : ""));
  return false;
}

}  // namespace

CString CreateTemporaryFileBeside(const char* path) {
  if (!path || !*path) return CString();
  for (int attempt = 0; attempt < 64; ++attempt) {
    CString candidate = FormatString("%s~%08lX.temp", path, static_cast<unsigned long>(NextCandidate()));
    HANDLE file = CreateFileA(candidate, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return candidate;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return CString();
  }
  return CString();
}

bool SaveThroughTemporaryFile(const char* path, const std::function<bool(CKSPBufferedFile&)>& write) {
  CString temporary = CreateTemporaryFileBeside(path);
  if (temporary.IsEmpty()) return Fail(path);
  bool written;
  {
    CKSPBufferedFile file(kDefaultFileBufferSize);
    written = file.OpenWrite(temporary, kShareDenyNone, TRUE) && write(file);
    // The close writes the last buffer: a full disk shows here.
    written = file.Close() && written;
  }
  if (written) {
    ClearReadOnlyAttribute(path);
    if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  }
  DeleteFileA(temporary);
  return Fail(path);
}
