/*
 * Keeps an ordered list of filters, reads and writes it as a file, and runs it over an image. The
 * list owns its filters, and their order is the order in which they run. Loading empties the list
 * first, then takes each entry through creation by kind, reading of its record and clamping of its
 * parameters before it is appended. Content that fails before the first entry gives the default
 * filters, while a failure among the entries keeps those already appended. Problems are left in
 * the last-error text, and no message is shown here.
 */
#include "filters/FilterList.h"

#include <algorithm>
#include <new>
#include <utility>

#include "support/InitOrder.h"
#include "dicom/KxDicomModalityManager.h"
#include "filters/Filters.h"
#include "framework/CWaitCursor.h"
#include "support/KSPSafeSave.h"
#include "support/Translator.h"

// Starts without filters, since the constructor only draws an id. Until it is loaded or reset,
// applying it succeeds and leaves the image as it is.
FilterList ActiveFilterList SEVRIN_INIT_ORDER(kInitOrderActiveFilterList);

namespace {

// The code of a file whose content cannot be used as it stands.
constexpr UINT kFilterFileErrorCode = 16;
constexpr UINT kFilterApplyErrorCode = 0x20000010;

// Ids of lists in one run differ: the first list seeds the counter from its
// own address.
uint64_t NextListId(const void* list) {
  // Set up before any constructor runs, so a global list can draw its id from it during static
  // initialisation.
  static uint64_t counter = 0;
  if (counter == 0) {
    const uint64_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list));
    // The low 32 bits of the address fill both halves: a list at 0x00401000 gets
    // 0x0040100000401000 and the next list that number plus one.
    counter = (address << 32) | address;
  }
  return counter++;
}

// Only the first problem of a file is reported: the ones after it are
// often its consequence.
class LoadReport {
public:
  explicit LoadReport(CString fileName) : m_fileName(std::move(fileName)) {}

  void Unreadable() { Report("The filter list file '%s' could not be read; the default filters are used."); }
  void Damaged() {
    Report("The filter list file '%s' is damaged: a filter could not be read. The filters before it are kept.");
  }
  // Sets the flag itself instead of going through Report, because its text takes the kind as a
  // second argument.
  void UnknownKind(uint32_t kind) {
    if (m_reported) return;
    m_reported = true;
    SetLastErrorText(kFilterFileErrorCode, "The filter list file '%s' holds a filter of unknown kind %lu; it is skipped.",
                     m_fileName.GetString(), static_cast<unsigned long>(kind));
  }
  void Unusable() { Report("The filter list file '%s' holds a filter with unusable parameters; it is left out."); }
  void Clamped() {
    Report("The filter list file '%s' holds filter parameters outside the allowed ranges; the nearest allowed "
           "values are used.");
  }

private:
  void Report(const char* format) {
    if (m_reported) return;
    m_reported = true;
    SetLastErrorText(kFilterFileErrorCode, format, m_fileName.GetString());
  }

  CString m_fileName;
  bool m_reported = false;
};

// The two overloads let the Apply template pick the operation for its pixel depth from the image
// type alone.
FilterOutcome ApplyFilter(const CFilterBaseObject& filter, CKIPImage** image, const char* modality,
                          const char* hardware, ImageProgressCallback progress) {
  return filter.ApplyTo8Bit(image, modality, hardware, progress);
}

FilterOutcome ApplyFilter(const CFilterBaseObject& filter, CKIPImage16Bit** image, const char* modality,
                          const char* hardware, ImageProgressCallback progress) {
  return filter.ApplyTo16Bit(image, modality, hardware, progress);
}

}  // namespace

FilterList::FilterList() : m_id(NextListId(this)) {}

CFilterBaseObject* FilterList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_filters[static_cast<size_t>(index)].get();
}

// Only the filters go; the name and the id stay as they were.
void FilterList::RemoveAll() {
  // First to last, as the filters were added.
  for (auto& filter : m_filters) filter.reset();
  m_filters.clear();
}

void FilterList::RemoveAt(int index) {
  // As unsigned, -1 becomes 4294967295, so one comparison turns away negative and too large
  // indexes alike.
  if (static_cast<unsigned>(index) >= m_filters.size()) return;
  m_filters.erase(m_filters.begin() + index);
}

int FilterList::CreateFilter(uint32_t kind) {
  std::unique_ptr<CFilterBaseObject> filter = CreateFilterOfKind(kind);
  if (!filter) return -1;
  try {
    m_filters.push_back(std::move(filter));
  } catch (const std::bad_alloc&) {
    // The list is unchanged here, and the new filter is freed when its owning pointer goes out of
    // scope.
    return -1;
  }
  return GetCount() - 1;
}

