// Base of a configuration file that several workstations share: it is read
// again only when its time stamp changed since this process last read or
// wrote it, and it is saved through a temporary file.
#pragma once

#include <cstdint>

#include "framework/CString.h"
#include "support/KSPBufferedFile.h"

class CKSPSharedFile {
public:
  CKSPSharedFile() = default;
  virtual ~CKSPSharedFile() = default;

  // True when Read succeeded. A file that exists but cannot be opened is
  // not read, and nothing is remembered.
  bool Load();
  // True at once when the file is there and unchanged, else Load.
  bool ReloadIfChanged();
  // False, the file as it was, when any step failed.
  bool Save();

  uint64_t GetRememberedTime() const { return m_modifiedTime; }

  virtual CString GetFileName() const = 0;
  // The path to read (true) or to write.
  virtual CString GetFileNameFor(bool forReading) const;

protected:
  // The derived class's content. Read may get a file that is not open
  // (a missing file that AllowMissingFile lets through).
  virtual bool Read(CKSPBufferedFile& file) = 0;
  virtual bool Write(CKSPBufferedFile& file) = 0;
  virtual bool AllowMissingFile() const;

private:
  uint64_t m_modifiedTime = 0;
};
