// An ordered list of post-capture filters with a name and an identifier,
// its file, and the program-wide list that runs on every captured image.
//
// The file: u32 magic 0x34568973, u32 version (4 written, 0 to 4 read), the
// name, from version 2 the u64 id, the u32 count, then per filter its u32
// kind and its record. A file without the magic starts at the count and
// holds version 2 records.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "filters/FilterBaseObject.h"
#include "framework/Collections.h"
#include "framework/CString.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/KSPBufferedFile.h"

class CKxDicomModalityManager;

constexpr uint32_t kFilterListMagic = 0x34568973;
constexpr uint32_t kFilterListVersion = 4;

class FilterList {
public:
  FilterList();
  ~FilterList() = default;
  FilterList(const FilterList&) = delete;
  FilterList& operator=(const FilterList&) = delete;

  int GetCount() const { return static_cast<int>(m_filters.size()); }
  // Null for an index outside the list.
  CFilterBaseObject* GetAt(int index) const;
  const CString& GetName() const { return m_name; }
  uint64_t GetId() const { return m_id; }

  void RemoveAll();
  // An index outside the list does nothing.
  void RemoveAt(int index);
  // Appends a filter of the kind with its class defaults; its index, or -1
  // for an unknown kind or no memory.
  int CreateFilter(uint32_t kind);
  // The filter's new index; unchanged when it cannot move.
  int MoveUp(int index);
  int MoveDown(int index);
  // Takes the filter out and puts it in front of the one at target (which
  // counts before the removal), or last for -1; its new index, or -1 for
  // an index outside the list.
  int MoveInFrontOf(int index, int target);
  void ResetToDefaults();

  // A stored id is not taken over: the id is computed from the name and
  // the count. What cannot be used (unknown kinds, damaged records,
  // parameters out of range) is reported through the last-error text; a
  // damaged record ends the reading with the filters before it kept.
  BOOL LoadFromStream(CKSPBufferedFile* file);
  BOOL SaveToStream(CKSPBufferedFile* file) const;
  // Always true: a file that cannot be opened gives the default list.
  BOOL LoadFromFile(const char* path);
  // False, with the last-error text and the old file whole, when the file
  // could not be written completely.
  BOOL SaveToFile(const char* path) const;
  uint64_t ComputeId() const;

  // Runs every filter in order; each works on the previous one's output.
  // False, with the last-error text naming the first filter that failed,
  // when a filter that applies could not run: the image then lacks its
  // effect (the filters after it still ran).
  BOOL ApplyTo8Bit(CKIPImage** image, const char* modality, const char* hardware,
                   ImageProgressCallback progress) const;
  BOOL ApplyTo16Bit(CKIPImage16Bit** image, const char* modality, const char* hardware,
                    ImageProgressCallback progress) const;

private:
  BOOL ReadEntries(CKSPBufferedFile* file, UINT version, const CString& fileName);
  template <class Image> BOOL Apply(Image** image, const char* modality, const char* hardware,
                                    ImageProgressCallback progress) const;

  std::vector<std::unique_ptr<CFilterBaseObject>> m_filters;
  CString m_name;
  uint64_t m_id = 0;
};

// One adaptive normalisation of 1 % and 1 %, the list of a new workstation.
void AddDefaultFilters(FilterList* list);
// The keywords offered by the keyword prompts: none.
CString GetHardwareKeywordList();
// The enabled modality codes of the manager, in its order.
void ListEnabledModalities(const CKxDicomModalityManager& manager, CStringArray* codes);

// The list every captured image runs through.
extern FilterList ActiveFilterList;
