/*
 * Answers where the process runs and who runs it, from the command line, the environment, the
 * registry and the Windows API. Most answers are kept in one shared IdentityCaches object, filled
 * on first request under its lock; an empty text there generally means "not known yet" and leads
 * to another lookup. Volume serials come from a replaceable source, with the information of an
 * opened file as the fallback. Pinned values take the place of lookups until they are unpinned or
 * the caches are reset.
 */
#include "support/WorkstationIdentity.h"

#include <cstring>
#include <mutex>

#include "support/KSPPaths.h"
#include "support/KSPProcess.h"
#include "support/KSPRegistry.h"

namespace {

struct IdentityCaches {
  // Recursive because GetVolumeSerialText holds it while GetVolumeLabelAndSerial, further down the
  // same call, takes it again.
  std::recursive_mutex lock;
  CString hostFolder;
  CString hostFileName;
  CString remoteClientName;
  // Tells "looked up, no remote client" from "not looked up yet", since both leave the name empty.
  bool remoteClientLookedUp = false;
  CString userName;
  CString computerName;
  CString volumeSerialText;
  // Null selects ReadVolumeInformation.
  VolumeInformationSource volumeSource = nullptr;
  // The pinned flags let an empty pinned value stay empty instead of starting a lookup.
  bool hostFolderPinned = false;
  bool computerNamePinned = false;
};

// Filled on first use by whichever thread comes first.
IdentityCaches& Caches() {
  // C++ initializes a local static once even when several threads arrive together; access to its
  // fields still needs the lock.
  static IdentityCaches caches;
  return caches;
}

bool IsAbsolutePath(const char* path) {
  if (!path) return false;
  // The backslash after the colon is required: "C:app.exe" is relative to the drive's current
  // folder. The tests run left to right, so a shorter text stops at its terminator.
  bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
               path[2] == '\\';
  return drive || IsUncPath(path);
}

CString ProcessFilePath() {
  char buffer[1024] = {};
  DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A path that doesn't fit is cut and reported with the full buffer size, so a length of 1024 is
  // refused and 1023 is the longest accepted.
  return length > 0 && length < sizeof buffer ? CString(buffer) : CString();
}

CString FilePathOfModule(HMODULE module) {
  char buffer[1024] = {};
  DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? CString(buffer) : CString();
}

bool ReadVolumeInformation(const char* root, CString* label, DWORD* serial) {
  char buffer[256] = {};
  DWORD volumeSerial = 0;
  if (!GetVolumeInformationA(root, buffer, sizeof buffer, &volumeSerial, nullptr, nullptr, nullptr, 0)) return false;
  *label = buffer;
  *serial = volumeSerial;
  return true;
}

bool SerialOfFile(const CString& path, DWORD* serial) {
  // Access 0 asks for the file's attributes only, so a file can be queried without the right to
  // read it. Folders don't open this way, and the caller moves on to the next entry.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != FALSE;
  CloseHandle(file);
  if (ok) *serial = info.dwVolumeSerialNumber;
  return ok;
}

// A call that fails leaves the cache empty, so the next call asks again.
template <class Api> CString NameFromApi(Api api) {
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  // GetUserNameA and GetComputerNameA share this signature; size carries the buffer's capacity in.
  return api(buffer, &size) ? CString(buffer) : CString();
}

}  // namespace

CString ComputeHostProgramFolder(const char* argument0, CString* fileName) {
  CString name, folder;
  if (argument0 && std::strchr(argument0, '\\') && IsAbsolutePath(argument0)) {
    SplitFileName(argument0, &name, &folder);
  } else {
    // A bare or relative argument 0 would put the module's files at the
    // root of the current drive.
    CString own = ProcessFilePath();
    // The drive root is the last resort, used only when there is neither an own path nor an
    // argument 0. With a relative argument 0 and no own path, folder and name both stay empty.
    if (!own.IsEmpty()) SplitFileName(own, &name, &folder);
    else if (!argument0) folder = "C:\\";
  }
  CollapseDotSegments(&folder);
  if (fileName) *fileName = name;
  return folder;
}

CString GetHostProgramFolder() {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  // Folder and file name are filled by the same call, so they come from one source.
  if (caches.hostFolder.IsEmpty() && !caches.hostFolderPinned)
    caches.hostFolder = ComputeHostProgramFolder(CommandLine.GetArgument(0), &caches.hostFileName);
  return caches.hostFolder;
}

CString GetHostProgramFileName() {
  // Called for its side effect of filling hostFileName. While a folder is pinned no lookup runs,
  // and the name stays empty.
  GetHostProgramFolder();
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  return caches.hostFileName;
}

CString GetModuleFilePath() {
  HMODULE module = nullptr;
  // The address of this very function picks the module, so code inside a DLL gets the DLL's path
  // and not the program's. The reference count is left alone, so there is no handle to release.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&GetModuleFilePath), &module))
    return CString();
  return FilePathOfModule(module);
}

CString GetModuleFolder() {
  CString name, folder;
  SplitFileName(GetModuleFilePath(), &name, &folder);
  CollapseDotSegments(&folder);
  return folder;
}