int FilterList::MoveUp(int index) {
  const unsigned count = static_cast<unsigned>(m_filters.size());
  // A negative index becomes a huge unsigned one and is returned unchanged, like the first index
  // and those past the end.
  if (count < 2 || index == 0 || static_cast<unsigned>(index) >= count) return index;
  std::swap(m_filters[static_cast<size_t>(index)], m_filters[static_cast<size_t>(index) - 1]);
  return index - 1;
}

int FilterList::MoveDown(int index) {
  const unsigned count = static_cast<unsigned>(m_filters.size());
  // The count is tested first because count - 1 would wrap around for an empty list and let every
  // index through.
  if (count < 2 || static_cast<unsigned>(index) >= count - 1) return index;
  std::swap(m_filters[static_cast<size_t>(index)], m_filters[static_cast<size_t>(index) + 1]);
  return index + 1;
}

// With A B C D, moving index 0 in front of target 2 first leaves B C D; the target drops to 1,
// which gives B A C D and returns 1.
int FilterList::MoveInFrontOf(int index, int target) {
  if (index < 0 || index >= GetCount()) return -1;
  std::unique_ptr<CFilterBaseObject> filter = std::move(m_filters[static_cast<size_t>(index)]);
  m_filters.erase(m_filters.begin() + index);
  // The filter is already out, so GetCount() + 1 is the old count; that target is still accepted
  // and means the end.
  if (target < 0 || target > GetCount() + 1) target = GetCount();
  else if (index < target) --target;
  target = std::min(target, GetCount());
  // The erase left room for one element, so this insert needs no new memory and the filter cannot
  // be lost to a failed allocation.
  m_filters.insert(m_filters.begin() + target, std::move(filter));
  return target;
}

void FilterList::ResetToDefaults() {
  RemoveAll();
  AddDefaultFilters(this);
}

BOOL FilterList::LoadFromStream(CKSPBufferedFile* file) {
  if (!file || !file->IsOpenForReading()) return FALSE;
  RemoveAll();
  LoadReport report(file->GetFileName());
  // For failures before the first entry only: the list is still empty then, so the defaults do not
  // mix with filters from the file.
  const auto fail = [&]() {
    report.Unreadable();
    AddDefaultFilters(this);
    return FALSE;
  };

  // Looks at the first number and goes back, since without the magic that number is the filter
  // count and has to be read again below.
  const int start = file->Tell();
  uint32_t first = 0;
  if (!file->ReadDWord(&first)) return fail();
  file->Seek(start);

  UINT version = 2;  // a file without a header holds version 2 records
  if (first == kFilterListMagic) {
    uint32_t magic = 0;
    uint32_t stored = 0;
    if (!file->ReadDWord(&magic) || !file->ReadDWord(&stored)) return fail();
    // A version above the one written here has an unknown layout, so nothing after it is read.
    if (magic != kFilterListMagic || stored > kFilterListVersion) return fail();
    version = stored;
    if (!file->ReadString(&m_name)) return fail();
    if (version >= 2) {
      uint64_t storedId = 0;
      if (!file->ReadQWord(&storedId)) return fail();
      // The stored id is read only to get past it. Zero marks the id as due for computing once all
      // entries are in, because it depends on their count.
      m_id = 0;
    }
  }

  uint32_t count = 0;
  if (!file->ReadDWord(&count)) return fail();
  // FALSE does not bring the defaults back: LoadFromFile ignores the result, so the list stays
  // empty.
  if (count == 0) return FALSE;  // the user removed every filter: none runs

  for (uint32_t entry = 0; entry < count; ++entry) {
    uint32_t kind = 0;
    if (!file->ReadDWord(&kind)) {
      report.Damaged();
      return FALSE;
    }
    std::unique_ptr<CFilterBaseObject> filter;
    // With the range tested beforehand, a null from the creation can be reported as lack of
    // memory.
    if (kind >= kFirstFilterKind && kind <= kLastFilterKind) {
      filter = CreateFilterOfKind(kind);
      if (!filter) {
        SetLastErrorText(kFilterFileErrorCode, "Out of memory.");
        return FALSE;
      }
    } else {
      // Records carry no length: only the kind number can be skipped.
      report.UnknownKind(kind);
      continue;
    }
    // Past a record that cannot be read nothing lies at an entry boundary
    // any more: reading on would turn bytes into filters.
    if (!filter->Load(file, version)) {
      report.Damaged();
      return FALSE;
    }
    // The record has been read completely by now, so a refused filter can be dropped and the next
    // entry still starts at the right place. The continue in the switch goes on with the loop.
    switch (filter->ClampParameters()) {
      case ParameterCheck::InRange: break;
      case ParameterCheck::Clamped: report.Clamped(); break;
      case ParameterCheck::Refused: report.Unusable(); continue;
    }
    m_filters.push_back(std::move(filter));
  }

  if (m_id == 0) m_id = ComputeId();
  return TRUE;
}

