/*
 * Moves whole files between disk and a byte vector through Win32 handles. Writing fills a
 * temporary sibling chunk by chunk, closes it and renames it over the target. Reading sizes the
 * vector from the open file and fills it in one call. A small owner struct closes the handle on
 * each way out.
 */
#include "FileBytes.h"

#include "Error.h"

#include <algorithm>
#include <new>
#include <string>

namespace Kx::Dicom {
namespace {

struct FileHandle {
  HANDLE h;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

HRESULT WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
  if (!path || !*path) return Fail(E_INVALIDARG, "No file name.");
  // Written beside the target and moved over it, so a failed write leaves the
  // file that was there.
  std::string temporary = std::string(path) + ".kxtmp";
  {
    // The enclosing block closes this handle before the move, because a file held open with share
    // mode 0 cannot be renamed.
    FileHandle f{CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) return Fail(HRESULT_FROM_WIN32(GetLastError()), "Cannot create %s.", path);
    size_t done = 0;
    while (done < bytes.size()) {
      // Chunks of at most 16 MiB keep the count within a DWORD: 40 MiB goes out as 16, 16 and 8.
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24)), written = 0;
      if (!WriteFile(f.h, bytes.data() + done, chunk, &written, nullptr) || written != chunk) {
        // The error code is taken first, since the cleanup calls may overwrite it. Resetting h
        // stops the destructor from closing the handle twice.
        HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        CloseHandle(f.h);
        f.h = INVALID_HANDLE_VALUE;
        DeleteFileA(temporary.c_str());
        return Fail(hr, "Cannot write %s.", path);
      }
      done += written;
    }
  }
  if (!MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
    DeleteFileA(temporary.c_str());
    return Fail(hr, "Cannot replace %s.", path);
  }
  return S_OK;
}

HRESULT ReadFileBytes(const char* path, std::vector<uint8_t>* bytes) {
  if (!path || !*path) return Fail(E_INVALIDARG, "No file name.");
  FileHandle f{CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (f.h == INVALID_HANDLE_VALUE)
    return Fail(HRESULT_FROM_WIN32(GetLastError()), "Cannot open %s.", path);
  LARGE_INTEGER size;
  // The limit lets one ReadFile with a DWORD count cover the file.
  if (!GetFileSizeEx(f.h, &size) || size.QuadPart > 0x7FFFFFFF)
    return Fail(E_INVALIDARG, "%s is too large.", path);
  try {
    bytes->resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  DWORD read = 0;
  if (!bytes->empty() && (!ReadFile(f.h, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
                          read != bytes->size()))
    return Fail(HRESULT_FROM_WIN32(GetLastError()), "Cannot read %s.", path);
  return S_OK;
}

}  // namespace Kx::Dicom
