/*
 * Makes numbered work folders under a base folder, hands them out by id and deletes them again.
 * The constructor settles on the system's temporary folder, CreateWorkFolder records each folder
 * it makes, and removal goes by that list, at the latest in the destructor unless disabled.
 */
#include "support/KSPTempFileTracker.h"

#include "support/InitOrder.h"

#include <windows.h>

#include <ctime>

#include "support/KSPPaths.h"

CKSPTempFileTracker TempFileTracker SEVRIN_INIT_ORDER(kInitOrderTempFolders);

CKSPTempFileTracker::CKSPTempFileTracker() {
  SetBaseFolder(nullptr);
  m_nextId = 1;
}

CKSPTempFileTracker::~CKSPTempFileTracker() {
  if (m_enabled) RemoveAll();
}

bool CKSPTempFileTracker::SetBaseFolder(const char* path) {
  if (path) {
    m_baseFolder = path;
  } else {
    char buffer[1024] = {};
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; both
    // lead to the fixed path.
    m_baseFolder = length > 0 && length < sizeof buffer ? buffer : "C:\\Temp";
  }
  // Work folder paths add their own backslash. Folders already made keep their full old path when
  // the base changes.
  if (EndsWithBackslash(m_baseFolder)) m_baseFolder.Delete(m_baseFolder.GetLength() - 1);
  return FolderExists(m_baseFolder) || CreateFolderTree(m_baseFolder);
}

int CKSPTempFileTracker::CreateWorkFolder() {
  // The clock only seeds the number: a second call within the same second finds n taken and uses n
  // + 1.
  unsigned long n = static_cast<unsigned long>(std::time(nullptr));
  CString candidate = FormatString("%s\\WIP%lu", m_baseFolder.GetString(), n);
  while (PathExists(candidate)) candidate = FormatString("%s\\WIP%lu", m_baseFolder.GetString(), ++n);
  if (!CreateDirectoryA(candidate, nullptr)) return -1;
  CKSPTempFileTrackerSubDir folder;
  folder.path = candidate;
  folder.id = m_nextId++;
  folder.created = true;
  m_workFolders.push_back(folder);
  return folder.id;
}

CString CKSPTempFileTracker::GetWorkFolder(int id) const {
  for (const CKSPTempFileTrackerSubDir& folder : m_workFolders)
    if (folder.id == id) return folder.path;
  return m_baseFolder;
}

void CKSPTempFileTracker::RemoveWorkFolder(int id) {
  if (id == -1) return;
  for (auto it = m_workFolders.begin(); it != m_workFolders.end(); ++it) {
    if (it->id != id) continue;
    Remove(*it);
    m_workFolders.erase(it);
    return;
  }
}

void CKSPTempFileTracker::RemoveAll() {
  for (const CKSPTempFileTrackerSubDir& folder : m_workFolders) Remove(folder);
  m_workFolders.clear();
}

void CKSPTempFileTracker::Remove(const CKSPTempFileTrackerSubDir& folder) {
  if (folder.path.IsEmpty()) return;
  // This succeeds only on an empty folder; one with contents goes on to the tree deletion, if the
  // tracker made it.
  if (RemoveDirectoryA(folder.path)) return;
  if (folder.created) DeleteFolderTree(folder.path, true);
}
