// What each of the 25 filter kinds is: its names, its parameters in field
// order with the values the option dialogs accept, and the operations it
// runs on 8-bit and 16-bit images. The filter classes, the load clamp of
// the filter list file and the option dialogs all take what they need from
// here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/CString.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

class CFilterBaseObject;

// The width and signedness a parameter has in the filter list file.
enum class FilterParameterType : uint8_t { Unsigned, Signed, Real };

// Where a parameter is entered; this also fixes how a value read from a
// file is brought into the accepted ones.
enum class FilterParameterControl : uint8_t {
  LevelColumn,  // an edit column of the levels dialog
  MaskSize,     // the mask dialog's combo box: the odd sizes 3 to 15
  MaskLevel,    // the mask dialog's level row
  TrimColor,    // the trim dialog's colour: 255, 0 or 128
  Tolerance,    // the trim dialog's edit: a larger entry becomes the largest
};

enum class FilterOptionsDialog : uint8_t { None, Levels, Mask, Trim };

struct FilterParameterInfo {
  FilterParameterType type = FilterParameterType::Unsigned;
  FilterParameterControl control = FilterParameterControl::LevelColumn;
  int column = 0;  // 1 to 3 in the levels dialog
  // Accepted entries, in the units of the dialog: a factor is entered in
  // hundredths (unitsPerValue 100).
  int lowest = 0;
  int highest = 0;
  int unitsPerValue = 1;
  // The spin buttons' ranges are not always the accepted ones: only the
  // checks on OK decide.
  int spinLowest = 0;
  int spinHighest = 0;
  const char* label = nullptr;  // null keeps the template's text
  const char* hint = nullptr;
  const char* rangeMessage = nullptr;
};

// The parameters in field order; a double holds every u32 and i32 exactly.
using FilterValues = std::array<double, 3>;

struct FilterKindInfo {
  uint32_t kind = 0;
  const char* displayName = nullptr;  // Describe's name
  const char* menuName = nullptr;     // the filters dialog's add-filter menu
  FilterOptionsDialog dialog = FilterOptionsDialog::None;
  // Levels: minimum not above pivot and maximum, pivot not above maximum.
  bool ordered = false;
  int parameterCount = 0;
  std::array<FilterParameterInfo, 3> parameters{};
  // The untranslated-format parameter text, translated and filled.
  CString (*describe)(const FilterValues& values) = nullptr;
  // A new image, or null (refused, no memory, aborted).
  CKIPImage* (*run8)(const CKIPImage* image, const FilterValues& values, ImageProgressCallback progress) = nullptr;
  CKIPImage16Bit* (*run16)(const CKIPImage16Bit* image, const FilterValues& values,
                           ImageProgressCallback progress) = nullptr;
  // A filter of the kind with its class defaults; null without memory.
  std::unique_ptr<CFilterBaseObject> (*create)() = nullptr;
};

// Null for a kind outside 1 to 25.
const FilterKindInfo* FindFilterKind(uint32_t kind);

// Null when the entry (in the dialog's units) is accepted, else the
// untranslated message. A range from 0 or 1 refuses a negative entry.
const char* CheckParameterEntry(const FilterParameterInfo& parameter, int entry);
// The levels dialog's OK checks, in their order, on the entries of the
// kind's parameters (field order): every range first, then the order.
const char* CheckLevelEntries(const FilterKindInfo& info, const std::array<int, 3>& entries);
// A value as the dialog shows it: a factor in whole hundredths, rounded.
int ParameterToEntry(const FilterParameterInfo& parameter, double value);
double EntryToParameter(const FilterParameterInfo& parameter, int entry);