// Asks the environment first, then the registry key of the current session, for session 2
// "Volatile Environment\2". "Console" in any letter case counts as no remote client in both
// places.
CString GetRemoteClientName() {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  if (!caches.remoteClientName.IsEmpty() || caches.remoteClientLookedUp) return caches.remoteClientName;
  caches.remoteClientName = GetEnvironmentValue("CLIENTNAME");
  // Set before the registry is tried, so a lookup that finds nothing isn't repeated until the
  // caches are reset.
  caches.remoteClientLookedUp = true;
  if (caches.remoteClientName.CompareNoCase("Console") == 0) caches.remoteClientName.Empty();
  DWORD session = 0;
  if (caches.remoteClientName.IsEmpty() && ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
    CString key = FormatString("Volatile Environment\\%lu", static_cast<unsigned long>(session));
    CString value;
    // A failed read leaves its text in the last-error text.
    if (RegistryReadString(HKEY_CURRENT_USER, key, "CLIENTNAME", &value))
      caches.remoteClientName = value.CompareNoCase("Console") == 0 ? CString() : value;
  }
  return caches.remoteClientName;
}

CString GetUserLoginName() {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  // A failed call leaves the name empty, and the next request tries again.
  if (caches.userName.IsEmpty()) caches.userName = NameFromApi(GetUserNameA);
  return caches.userName;
}

CString GetWorkstationNameEx(bool preferRemote) {
  if (preferRemote) {
    // Called before the guard below, since it takes the lock itself; an empty name falls through
    // to the computer name.
    CString remote = GetRemoteClientName();
    if (!remote.IsEmpty()) return remote;
  }
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  if (caches.computerName.IsEmpty() && !caches.computerNamePinned) caches.computerName = NameFromApi(GetComputerNameA);
  return caches.computerName;
}

CString GetWorkstationName() { return GetWorkstationNameEx(false); }

bool GetVolumeLabelAndSerial(const char* root, CString* label, DWORD* serial) {
  label->Empty();
  *serial = 0;
  CString withSlash(root);
  // GetVolumeInformationA requires the trailing backslash on a root: "C:" is passed as "C:\".
  if (!EndsWithBackslash(withSlash)) withSlash += '\\';
  VolumeInformationSource source;
  {
    IdentityCaches& caches = Caches();
    std::lock_guard<std::recursive_mutex> guard(caches.lock);
    // Only the pointer is picked under this guard; the source is called after the block ends.
    // GetVolumeSerialText, however, holds the lock around the whole call.
    source = caches.volumeSource ? caches.volumeSource : ReadVolumeInformation;
  }
  if (source(withSlash, label, serial)) return true;
  // Cleared again because a source may have written part of its result before failing.
  label->Empty();
  *serial = 0;
  return false;
}

DWORD GetVolumeSerial(const char* path) {
  CString root;
  GetPathRoot(path, &root);
  if (!EndsWithBackslash(root)) root += '\\';
  CString label;
  DWORD serial = 0;
  if (!GetVolumeLabelAndSerial(root, &label, &serial)) return 0;
  // A volume that answers with serial 0 gets a second try through its files; one that doesn't
  // answer at all has already returned 0.
  return serial ? serial : GetVolumeSerialFromFileInfo(root);
}

DWORD GetVolumeSerialFromFileInfo(const char* root) {
  CString folder;
  GetPathRoot(root, &folder);
  return folder.IsEmpty() ? 0 : GetVolumeSerialFromFolderFiles(folder);
}

DWORD GetVolumeSerialFromFolderFiles(const char* folder) {
  DWORD serial = 0;
  CStringArray entries;
  FindFiles(folder, "*.*", &entries, false, true);
  // Entries that won't open are passed over; the first one that does decides, as files directly in
  // a folder normally share its volume.
  for (int i = 0; i < entries.GetSize(); ++i)
    if (SerialOfFile(entries[i], &serial)) return serial;
  // Only a file of our own may be made and removed: someone else's file of
  // that name is left alone.
  CString probe = FormatString("%s\\~~GRAB~~.~~~", folder);
  // CREATE_NEW fails when the name exists, which is what keeps the delete below to a file made
  // here.
  HANDLE file = CreateFileA(probe, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(file, "filler", 6, &written, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != FALSE;
  // The handle must be closed before the delete: it was opened without delete sharing, so
  // DeleteFileA would fail while it is open.
  CloseHandle(file);
  DeleteFileA(probe);
  return ok ? info.dwVolumeSerialNumber : 0;
}

CString GetVolumeSerialText(bool padded) {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  // Serial 0x0A1B2C3D reads "0A1B2C3D" padded and "A1B2C3D" unpadded. An unknown serial gives a
  // text of zeros, which is not empty and so is kept as well.
  if (caches.volumeSerialText.IsEmpty())
    caches.volumeSerialText =
        FormatString(padded ? "%08lX" : "%lX", static_cast<unsigned long>(GetVolumeSerial("C:\\")));
  return caches.volumeSerialText;
}

void SetVolumeInformationSource(VolumeInformationSource source) {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  // A serial text already cached stays as it is; reset the caches to have it read through the new
  // source.
  caches.volumeSource = source;
}

void PinHostProgramFolder(const char* folder) {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  caches.hostFolderPinned = folder != nullptr;
  caches.hostFolder = folder;
  // The file name of an earlier lookup would not belong to the pinned folder.
  caches.hostFileName.Empty();
}

void PinComputerName(const char* name) {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  caches.computerNamePinned = name != nullptr;
  caches.computerName = name;
}

void ResetWorkstationIdentityCaches() {
  IdentityCaches& caches = Caches();
  std::lock_guard<std::recursive_mutex> guard(caches.lock);
  // Pins are dropped together with the cached values, but the volume source stays as last set.
  caches.hostFolderPinned = caches.computerNamePinned = false;
  caches.hostFolder.Empty();
  caches.hostFileName.Empty();
  caches.remoteClientName.Empty();
  caches.remoteClientLookedUp = false;
  caches.userName.Empty();
  caches.computerName.Empty();
  caches.volumeSerialText.Empty();
}
