/*
 * Keeps a bounded list of distinct texts, stores it through a buffered file and shows it as menu
 * items. Adding removes an equal text first and trims afterwards, which keeps duplicates out and
 * the length within m_maxCount. Loading and saving open a file of their own and pass it to the
 * stream methods, which also work on a file the caller already has open. Menu filling needs the
 * identifier range set beforehand.
 */
#include "support/KSPMRUTracker.h"

#include <algorithm>

#include "support/Translator.h"

int CKSPMRUTracker::Find(const char* text) const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i] == text) return i;
  return -1;
}

// Drops entries from the end, and a limit of 0 empties the list. Changing the limit does not trim
// by itself; the next addition does.
void CKSPMRUTracker::Trim() {
  while (m_entries.GetSize() > static_cast<int>(m_maxCount)) m_entries.RemoveAt(m_entries.GetSize() - 1);
}

// The old list is gone even when the file turns out unusable. Entries go in as stored, without
// Trim, so a list longer than the limit stays until the next addition.
bool CKSPMRUTracker::ReadFrom(CKSPBufferedFile* file) {
  RemoveAll();
  if (!file || !file->IsOpen()) {
    AssignLastErrorText(Translate("Invalid parameter specified."));
    return false;
  }
  int32_t count = 0;
  if (!file->ReadDWord(&count)) {
    AssignLastErrorText(Translate("Invalid file detected: unable to read the number of entries."));
    return false;
  }
  // One string at a time: a count beyond the data ends at the data.
  for (int32_t i = 0; i < count; ++i) {
    CString text;
    if (!file->ReadString(&text)) {
      AssignLastErrorText(Translate("Invalid file detected: unable to read all of the MRU entries."));
      return false;
    }
    m_entries.Add(text);
  }
  return true;
}

bool CKSPMRUTracker::WriteTo(CKSPBufferedFile* file) const {
  if (!file || !file->IsOpen()) {
    AssignLastErrorText(Translate("Invalid parameter specified."));
    return false;
  }
  if (!file->WriteDWord(static_cast<uint32_t>(m_entries.GetSize()))) {
    AssignLastErrorText(Translate("Invalid file detected: unable to write the number of entries."));
    return false;
  }
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    if (!file->WriteString(m_entries[i])) {
      AssignLastErrorText(Translate("Invalid file detected: unable to write all of the MRU entries."));
      return false;
    }
  }
  return true;
}

bool CKSPMRUTracker::LoadFile(const char* path) {
  CKSPBufferedFile file(kDefaultFileBufferSize);
  if (!file.OpenRead(path, kShareDenyNone)) {
    AssignLastErrorText(FormatTranslated("Unable to open the file: %s", path ? path : ""));
    return false;
  }
  return ReadFrom(&file);
}

bool CKSPMRUTracker::SaveFile(const char* path) const {
  CKSPBufferedFile file(kDefaultFileBufferSize);
  if (!file.OpenWrite(path, kShareDenyNone, TRUE)) {
    AssignLastErrorText(FormatTranslated("Unable to open the file: %s", path ? path : ""));
    return false;
  }
  bool written = WriteTo(&file);
  // Close stands first so that it runs even after a failed write; its own failure also makes the
  // save fail.
  return file.Close() && written;
}

void CKSPMRUTracker::RemoveAll() { m_entries.RemoveAll(); }

// With a limit of 3, adding D to A, B, C gives D, A, B; adding C to that same start gives C, A, B.
void CKSPMRUTracker::Add(const char* text) {
  if (!text || !*text) return;
  Remove(text);
  m_entries.InsertAt(0, text);
  Trim();
}

void CKSPMRUTracker::AddToEnd(const char* text) {
  if (!text || !*text) return;
  Remove(text);
  m_entries.Add(text);
  Trim();
}

// The last text ends up first, because each one goes in at the front.
void CKSPMRUTracker::AddMany(const char* const* texts, int count) {
  if (!texts) return;
  for (int i = 0; i < count; ++i) Add(texts[i]);
}

void CKSPMRUTracker::Remove(const char* text) {
  int index = text ? Find(text) : -1;
  if (index >= 0) m_entries.RemoveAt(index);
}

bool CKSPMRUTracker::Contains(const char* text) const { return text && *text && Find(text) >= 0; }

void CKSPMRUTracker::FillMenuFormatted(HMENU menu, MenuFormatter formatter, UINT_PTR userValue, bool clear,
                                       UINT maxItems) {
  if (clear) DeleteAllMenuItems(menu);
  // A zero at either end means no range; a menu cleared above then stays empty.
  if (m_firstMenuId == 0 || m_lastMenuId == 0) return;
  if (m_entries.IsEmpty()) {
    AppendMenuA(menu, MF_STRING, m_firstMenuId, Translate("<No MRU Available>"));
    return;
  }
  // Identifiers 100 to 104 give last = 4, so ten entries show five items; maxItems 3 lowers last
  // to 2. Signed 64-bit arithmetic turns a reversed range into a negative last, and nothing is
  // appended.
  int64_t last = std::min<int64_t>(static_cast<int64_t>(m_lastMenuId) - m_firstMenuId, m_entries.GetSize() - 1);
  if (maxItems != 0) last = std::min<int64_t>(last, static_cast<int64_t>(maxItems) - 1);
  for (int64_t i = 0; i <= last; ++i) {
    const CString& entry = m_entries[static_cast<int>(i)];
    CString item = formatter ? formatter(entry, userValue) : entry;
    AppendMenuA(menu, MF_STRING, m_firstMenuId + static_cast<UINT>(i), item);
  }
}

void CKSPMRUTracker::FillMenu(HMENU menu, bool clear, UINT maxItems) {
  FillMenuFormatted(menu, nullptr, 0, clear, maxItems);
}
