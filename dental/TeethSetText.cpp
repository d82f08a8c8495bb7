// Label tables of every chart and numbering system, and the texts that
// describe a selection.
#include "dental/TeethSet.h"
#include "support/Translator.h"

namespace {

// The position in each label table is the tooth index, which is also the bit number in the mask.
// Index 0 is the upper right end, 15 the upper left, 16 the lower left and 31 the lower right, so
// index 8 reads "9" here, "2-1" in the International table and "21" in the British one. Reordering
// a table would rename teeth in stored selections.
const char* const kUniversalPermanent[32] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};
const char* const kInternationalPermanent[32] = {
    "1-8", "1-7", "1-6", "1-5", "1-4", "1-3", "1-2", "1-1", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8",
    "3-8", "3-7", "3-6", "3-5", "3-4", "3-3", "3-2", "3-1", "4-1", "4-2", "4-3", "4-4", "4-5", "4-6", "4-7", "4-8"};
const char* const kBritishPermanent[32] = {
    "18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28",
    "38", "37", "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47", "48"};

// Human deciduous tables hold 20 entries, index 0 to 19, so a loop over them must stop at the
// deciduous tooth count and not at 32. Index 10 starts the lower left quadrant with "K".
const char* const kUniversalDeciduous[20] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                             "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"};
const char* const kInternationalDeciduous[20] = {"5-5", "5-4", "5-3", "5-2", "5-1", "6-1", "6-2",
                                                 "6-3", "6-4", "6-5", "7-5", "7-4", "7-3", "7-2",
                                                 "7-1", "8-1", "8-2", "8-3", "8-4", "8-5"};
const char* const kBritishDeciduous[20] = {"1E", "1D", "1C", "1B", "1A", "2A", "2B", "2C", "2D", "2E",
                                           "3E", "3D", "3C", "3B", "3A", "4A", "4B", "4C", "4D", "4E"};
const char* const kPalmerDeciduous[20] = {"1-E", "1-D", "1-C", "1-B", "1-A", "2-A", "2-B",
                                          "2-C", "2-D", "2-E", "3-E", "3-D", "3-C", "3-B",
                                          "3-A", "4-A", "4-B", "4-C", "4-D", "4-E"};

// General veterinary and canine share one table.
const char* const kCanine[32] = {
    "109/10", "108", "107", "106",    "104/5", "103", "102", "101",   "201", "202", "203",
    "204/5",  "206", "207", "208",    "209/10", "310/11", "309", "308", "306/7", "304/5", "303",
    "302",    "301", "401", "402",    "403",   "404/5", "406/7", "408", "409", "410/11"};
// Indexes 19 and 28 have no tooth in this chart. Their empty strings keep the later labels on
// their own bits; dropping one would shift "304" from index 20 to 19.
const char* const kFeline[32] = {"109", "108", "107", "106", "104", "103", "102", "101", "201", "202", "203",
                                 "204", "206", "207", "208", "209", "309", "308", "307", "",    "304", "303",
                                 "302", "301", "401", "402", "403", "404", "",    "407", "408", "409"};
// Labels repeat in each quadrant ("1" stands at indexes 7, 8, 23 and 24), so a label alone does
// not identify a tooth. Indexes 19 and 28 are empty.
const char* const kEquine[32] = {"10/11", "8/9", "6/7", "5", "4",   "3",     "2",     "1",   "1", "2",   "3",
                                 "4",     "5",   "6/7", "8/9", "10/11", "10/11", "8/9", "6/7", "",  "4",   "3",
                                 "2",     "1",   "1",   "2",   "3",     "4",     "",    "6/7", "8/9", "10/11"};

// The comma depends on whether the text so far is empty, so callers must clear the output before
// the first call. A null prefix adds nothing.
void AppendSeparated(CString* out, const char* prefix, const char* label) {
  if (!out->IsEmpty()) *out += ", ";
  if (prefix) *out += prefix;
  *out += label;
}

// Writes the zero-based index itself: index 4 gives "4" for a permanent tooth and "d4" for a
// deciduous one. The cast makes the argument match %lu.
CString IndexText(std::uint32_t index, bool permanent) {
  CString text;
  text.Format(permanent ? "%lu" : "d%lu", static_cast<unsigned long>(index));
  return text;
}

// The index is not checked against the table here; callers keep it below the tooth count of the
// same chart and dentition.
CString LabelOrIndex(const char* const* table, std::uint32_t index, bool permanent) {
  return table ? CString(table[index]) : IndexText(index, permanent);
}

}  // namespace

// Veterinary charts are settled by chart type alone and ignore both numbering arguments. For other
// charts, only the numbering of the requested dentition counts. An unknown value falls back to a
// default table, so the result is never null.
const char* const* GetToothLabelTable(std::uint32_t chartType, std::uint32_t permanentNumbering,
                                      std::uint32_t deciduousNumbering, bool permanent) {
  switch (chartType) {
    case TeethChartVeterinary:
    case TeethChartCanine:
      return kCanine;
    case TeethChartFeline:
      return kFeline;
    case TeethChartEquine:
      return kEquine;
    default:
      break;
  }
  if (permanent) {
    // Palmer has no permanent table, so a permanent request with it gets the Universal labels.
    switch (permanentNumbering) {
      case ToothNumberingInternational: return kInternationalPermanent;
      case ToothNumberingBritish: return kBritishPermanent;
      default: return kUniversalPermanent;
    }
  }
  switch (deciduousNumbering) {
    case ToothNumberingInternational: return kInternationalDeciduous;
    case ToothNumberingBritish: return kBritishDeciduous;
    case ToothNumberingPalmer: return kPalmerDeciduous;
    default: return kUniversalDeciduous;
  }
}

