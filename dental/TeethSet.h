// A selection of teeth: chart type, numbering systems and one mask for each
// dentition. Stored byte for byte (little-endian) in the tooth configuration
// file, progression entries and multi-shot definitions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/CString.h"

enum TeethChartType : std::uint32_t {
  TeethChartHuman = 0,
  TeethChartVeterinary = 1,
  TeethChartFeline = 2,
  TeethChartCanine = 3,
  TeethChartEquine = 4,
};

enum ToothNumbering : std::uint32_t {
  ToothNumberingUniversal = 0,
  ToothNumberingInternational = 1,
  ToothNumberingBritish = 2,
  ToothNumberingPalmer = 3,  // deciduous teeth only
};

struct TeethSet {
  TeethSet() = default;
  TeethSet(std::uint32_t chart, std::uint32_t permanentSystem, std::uint64_t permanent,
           std::uint32_t deciduousSystem, std::uint64_t deciduous)
      : chartType(chart), permanentNumbering(permanentSystem), permanentMask(permanent),
        deciduousNumbering(deciduousSystem), deciduousMask(deciduous) {}

  std::uint32_t cbSize = sizeof(TeethSet);
  std::uint32_t chartType = TeethChartHuman;
  std::uint32_t permanentNumbering = ToothNumberingUniversal;
  std::uint32_t permanentPadding = 0;
  std::uint64_t permanentMask = 0;
  std::uint32_t deciduousNumbering = ToothNumberingUniversal;
  std::uint32_t deciduousPadding = 0;
  std::uint64_t deciduousMask = 0;
};

static_assert(sizeof(TeethSet) == 40);
static_assert(offsetof(TeethSet, cbSize) == 0);
static_assert(offsetof(TeethSet, chartType) == 4);
static_assert(offsetof(TeethSet, permanentNumbering) == 8);
static_assert(offsetof(TeethSet, permanentPadding) == 12);
static_assert(offsetof(TeethSet, permanentMask) == 16);
static_assert(offsetof(TeethSet, deciduousNumbering) == 24);
static_assert(offsetof(TeethSet, deciduousPadding) == 28);
static_assert(offsetof(TeethSet, deciduousMask) == 32);

// Chart geometry. Charts 1-4 have 32 positions in both dentitions; human
// deciduous teeth are 20. Chart types above 4 behave as human.
std::uint32_t GetToothCount(std::uint32_t chartType, bool permanent);
std::uint32_t GetTeethPerQuadrant(std::uint32_t chartType, bool permanent);
std::uint32_t GetTeethPerArch(std::uint32_t chartType, bool permanent);
std::uint64_t GetFullTeethMask(std::uint32_t chartType, bool permanent);
// Quadrants in Universal order: 1 upper right, 2 upper left, 3 lower left,
// 4 lower right (patient's sides); any other number gives 0.
std::uint64_t GetChartQuadrantMask(std::uint32_t chartType, bool permanent, std::uint32_t quadrant);

// Record helpers; null sets are ignored.
void InitTeethSet(TeethSet* set, std::uint32_t chartType, std::uint32_t permanentNumbering,
                  std::uint64_t permanentMask, std::uint32_t deciduousNumbering, std::uint64_t deciduousMask);
void InitEmptyTeethSet(TeethSet* set);
TeethSet MakeEmptyTeethSet();
void ClearTeethSetMasks(TeethSet* set);
bool TeethSetHasTeeth(const TeethSet* set);
bool IsToothInMask(std::uint64_t mask, std::uint32_t index);
std::uint32_t CountTeethInMask(std::uint64_t mask);

// The chart functions for the set's own chart type; 0 for a null set.
std::uint32_t GetTeethSetToothCount(const TeethSet* set, bool permanent);
std::uint64_t GetTeethSetFullMask(const TeethSet* set, bool permanent);
std::uint64_t GetQuadrantMask(const TeethSet* set, bool permanent, std::uint32_t quadrant);
std::uint32_t GetTeethSetTeethPerArch(const TeethSet* set, bool permanent);

