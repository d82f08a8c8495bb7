#include "support/KSPSharedFile.h"

#include "support/KSPPaths.h"
#include "support/KSPSafeSave.h"

CString CKSPSharedFile::GetFileNameFor(bool) const { return GetFileName(); }

bool CKSPSharedFile::AllowMissingFile() const { return true; }

bool CKSPSharedFile::Load() {
  CString path = GetFileNameFor(true);
  bool exists = PathExists(path);
  if (!exists && !AllowMissingFile()) return false;
  bool read;
  {
    CKSPBufferedFile file(kDefaultFileBufferSize);
    // A file that is there but locked is not the same as no file: reading
    // defaults now would overwrite it at the next save.
    if (!file.OpenRead(path, kShareDenyNone) && exists) return false;
    read = Read(file);
    file.Close();
  }
  if (read) m_modifiedTime = GetFileModifiedTime(path);
  return read;
}

bool CKSPSharedFile::ReloadIfChanged() {
  CString path = GetFileName();
  uint64_t time = 0;
  if (QueryFileModifiedTime(path, &time) && time == m_modifiedTime) return true;
  return Load();
}

bool CKSPSharedFile::Save() {
  CString path = GetFileNameFor(false);
  if (!SaveThroughTemporaryFile(path, [this](CKSPBufferedFile& file) { return Write(file); })) return false;
  m_modifiedTime = GetFileModifiedTime(path);
  return true;
}
