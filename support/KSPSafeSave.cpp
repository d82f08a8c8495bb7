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

// Another workstation reading the file holds it for a moment only: a
// refusal for sharing is tried again a few times before the save fails.
bool ReplaceWith(const char* temporary, const char* path) {
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) return false;
    if (attempt + 1 < kAttempts) Sleep(40);
  }
  return false;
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
    if (ReplaceWith(temporary, path)) return true;
  }
  DeleteFileA(temporary);
  return Fail(path);
}
