/*
 * Loads a progression file into an ordered list of entries, then answers questions about the list
 * and edits it in memory. Loading clears the object first and checks magic and version before
 * reading the body. The queries scan the entries from the front, and the orientation lookup
 * combines such a scan with a count over single teeth. The two free functions at the end load a
 * temporary progression just to fetch its texts.
 */
#include "dental/KSPToothProgression.h"

#include <cstring>

#include "support/KSPBufferedFile.h"
#include "support/KSPItemCounter.h"
#include "support/Translator.h"

namespace {

void ReportInvalidFile(const char* path) {
  AssignLastErrorText(
      FormatTranslated("An invalid progression file was detected.  The file could not be read: '%s'", path));
}

// The bytes are copied straight over the structure, so its field order, sizes and padding are the
// file format, and changing it breaks existing files. The entry is written only after a full read.
bool ReadEntry(CKSPBufferedFile& file, _KSPToothProgressionEntry* entry) {
  unsigned char bytes[sizeof(_KSPToothProgressionEntry)];
  if (file.ReadBytes(bytes, sizeof bytes) != static_cast<int>(sizeof bytes)) return false;
  std::memcpy(entry, bytes, sizeof bytes);
  return true;
}

// Covers both kinds of prompt, so a progression with shot prompts also counts as having prompted
// entries.
bool IsPrompted(const _KSPToothProgressionEntry& e) {
  return e.captureType == CapturePromptForTeeth || e.captureType == CapturePromptForShots;
}
bool IsContinuous(const _KSPToothProgressionEntry& e) { return IsContinuousEntry(&e); }
bool IsShotPrompt(const _KSPToothProgressionEntry& e) { return e.captureType == CapturePromptForShots; }
bool HasPermanent(const _KSPToothProgressionEntry& e) { return e.teeth.permanentMask != 0; }
bool HasDeciduous(const _KSPToothProgressionEntry& e) { return e.teeth.deciduousMask != 0; }

}  // namespace

CKSPToothProgression& CKSPToothProgression::operator=(const CKSPToothProgression& other) {
  // Clear would otherwise empty the source before it is copied.
  if (this == &other) return *this;
  Clear();
  m_fileName = other.m_fileName;
  m_name = other.m_name;
  m_description = other.m_description;
  m_value = other.m_value;
  m_textAssociations = other.m_textAssociations;
  for (int i = 0; i < other.m_entries.GetSize(); ++i) m_entries.Add(other.m_entries[i]);
  return *this;
}

void CKSPToothProgression::Clear() {
  m_fileName.Empty();
  m_entries.RemoveAll();
  m_name.Empty();
  m_description.Empty();
  m_value = 0;
  m_textAssociations.RemoveAll();
}

bool CKSPToothProgression::LoadFromFile(const char* path) {
  Clear();
  CKSPBufferedFile file(kDefaultFileBufferSize);
  if (!path || !*path || !file.OpenRead(path, kShareDenyNone)) {
    AssignLastErrorText(FormatTranslated("Unable to open the tooth progression file: '%s'", path ? path : ""));
    return false;
  }
  // Stored before the contents are checked; the Clear in the failure branches below removes it
  // again.
  m_fileName = path;

  std::uint32_t magic = 0, version = 0;
  // A file too short for both numbers is reported the same way as one with the wrong magic.
  if (!file.ReadDWord(&magic) || !file.ReadDWord(&version) || magic != kToothProgressionMagic) {
    Clear();
    ReportInvalidFile(path);
    return false;
  }
  // Older versions, 0 included, go on, as they differ here only in ending after the entries.
  if (version > kToothProgressionVersion) {
    Clear();
    AssignLastErrorText(FormatTranslated("An unsupported version %lu was detected in the progression file: '%s'",
                                         static_cast<unsigned long>(version), path));
    return false;
  }

  std::uint32_t count = 0;
  // If a string or the count cannot be read, read is false and the entry loop does not start.
  bool read = file.ReadString(&m_name) && file.ReadString(&m_description) && file.ReadDWord(&count);
  // Entries come one at a time, so a count past the data ends at the first
  // short entry without allocating for it.
  for (std::uint32_t i = 0; read && i < count; ++i) {
    _KSPToothProgressionEntry entry;
    read = ReadEntry(file, &entry);
    if (read) m_entries.Add(entry);
  }
  // Entries read before the failure are dropped too, so no partial list remains.
  if (!read) {
    Clear();
    ReportInvalidFile(path);
    return false;
  }
  if (version < 2) return true;

  // Cut associations keep the entries, so the orientation map stays usable.
  if (!m_textAssociations.Read(&file)) {
    ReportInvalidFile(path);
    return false;
  }
  return true;
}

// Stops at the first entry that passes the test; an empty list gives false.
bool CKSPToothProgression::AnyEntry(bool (*test)(const _KSPToothProgressionEntry&)) const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (test(m_entries[i])) return true;
  return false;
}

