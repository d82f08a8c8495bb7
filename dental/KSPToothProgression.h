// An ordered series of planned shots, read from a progression file (written
// by a separate editor; never written here).
#pragma once

#include <cstdint>

#include "dental/KSPToothProgressionEntry.h"
#include "framework/CString.h"
#include "framework/Collections.h"
#include "support/KSPTextAssociationManager.h"

class CKSPItemCounter;

// Stored form: u32 magic, u32 version (0 to 2), name and description as
// counted strings, u32 entry count and the 104-byte entries; version 2 adds
// the text associations.
constexpr std::uint32_t kToothProgressionMagic = 0x29859BBD;
constexpr std::uint32_t kToothProgressionVersion = 2;

class CKSPToothProgression {
public:
  CKSPToothProgression() = default;
  CKSPToothProgression(const CKSPToothProgression& other) { *this = other; }
  CKSPToothProgression& operator=(const CKSPToothProgression& other);
  ~CKSPToothProgression() { Clear(); }

  void Clear();
  // On failure the progression is empty and the last-error text says why;
  // only cut text associations of a version-2 file keep the entries.
  bool LoadFromFile(const char* path);

  bool HasPromptedEntries() const;
  bool HasContinuousEntries() const;
  bool HasShotPromptEntries() const;
  void RemoveShotPromptEntries();
  bool HasPermanentTeeth() const;
  bool HasDeciduousTeeth() const;
  void SetChartType(std::uint32_t chartType);

  // The new index; unchanged when nothing can move.
  int MoveEntryUp(int index);
  int MoveEntryDown(int index);
  void ClearEntryFlags(std::uint32_t bits);
  void SetEntryFlags(int index, std::uint32_t bits, bool set);

  // Counts the sensor orientation of every entry that holds the tooth.
  void CountOrientationsForTooth(CKSPItemCounter* counter, std::uint32_t index, bool permanent) const;
  // An entry with exactly the set's teeth, else the orientation most entries
  // holding its teeth have (the later counted wins a tie); 0 for none.
  std::uint32_t GetOrientationForTeeth(const TeethSet* set) const;
  std::uint32_t GetOrientationForMasks(std::uint64_t permanentMask, std::uint64_t deciduousMask) const;

  CString m_fileName;
  CArray<_KSPToothProgressionEntry> m_entries;
  CString m_name;
  CString m_description;
  std::uint64_t m_value = 0;  // not part of the file
  CKSPTextAssociationManager m_textAssociations;

private:
  bool AnyEntry(bool (*test)(const _KSPToothProgressionEntry&)) const;
};

// False, with the outputs unchanged, when the file does not load.
bool ReadProgressionNameAndDescription(const char* path, CString* name, CString* description);
// Empty when the file cannot be read.
void ReadProgressionName(CString* out, const char* path);