const char* const* GetTeethSetLabelTable(const TeethSet* set, bool permanent) {
  if (!set) return nullptr;
  return GetToothLabelTable(set->chartType, set->permanentNumbering, set->deciduousNumbering, permanent);
}

CString GetToothLabel(std::uint32_t chartType, std::uint32_t permanentNumbering, std::uint32_t deciduousNumbering,
                      bool permanent, std::uint32_t index) {
  // The check has to come before the table access: index 20 is valid for permanent human teeth but
  // lies past the end of the 20 deciduous labels.
  if (index >= GetToothCount(chartType, permanent)) return CString();
  return GetToothLabelTable(chartType, permanentNumbering, deciduousNumbering, permanent)[index];
}

// Lists permanent teeth first, then deciduous ones, each in index order. Human Universal teeth 3
// and 4 with prefix "PA" and separator "," give "PA3, PA4". Unlike DescribeTeethSet, it does not
// shorten full quadrants.
void ListTeethLabels(CString* out, const TeethSet* set, const char* labelPrefix, const char* separator) {
  if (!out) return;
  out->Empty();
  if (!set) return;
  bool first = true;
  for (int d = 0; d < 2; ++d) {
    bool permanent = d == 0;
    const char* const* table = GetTeethSetLabelTable(set, permanent);
    std::uint32_t count = GetTeethSetToothCount(set, permanent);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!IsToothSelected(set, permanent, i)) continue;
      // A space follows the separator and is written even when the separator is null, so labels
      // never run together.
      if (!first) {
        if (separator) *out += separator;
        *out += ' ';
      }
      first = false;
      if (labelPrefix) *out += labelPrefix;
      *out += LabelOrIndex(table, i, permanent);
    }
  }
}

// Tries the shortest wording first: no teeth, whole mouth, full quadrants, then single teeth. The
// whole-mouth test must precede the quadrant loop, which would otherwise spell a full mouth as
// "Q1, Q2, Q3, Q4".
void DescribeTeethSet(CString* out, const TeethSet* set, const char* labelPrefix, const char* emptyText) {
  if (!out) return;
  out->Empty();
  if (!set) return;
  if (!TeethSetHasTeeth(set)) {
    *out = emptyText && *emptyText ? CString(emptyText) : Translate("<No Associations>");
    return;
  }
  if (IsWholeMouth(set)) {
    *out = Translate("<Whole Mouth>");
    return;
  }

  // A whole quadrant of either dentition names the quadrant and hides the
  // other dentition's teeth in it.
  std::uint64_t permanent = set->permanentMask;
  // These are working copies; the loop below clears the teeth it has named, while the set itself
  // stays unchanged.
  std::uint64_t deciduous = set->deciduousMask;
  for (std::uint32_t q = 1; q <= 4; ++q) {
    std::uint64_t permanentQuadrant = GetQuadrantMask(set, true, q);
    std::uint64_t deciduousQuadrant = GetQuadrantMask(set, false, q);
    // A quadrant mask of 0 would pass this test with no tooth selected, so q must stay within 1 to
    // 4. With human permanent mask 0x1FF, bits 0 to 7 fill quadrant 1 and bit 8 remains, which
    // gives "Q1, 9".
    if ((permanent & permanentQuadrant) == permanentQuadrant || (deciduous & deciduousQuadrant) == deciduousQuadrant) {
      CString word;
      word.Format("Q%lu", static_cast<unsigned long>(q));
      AppendSeparated(out, nullptr, word);
      permanent &= ~permanentQuadrant;
      deciduous &= ~deciduousQuadrant;
    }
  }

  // Index 0 is permanent and 1 deciduous, matching d in the loop below.
  const std::uint64_t left[2] = {permanent, deciduous};
  for (int d = 0; d < 2; ++d) {
    bool isPermanent = d == 0;
    const char* const* table = GetTeethSetLabelTable(set, isPermanent);
    std::uint32_t count = GetTeethSetToothCount(set, isPermanent);
    for (std::uint32_t i = 0; i < count; ++i)
      if (IsToothInMask(left[d], i)) AppendSeparated(out, labelPrefix, LabelOrIndex(table, i, isPermanent));
  }
}

void DescribeTeethMasks(CString* out, std::uint64_t permanentMask, std::uint64_t deciduousMask,
                        std::uint32_t chartType, const char* labelPrefix, std::uint32_t permanentNumbering,
                        std::uint32_t deciduousNumbering) {
  // The constructor takes each numbering before its mask, unlike this function's own parameters.
  // The types convert silently, so a swapped pair would still compile.
  TeethSet set(chartType, permanentNumbering, permanentMask, deciduousNumbering, deciduousMask);
  DescribeTeethSet(out, &set, labelPrefix, nullptr);
}
