/*
 * Answers questions about paths partly from their text and partly from the file system, and builds
 * folder creation, deletion and whole-file reading on those answers. Existence, size, time and
 * read-only queries share one status call that rejects empty paths first. Root splitting underlies
 * the network share test, which FolderExists uses in turn, and CreateFolderTree relies on both to
 * begin below the root. Deletion clears blocking attributes before removing files and works from
 * the deepest folder upward.
 */
#include "support/KSPPaths.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <new>

#include "support/Translator.h"

namespace {

bool IsEmptyPath(const char* path) { return !path || !*path; }

bool GetStatus(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return !IsEmptyPath(path) && GetFileAttributesExA(path, GetFileExInfoStandard, data);
}

int64_t FileTimeToSeconds(const FILETIME& time) {
  constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Ticks of 116444736010000000 give 1 second; a time before 1970 comes out negative or, within
  // its last second, as 0.
  return (ticks - kEpochDifference) / 10000000LL;
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// A search handle that closes itself.
class FindHandle {
public:
  // The search starts in the constructor and already fills data with the first match, so callers
  // use data before calling Next.
  FindHandle(const CString& pattern, WIN32_FIND_DATAA* data) : m_handle(FindFirstFileA(pattern, data)) {}
  ~FindHandle() { if (IsValid()) FindClose(m_handle); }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA* data) { return FindNextFileA(m_handle, data) != FALSE; }

private:
  HANDLE m_handle;
};

bool IsDotName(const char* name) { return !std::strcmp(name, ".") || !std::strcmp(name, ".."); }

}  // namespace

bool PathExists(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetStatus(path, &data);
}