// Selection changes act only on indexes below the dentition's tooth count.
bool IsToothSelected(const TeethSet* set, bool permanent, std::uint32_t index);
void SelectTooth(TeethSet* set, bool permanent, std::uint32_t index);
void DeselectTooth(TeethSet* set, bool permanent, std::uint32_t index);
void ToggleTooth(TeethSet* set, bool permanent, std::uint32_t index);
void SetToothSelected(TeethSet* set, bool permanent, std::uint32_t index, bool select);
void SelectAllTeeth(TeethSet* set, bool permanent);
bool QuadrantHasTeeth(const TeethSet* set, bool permanent, std::uint32_t quadrant);
void SelectQuadrant(TeethSet* set, bool permanent, std::uint32_t quadrant);
bool IsToothInQuadrant(const TeethSet* set, bool permanent, std::uint32_t index, std::uint32_t quadrant);

// Arch tests read the human bit layout whatever the chart type.
bool TeethSetHasUpperArchTeeth(const TeethSet* set);
bool TeethSetHasLowerArchTeeth(const TeethSet* set);
bool TeethSetHasBothArches(const TeethSet* set);
bool MasksHaveUpperArchTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType);
bool MasksHaveLowerArchTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType);
bool MasksHaveBothArches(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType);
bool MasksAreWholeMouth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType);
// Any tooth on the patient's left (quadrants 2 and 3 of the human chart).
bool MasksHaveLeftSideTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask);
// A dentition's mask equals the chart's full mask exactly.
bool IsWholeMouth(const TeethSet* set);

// Teeth selected in both sets, over a's indexes that are in range for b too.
std::uint32_t CountCommonTeeth(const TeethSet* a, const TeethSet* b, std::uint32_t* permanentCommon,
                               std::uint32_t* deciduousCommon);
// Similarity of b to a in 0..1. Deliberately asymmetric: only b's deciduous
// teeth form the deciduous denominator.
double ScoreTeethSetMatch(const TeethSet* a, const TeethSet* b, std::uint32_t* permanentMatches,
                          std::uint32_t* deciduousMatches);
double ScoreTeethMaskMatch(std::uint64_t aPermanent, std::uint64_t aDeciduous, std::uint64_t bPermanent,
                           std::uint64_t bDeciduous, std::uint32_t* permanentMatches,
                           std::uint32_t* deciduousMatches);

// Left-right mirror: tooth 1 <-> 16, 17 <-> 32, A <-> J, K <-> T.
std::uint32_t MirrorToothIndex(std::uint32_t index, bool permanent, std::uint32_t chartType);
// The target keeps its chart type and numbering; source and target may be
// the same set.
void MirrorTeethSet(const TeethSet* source, TeethSet* target);
void MirrorTeethMasks(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint64_t* mirroredPermanent,
                      std::uint64_t* mirroredDeciduous, std::uint32_t chartType);

// Labels, indexed by tooth index: one table per veterinary chart for both
// dentitions; human tables by dentition and numbering system.
const char* const* GetToothLabelTable(std::uint32_t chartType, std::uint32_t permanentNumbering,
                                      std::uint32_t deciduousNumbering, bool permanent);
const char* const* GetTeethSetLabelTable(const TeethSet* set, bool permanent);
// Empty for an index not below the tooth count, and for positions without a tooth.
CString GetToothLabel(std::uint32_t chartType, std::uint32_t permanentNumbering, std::uint32_t deciduousNumbering,
                      bool permanent, std::uint32_t index);

// Texts of a selection.
void ListTeethLabels(CString* out, const TeethSet* set, const char* labelPrefix, const char* separator);
void DescribeTeethSet(CString* out, const TeethSet* set, const char* labelPrefix, const char* emptyText);
void DescribeTeethMasks(CString* out, std::uint64_t permanentMask, std::uint64_t deciduousMask,
                        std::uint32_t chartType, const char* labelPrefix, std::uint32_t permanentNumbering,
                        std::uint32_t deciduousNumbering);