BOOL FilterList::SaveToStream(CKSPBufferedFile* file) const {
  if (!file || !file->IsOpenForWriting()) return FALSE;
  // The order has to match the reads in LoadFromStream. The current version is written even when
  // the list came from an older file.
  if (!file->WriteDWord(kFilterListMagic) || !file->WriteDWord(kFilterListVersion) || !file->WriteString(m_name) ||
      !file->WriteQWord(m_id) || !file->WriteDWord(static_cast<uint32_t>(m_filters.size()))) {
    return FALSE;
  }
  for (const auto& filter : m_filters) {
    if (!file->WriteDWord(filter->GetKind()) || !filter->Save(file)) return FALSE;
  }
  return TRUE;
}

BOOL FilterList::LoadFromFile(const char* path) {
  CKSPBufferedFile file(kDefaultFileBufferSize);
  RemoveAll();
  if (path && file.OpenRead(path, kShareDenyNone)) {
    // The result is not needed: on failure the stream reader has already put in the defaults or
    // kept what it could use.
    LoadFromStream(&file);
    file.Close();
  } else {
    // A file that exists but cannot be opened is worth a word; a missing
    // one is the normal state of a new workstation.
    if (path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) LoadReport(path).Unreadable();
    AddDefaultFilters(this);
  }
  return TRUE;
}

BOOL FilterList::SaveToFile(const char* path) const {
  if (!path || !*path) {
    SetLastErrorText(kFilterFileErrorCode, "Unable to save the file '%s'.", "");
    return FALSE;
  }
  // The new content replaces the file only once it is written whole.
  return SaveThroughTemporaryFile(path, [this](CKSPBufferedFile& file) { return SaveToStream(&file) != FALSE; });
}

// Each name character shifts the earlier ones up by a byte, and the low byte of the count comes
// last: "AB" with one filter gives 0x414201. Only the last seven characters fit beside the count,
// so longer names with the same ending share an id, as do counts that differ by 256.
uint64_t FilterList::ComputeId() const {
  uint64_t accumulator = 0;
  for (int i = 0; i < m_name.GetLength(); ++i)
    accumulator = (accumulator << 8) | static_cast<unsigned char>(m_name.GetString()[i]);
  return (accumulator << 8) | (m_filters.size() & 0xFF);
}

// All filters get the same image pointer variable, so an image that one of them puts there is the
// input of the next.
template <class Image> BOOL FilterList::Apply(Image** image, const char* modality, const char* hardware,
                                              ImageProgressCallback progress) const {
  const size_t count = m_filters.size();
  CWaitCursor wait;
  if (!image || !*image || count == 0) return TRUE;
  bool failed = false;
  for (size_t i = 0; i < count; ++i) {
    const CFilterBaseObject& filter = *m_filters[i];
    // The filter call has to stand before the test of failed; the other way round, the filters
    // after a failure would not run. Any outcome other than Failed counts as success.
    if (ApplyFilter(filter, image, modality, hardware, progress) != FilterOutcome::Failed || failed) continue;
    failed = true;
    CString name;
    filter.Describe(&name, nullptr);
    SetLastErrorText(kFilterApplyErrorCode, "The filter '%s' could not be applied to the image.", name.GetString());
  }
  return failed ? FALSE : TRUE;
}

BOOL FilterList::ApplyTo8Bit(CKIPImage** image, const char* modality, const char* hardware,
                             ImageProgressCallback progress) const {
  return Apply(image, modality, hardware, progress);
}

BOOL FilterList::ApplyTo16Bit(CKIPImage16Bit** image, const char* modality, const char* hardware,
                              ImageProgressCallback progress) const {
  return Apply(image, modality, hardware, progress);
}

// Appends without clearing, so callers empty the list first. If the filter cannot be created the
// index is -1, GetAt gives null and the list stays as it was.
void AddDefaultFilters(FilterList* list) {
  if (!list) return;
  const int index = list->CreateFilter(kFilterNormalizeAdaptive);
  // The cast relies on the kind created just above being this class.
  if (auto* filter = static_cast<CFilter_NormalizeAdaptive*>(list->GetAt(index))) {
    filter->lowPercent = 1;
    filter->highPercent = 1;
  }
}

CString GetHardwareKeywordList() { return CString(); }

void ListEnabledModalities(const CKxDicomModalityManager& manager, CStringArray* codes) {
  if (codes) manager.GetEnabledModalities(*codes);
}