bool FolderExists(const char* path) {
  if (IsEmptyPath(path)) return false;
  size_t length = std::strlen(path);
  // Drive roots and share roots are accepted from their text alone, without asking the disk.
  // CreateFolderTree depends on this: it must not try to create "C:" or "\\server\share".
  if (IsLetter(path[0]) && path[1] == ':' && (length == 2 || (length == 3 && path[2] == '\\'))) return true;
  if (IsUncShareRoot(path)) return true;
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetStatus(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsUncPath(const char* path) {
  return path && std::strlen(path) >= 3 && path[0] == '\\' && path[1] == '\\';
}

bool IsUncShareRoot(const char* path) {
  if (!IsUncPath(path)) return false;
  CString root, rest;
  SplitPathRoot(path, &root, &rest);
  // A server name without a share passes too, since GetPathRoot then returns the whole text as
  // root.
  return !root.IsEmpty() && rest.IsEmpty();
}

void GetPathRoot(const char* path, CString* root) {
  root->Empty();
  if (!path || std::strlen(path) < 2) return;
  if (path[1] == ':') {
    *root = CString(path, 2);
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char* server = path + 2;
  const char* afterServer = std::strchr(server, '\\');
  if (!afterServer) {
    *root = path;
    return;
  }
  // For "\\srv\pub\a\b" this finds the backslash before "a", so the root is "\\srv\pub". Without a
  // further backslash the whole path is the root.
  const char* afterShare = std::strchr(afterServer + 1, '\\');
  *root = afterShare ? CString(path, static_cast<int>(afterShare - path)) : CString(path);
}

bool EndsWithBackslash(const char* path) {
  return !IsEmptyPath(path) && path[std::strlen(path) - 1] == '\\';
}

void SplitPathRoot(const char* path, CString* root, CString* rest) {
  GetPathRoot(path, root);
  if (root->IsEmpty()) {
    *rest = path;
    return;
  }
  // The root is a prefix of path, so its length is the offset of the remainder. "C:\a\b" gives
  // "C:" and "a\b"; a second separator would stay in rest.
  const char* after = path + root->GetLength();
  if (*after == '\\') ++after;
  *rest = after;
}

void SplitFileName(const char* path, CString* name, CString* folder) {
  CString whole(path);
  int slash = whole.ReverseFind('\\');
  if (slash < 0) {
    if (name) *name = whole;
    if (folder) folder->Empty();
    return;
  }
  // "C:\a\b.txt" splits into "b.txt" and "C:\a"; a path ending in a backslash has an empty name.
  // Either output may be null.
  if (name) *name = whole.Mid(slash + 1);
  if (folder) *folder = whole.Left(slash);
}

void SplitExtension(const char* path, CString* base, CString* extension) {
  CString whole(path);
  int dot = whole.ReverseFind('.');
  if (dot < 0) {
    if (base) *base = whole;
    if (extension) extension->Empty();
    return;
  }
  // The dot belongs to neither part: "C:\a.tar.gz" gives "C:\a.tar" and "gz".
  if (base) *base = whole.Left(dot);
  if (extension) *extension = whole.Mid(dot + 1);
}

void RemoveTrailingBackslashes(CString* path) { path->TrimRight("\\"); }

void CollapseDotSegments(CString* path) {
  for (;;) {
    // The search restarts after each deletion because removing one segment can join its
    // neighbours: "a\.\.\b" becomes "a\.\b", then "a\b".
    int at = path->Find("\\.\\", 1);
    if (at < 0) return;
    path->Delete(at, 2);
  }
}

CString MakeFileNameSafe(const char* text, bool keepSpaces, bool keepDots) {
  // Empty text still yields a usable name, the current time in hexadecimal.
  if (IsEmptyPath(text)) return FormatString("%lx", static_cast<unsigned long>(std::time(nullptr)));
  CString safe(text);
  for (int i = 0; i < safe.GetLength(); ++i) {
    // The unsigned value keeps bytes from 0x80 up out of isalnum, which is undefined for negative
    // arguments. Such bytes become '_' one by one, so the length never changes.
    unsigned char ch = static_cast<unsigned char>(safe[i]);
    bool keep = false;
    if (ch == ' ') keep = keepSpaces;
    else if (ch == '.') keep = keepDots;
    else if (ch == '-' || ch == '~') keep = true;
    else if (ch < 0x80) keep = std::isalnum(ch) != 0;
    if (!keep) safe.SetAt(i, '_');
  }
  return safe;
}

CString MakeUniqueFileName(const char* folder, const char* name, const char* extension) {
  CString safe = MakeFileNameSafe(name, true, true);
  bool hasExtension = !IsEmptyPath(extension);
  CString candidate = hasExtension ? FormatString("%s\\%s.%s", folder, safe.GetString(), extension)
                                   : FormatString("%s\\%s", folder, safe.GetString());
  // Numbering starts at 2, as the plain name counts as the first. Nothing is created here, so the
  // name is not reserved for the caller.
  for (unsigned long n = 2; PathExists(candidate); ++n)
    candidate = hasExtension ? FormatString("%s\\%s_%lu.%s", folder, safe.GetString(), n, extension)
                             : FormatString("%s\\%s_%lu", folder, safe.GetString(), n);
  return candidate;
}

bool IsFileReadOnly(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetStatus(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

UINT GetFileLength(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // This is the size modulo 4 GiB; 0 also stands for a path without a status.
  return GetStatus(path, &data) ? data.nFileSizeLow : 0;
}

bool GetFileTimes(const char* path, int64_t* modified, int64_t* created, int64_t* accessed) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetStatus(path, &data)) return false;
  if (modified) *modified = FileTimeToSeconds(data.ftLastWriteTime);
  if (created) *created = FileTimeToSeconds(data.ftCreationTime);
  if (accessed) *accessed = FileTimeToSeconds(data.ftLastAccessTime);
  return true;
}

bool QueryFileModifiedTime(const char* path, uint64_t* time) {
  int64_t modified = 0;
  if (!GetFileTimes(path, &modified, nullptr, nullptr)) return false;
  // Going through 32 unsigned bits prevents sign extension: -1 is stored as 0xFFFFFFFF, not as 64
  // set bits.
  if (time) *time = static_cast<uint32_t>(modified);
  return true;
}

uint64_t GetFileModifiedTime(const char* path) {
  uint64_t time = 0;
  return QueryFileModifiedTime(path, &time) ? time : 0;
}

bool ClearReadOnlyAttribute(const char* path) {
  if (IsEmptyPath(path)) return true;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Returning here spares a write to the file system when the bit is already clear.
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return true;
  return SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

bool ClearFileAttributes(const char* path) {
  if (IsEmptyPath(path)) return true;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  attributes &= ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // An empty set would be refused; NORMAL is what "no bits" is called.
  return SetFileAttributesA(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

// A missing file counts as deleted. The result of clearing the attributes is ignored because
// DeleteFileA decides the outcome; a read-only bit left in place would make it fail.
bool DeleteFileForce(const char* path) {
  if (!PathExists(path)) return true;
  ClearFileAttributes(path);
  return DeleteFileA(path) != FALSE;
}

bool IsFolderEntry(const WIN32_FIND_DATAA& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool IsDotFolder(const char* path) {
  if (IsEmptyPath(path)) return false;
  if (IsDotName(path)) return true;
  CString name;
  SplitFileName(path, &name, nullptr);
  // A longer path such as "C:\a\.." must also exist as a folder, while bare "." and ".." are
  // accepted without a lookup.
  return IsDotName(name) && FolderExists(path);
}

bool CreateFolderTree(const char* path) {
  if (IsEmptyPath(path)) return false;
  CString whole(path);
  RemoveTrailingBackslashes(&whole);
  CString root, rest;
  SplitPathRoot(whole, &root, &rest);
  CString current;
  if (!root.IsEmpty()) {
    current = root;
  } else {
    // Without a root the first component becomes the starting folder, so "a\b" begins with current
    // "a" and rest "b".
    int slash = rest.Find('\\');
    current = slash < 0 ? rest : rest.Left(slash);
    rest = slash < 0 ? CString() : rest.Mid(slash + 1);
  }
  for (;;) {
    // For "C:\a\b" the passes test "C:", "C:\a" and "C:\a\b" in turn, creating what is absent.
    // Levels made before a failure stay.
    if (!current.IsEmpty() && !FolderExists(current) && !CreateDirectoryA(current, nullptr)) return false;
    if (rest.IsEmpty()) return true;
    int slash = rest.Find('\\');
    CString part = slash < 0 ? rest : rest.Left(slash);
    rest = slash < 0 ? CString() : rest.Mid(slash + 1);
    current = current.IsEmpty() ? part : current + "\\" + part;
  }
}

int FindFiles(const char* folder, const char* pattern, CStringArray* files, bool includeFolders, bool clearFirst) {
  if (clearFirst) files->RemoveAll();
  WIN32_FIND_DATAA data;
  FindHandle find(FormatString("%s\\%s", folder, pattern), &data);
  if (!find.IsValid()) return 0;
  do {
    // In a do-while loop, continue jumps to the condition, so a skipped entry still advances the
    // search.
    if (IsDotName(data.cFileName)) continue;
    if (IsFolderEntry(data) && !includeFolders) continue;
    files->Add(FormatString("%s\\%s", folder, data.cFileName));
  } while (find.Next(&data));
  // With clearFirst false the result includes the entries that were there before.
  return files->GetSize();
}

bool DeleteFolderTree(const char* folder, bool deleteReadOnly) {
  WIN32_FIND_DATAA data;
  {
    // The inner scope closes the search handle before the folder is removed; an open search can
    // keep the folder in use.
    FindHandle find(FormatString("%s\\*.*", folder), &data);
    // A folder that cannot be searched, such as a missing one, counts as already gone.
    if (!find.IsValid()) return true;
    do {
      if (IsDotName(data.cFileName)) continue;
      CString child = FormatString("%s\\%s", folder, data.cFileName);
      bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (IsFolderEntry(data)) {
        // A junction or link to a folder goes itself; what it points at stays.
        if (isLink) RemoveDirectoryA(child);
        else DeleteFolderTree(child, deleteReadOnly);
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        // When read-only files are to be kept, one such file also keeps its parent folders, and
        // the call returns false.
        if (deleteReadOnly) {
          ClearReadOnlyAttribute(child);
          DeleteFileA(child);
        }
      } else {
        DeleteFileForce(child);
      }
    } while (find.Next(&data));
  }
  // Failures on children are not collected: whatever remains makes this removal fail, because the
  // folder must be empty.
  return RemoveDirectoryA(folder) != FALSE;
}

std::unique_ptr<char[]> ReadWholeFile(const char* path, UINT* size, int shareFlag) {
  if (size) *size = 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  uint64_t length = GetStatus(path, &data) ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow : 0;
  if (length == 0) {
    AssignLastErrorText(Translate(PathExists(path) ? "The file was empty" : "The file did not exist"));
    return nullptr;
  }
  // _read takes its result from an int, so the length must fit in one; the limit also leaves room
  // for the closing zero byte.
  if (length >= 0x7FFFFFFF) {
    AssignLastErrorText(Translate("Out of memory."));
    return nullptr;
  }
  // Set before the buffer and the read, so a later failure returns null with a nonzero size.
  // Callers must test the pointer.
  if (size) *size = static_cast<UINT>(length);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + 1]);
  if (!buffer) {
    AssignLastErrorText(Translate("Out of memory."));
    return nullptr;
  }
  buffer[length] = '\0';
  // Binary mode stops the run-time from turning CR LF into LF, which would make the count below
  // fall short of the length.
  int handle = _sopen(path, _O_RDONLY | _O_BINARY, shareFlag);
  if (handle < 0) {
    AssignLastErrorText(Translate("The file could not be opened."));
    return nullptr;
  }
  int got = _read(handle, buffer.get(), static_cast<unsigned>(length));
  _close(handle);
  if (got != static_cast<int>(length)) {
    AssignLastErrorText(Translate("The entire file could not be read."));
    return nullptr;
  }
  return buffer;
}