bool CKSPToothProgression::HasPromptedEntries() const { return AnyEntry(IsPrompted); }
bool CKSPToothProgression::HasContinuousEntries() const { return AnyEntry(IsContinuous); }
bool CKSPToothProgression::HasShotPromptEntries() const { return AnyEntry(IsShotPrompt); }
bool CKSPToothProgression::HasPermanentTeeth() const { return AnyEntry(HasPermanent); }
bool CKSPToothProgression::HasDeciduousTeeth() const { return AnyEntry(HasDeciduous); }

void CKSPToothProgression::RemoveShotPromptEntries() {
  // Runs from the end because a removal moves the later entries down; going forward would skip the
  // entry after each removed one.
  for (int i = m_entries.GetSize() - 1; i >= 0; --i)
    if (IsShotPrompt(m_entries[i])) m_entries.RemoveAt(i);
}

void CKSPToothProgression::SetChartType(std::uint32_t chartType) {
  for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i].teeth.chartType = chartType;
}

int CKSPToothProgression::MoveEntryUp(int index) {
  // An index that is out of range or already first comes back unchanged, so a caller can take the
  // result as the entry's position in either case.
  if (m_entries.GetSize() < 2 || index <= 0 || index >= m_entries.GetSize()) return index;
  // Copied out first, since RemoveAt takes the element out of the array.
  _KSPToothProgressionEntry entry = m_entries[index];
  m_entries.RemoveAt(index);
  m_entries.InsertAt(index - 1, entry);
  return index - 1;
}

int CKSPToothProgression::MoveEntryDown(int index) {
  if (m_entries.GetSize() < 2 || index < 0 || index >= m_entries.GetSize() - 1) return index;
  _KSPToothProgressionEntry entry = m_entries[index];
  m_entries.RemoveAt(index);
  // After the removal the former successor sits at index, so index + 1 is the place behind it:
  // moving A in A, B, C leaves B, C and then gives B, A, C.
  m_entries.InsertAt(index + 1, entry);
  return index + 1;
}

void CKSPToothProgression::ClearEntryFlags(std::uint32_t bits) {
  for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i].flags &= ~bits;
}

void CKSPToothProgression::SetEntryFlags(int index, std::uint32_t bits, bool set) {
  // An index outside the list is ignored.
  if (index < 0 || index >= m_entries.GetSize()) return;
  if (set)
    m_entries[index].flags |= bits;
  else
    m_entries[index].flags &= ~bits;
}

// Adds to what the counter already holds, which lets GetOrientationForTeeth sum over several teeth
// with one counter.
void CKSPToothProgression::CountOrientationsForTooth(CKSPItemCounter* counter, std::uint32_t index,
                                                     bool permanent) const {
  if (!counter) return;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (IsToothSelected(&m_entries[i].teeth, permanent, index)) counter->Increment(m_entries[i].sensorOrientation);
}

// Works in two stages: the first entry in list order with a matching mask decides at once, and
// only without one are the orientations counted tooth by tooth.
std::uint32_t CKSPToothProgression::GetOrientationForTeeth(const TeethSet* set) const {
  if (!set) return SensorOrientationDefault;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    const TeethSet& teeth = m_entries[i].teeth;
    // One equal mask is enough; the other is not compared. The test for zero is needed because a
    // set without permanent teeth would otherwise match every entry that has none either.
    if (set->permanentMask != 0 && set->permanentMask == teeth.permanentMask) return m_entries[i].sensorOrientation;
    if (set->deciduousMask != 0 && set->deciduousMask == teeth.deciduousMask) return m_entries[i].sensorOrientation;
  }
  CKSPItemCounter counter;
  for (int d = 0; d < 2; ++d) {
    bool permanent = d == 0;
    std::uint32_t count = GetTeethSetToothCount(set, permanent);
    // Each selected tooth counts on its own, so an entry that holds two of the set's teeth adds
    // two to its orientation and outweighs an entry that holds one.
    for (std::uint32_t tooth = 0; tooth < count; ++tooth)
      if (IsToothSelected(set, permanent, tooth)) CountOrientationsForTooth(&counter, tooth, permanent);
  }
  return static_cast<std::uint32_t>(counter.GetMostFrequent(nullptr));
}

std::uint32_t CKSPToothProgression::GetOrientationForMasks(std::uint64_t permanentMask,
                                                           std::uint64_t deciduousMask) const {
  // The masks are placed in a human-chart set, and the tooth counts of the second stage are asked
  // of that set.
  TeethSet set(TeethChartHuman, 0, permanentMask, 0, deciduousMask);
  return GetOrientationForTeeth(&set);
}

bool ReadProgressionNameAndDescription(const char* path, CString* name, CString* description) {
  CKSPToothProgression progression;
  // A version 2 file with cut text associations also fails here, although its name and description
  // were read.
  if (!progression.LoadFromFile(path)) return false;
  // Either output may be null when the caller needs only the other.
  if (name) *name = progression.m_name;
  if (description) *description = progression.m_description;
  return true;
}

void ReadProgressionName(CString* out, const char* path) {
  if (!out) return;
  // Emptied before loading, so a failed load cannot leave an old name behind.
  out->Empty();
  if (!path || !*path) return;
  CKSPToothProgression progression;
  if (progression.LoadFromFile(path)) *out = progression.m_name;
}
