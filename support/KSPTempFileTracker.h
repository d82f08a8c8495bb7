// Work folders under the temporary folder for the scanner's downloads. The
// folders the tracker made go with it when the module is unloaded.
#pragma once

#include <list>

#include "framework/CString.h"

struct CKSPTempFileTrackerSubDir {
  CString path;
  int id = -1;
  bool created = false;
};

class CKSPTempFileTracker {
public:
  CKSPTempFileTracker();
  ~CKSPTempFileTracker();
  CKSPTempFileTracker(const CKSPTempFileTracker&) = delete;
  CKSPTempFileTracker& operator=(const CKSPTempFileTracker&) = delete;

  // Null asks the system for its temporary folder; the folder is created
  // when missing.
  bool SetBaseFolder(const char* path);
  CString GetBaseFolder() const { return m_baseFolder; }
  // The id of a new, empty folder "WIP<n>" under the base folder; -1 on failure.
  int CreateWorkFolder();
  // The base folder for an unknown id.
  CString GetWorkFolder(int id) const;
  void RemoveWorkFolder(int id);
  void RemoveAll();
  // While set, the tracker's own folders go when it is destroyed.
  void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
  void Remove(const CKSPTempFileTrackerSubDir& folder);

  bool m_enabled = true;
  CString m_baseFolder;
  int m_nextId = 1;
  std::list<CKSPTempFileTrackerSubDir> m_workFolders;
};

extern CKSPTempFileTracker TempFileTracker;
