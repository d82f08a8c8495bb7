/*
 * Works on sets of teeth held as two 64-bit masks, one permanent and one deciduous, in which bit i
 * stands for tooth index i. The chart type decides how many bits count, 20 for human deciduous
 * teeth and 32 otherwise, and quadrants are equal runs of those bits. The functions that change a
 * single tooth check its index against that count before they touch a mask. Several functions that
 * take bare masks wrap them in a temporary set and call the set version. Null sets are accepted
 * and have no teeth.
 */
#include "dental/TeethSet.h"

#include <bit>

namespace {

bool IsHumanDeciduous(std::uint32_t chartType, bool permanent) {
  bool veterinary = chartType >= TeethChartVeterinary && chartType <= TeethChartEquine;
  // A chart type that is neither human nor veterinary is treated as human, so an unknown type
  // gives 20 deciduous teeth.
  return !permanent && !veterinary;
}

std::uint64_t& MaskOf(TeethSet* set, bool permanent) {
  // Returns a reference so callers can change the mask in place; neither overload checks for null,
  // so the callers do.
  return permanent ? set->permanentMask : set->deciduousMask;
}

std::uint64_t MaskOf(const TeethSet* set, bool permanent) {
  return permanent ? set->permanentMask : set->deciduousMask;
}

// Shifting a 64-bit value by 64 or more is undefined, so such an index gives no bit and the
// caller's operation has no effect.
std::uint64_t Bit(std::uint32_t index) { return index < 64 ? std::uint64_t{1} << index : 0; }

bool InRange(const TeethSet* set, bool permanent, std::uint32_t index) {
  return index < GetTeethSetToothCount(set, permanent);
}

// Human-chart arch and side masks, used whatever the chart type.
constexpr std::uint64_t kUpperPermanent = 0x0000FFFFull;
// Permanent teeth 0 to 15 are upper and 16 to 31 lower; deciduous teeth split at 10.
constexpr std::uint64_t kLowerPermanent = 0xFFFF0000ull;
constexpr std::uint64_t kUpperDeciduous = 0x000003FFull;
constexpr std::uint64_t kLowerDeciduous = 0x000FFC00ull;
// The left side is quadrants 2 and 3: permanent bits 8 to 23, deciduous bits 5 to 14.
constexpr std::uint64_t kLeftPermanent = 0x00FFFF00ull;
constexpr std::uint64_t kLeftDeciduous = 0x00007FE0ull;

}  // namespace

std::uint32_t GetToothCount(std::uint32_t chartType, bool permanent) {
  return IsHumanDeciduous(chartType, permanent) ? 20 : 32;
}

std::uint32_t GetTeethPerQuadrant(std::uint32_t chartType, bool permanent) {
  return IsHumanDeciduous(chartType, permanent) ? 5 : 8;
}

std::uint32_t GetTeethPerArch(std::uint32_t chartType, bool permanent) {
  return IsHumanDeciduous(chartType, permanent) ? 10 : 16;
}

std::uint64_t GetFullTeethMask(std::uint32_t chartType, bool permanent) {
  return IsHumanDeciduous(chartType, permanent) ? 0xFFFFFull : 0xFFFFFFFFull;
}

std::uint64_t GetChartQuadrantMask(std::uint32_t chartType, bool permanent, std::uint32_t quadrant) {
  // Quadrants count from 1; any other number gives an empty mask, so quadrant tests fail and
  // SelectQuadrant changes nothing.
  if (quadrant < 1 || quadrant > 4) return 0;
  std::uint32_t perQuadrant = GetTeethPerQuadrant(chartType, permanent);
  // For human deciduous quadrant 3 this is five ones, 0x1F, moved up by 10 to 0x7C00; for
  // permanent quadrant 2 it is 0xFF moved up by 8 to 0xFF00.
  std::uint64_t one = (std::uint64_t{1} << perQuadrant) - 1;
  return one << (perQuadrant * (quadrant - 1));
}

void InitTeethSet(TeethSet* set, std::uint32_t chartType, std::uint32_t permanentNumbering,
                  std::uint64_t permanentMask, std::uint32_t deciduousNumbering, std::uint64_t deciduousMask) {
  if (!set) return;
  *set = TeethSet(chartType, permanentNumbering, permanentMask, deciduousNumbering, deciduousMask);
}

void InitEmptyTeethSet(TeethSet* set) {
  if (set) *set = TeethSet();
}

TeethSet MakeEmptyTeethSet() { return TeethSet(); }

// Chart type and numberings stay, so the set can be refilled for the same chart, as MirrorTeethSet
// does.
void ClearTeethSetMasks(TeethSet* set) {
  if (!set) return;
  set->permanentMask = 0;
  set->deciduousMask = 0;
}

bool TeethSetHasTeeth(const TeethSet* set) {
  return set && (set->permanentMask != 0 || set->deciduousMask != 0);
}

bool IsToothInMask(std::uint64_t mask, std::uint32_t index) { return (mask & Bit(index)) != 0; }

std::uint32_t CountTeethInMask(std::uint64_t mask) { return static_cast<std::uint32_t>(std::popcount(mask)); }

std::uint32_t GetTeethSetToothCount(const TeethSet* set, bool permanent) {
  return set ? GetToothCount(set->chartType, permanent) : 0;
}

std::uint64_t GetTeethSetFullMask(const TeethSet* set, bool permanent) {
  return set ? GetFullTeethMask(set->chartType, permanent) : 0;
}

std::uint64_t GetQuadrantMask(const TeethSet* set, bool permanent, std::uint32_t quadrant) {
  return set ? GetChartQuadrantMask(set->chartType, permanent, quadrant) : 0;
}

std::uint32_t GetTeethSetTeethPerArch(const TeethSet* set, bool permanent) {
  return set ? GetTeethPerArch(set->chartType, permanent) : 0;
}

bool IsToothSelected(const TeethSet* set, bool permanent, std::uint32_t index) {
  // Stricter than IsToothInMask alone: a bit set above the chart's tooth count is reported as not
  // selected.
  return set && InRange(set, permanent, index) && IsToothInMask(MaskOf(set, permanent), index);
}

void SelectTooth(TeethSet* set, bool permanent, std::uint32_t index) {
  if (set && InRange(set, permanent, index)) MaskOf(set, permanent) |= Bit(index);
}

void DeselectTooth(TeethSet* set, bool permanent, std::uint32_t index) {
  if (set && InRange(set, permanent, index)) MaskOf(set, permanent) &= ~Bit(index);
}

void ToggleTooth(TeethSet* set, bool permanent, std::uint32_t index) {
  if (set && InRange(set, permanent, index)) MaskOf(set, permanent) ^= Bit(index);
}

void SetToothSelected(TeethSet* set, bool permanent, std::uint32_t index, bool select) {
  if (select)
    SelectTooth(set, permanent, index);
  else
    DeselectTooth(set, permanent, index);
}

void SelectAllTeeth(TeethSet* set, bool permanent) {
  // Assigns rather than adds, so stray bits above the tooth count go as well.
  if (set) MaskOf(set, permanent) = GetTeethSetFullMask(set, permanent);
}

bool QuadrantHasTeeth(const TeethSet* set, bool permanent, std::uint32_t quadrant) {
  return set && (MaskOf(set, permanent) & GetQuadrantMask(set, permanent, quadrant)) != 0;
}

void SelectQuadrant(TeethSet* set, bool permanent, std::uint32_t quadrant) {
  if (set) MaskOf(set, permanent) |= GetQuadrantMask(set, permanent, quadrant);
}

bool IsToothInQuadrant(const TeethSet* set, bool permanent, std::uint32_t index, std::uint32_t quadrant) {
  return set && InRange(set, permanent, index) && IsToothInMask(GetQuadrantMask(set, permanent, quadrant), index);
}

bool TeethSetHasUpperArchTeeth(const TeethSet* set) {
  return set && ((set->permanentMask & kUpperPermanent) != 0 || (set->deciduousMask & kUpperDeciduous) != 0);
}

bool TeethSetHasLowerArchTeeth(const TeethSet* set) {
  return set && ((set->permanentMask & kLowerPermanent) != 0 || (set->deciduousMask & kLowerDeciduous) != 0);
}

// The arches may come from different dentitions: an upper permanent and a lower deciduous tooth
// together count as both.
bool TeethSetHasBothArches(const TeethSet* set) {
  return TeethSetHasUpperArchTeeth(set) && TeethSetHasLowerArchTeeth(set);
}

bool MasksHaveUpperArchTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType) {
  TeethSet set(chartType, 0, permanentMask, 0, deciduousMask);
  return TeethSetHasUpperArchTeeth(&set);
}

bool MasksHaveLowerArchTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType) {
  TeethSet set(chartType, 0, permanentMask, 0, deciduousMask);
  return TeethSetHasLowerArchTeeth(&set);
}

bool MasksHaveBothArches(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType) {
  TeethSet set(chartType, 0, permanentMask, 0, deciduousMask);
  return TeethSetHasBothArches(&set);
}

bool MasksAreWholeMouth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t chartType) {
  TeethSet set(chartType, 0, permanentMask, 0, deciduousMask);
  return IsWholeMouth(&set);
}

bool MasksHaveLeftSideTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask) {
  return (permanentMask & kLeftPermanent) != 0 || (deciduousMask & kLeftDeciduous) != 0;
}

bool IsWholeMouth(const TeethSet* set) {
  if (!set) return false;
  // One complete dentition is enough, and the match must be exact: a missing tooth or a bit beyond
  // the full mask makes that side fail.
  return set->permanentMask == GetTeethSetFullMask(set, true) ||
         set->deciduousMask == GetTeethSetFullMask(set, false);
}

std::uint32_t CountCommonTeeth(const TeethSet* a, const TeethSet* b, std::uint32_t* permanentCommon,
                               std::uint32_t* deciduousCommon) {
  std::uint32_t counts[2] = {0, 0};  // permanent, deciduous
  if (a && b) {
    for (int d = 0; d < 2; ++d) {
      bool permanent = d == 0;
      std::uint32_t count = GetTeethSetToothCount(a, permanent);
      // The bound comes from a, but IsToothSelected checks b against its own chart, so an index
      // beyond the smaller count is not counted.
      for (std::uint32_t i = 0; i < count; ++i)
        if (IsToothSelected(a, permanent, i) && IsToothSelected(b, permanent, i)) ++counts[d];
    }
  }
  // The outputs are written for null sets too, as 0, unlike in ScoreTeethSetMatch, which returns
  // before touching its own.
  if (permanentCommon) *permanentCommon = counts[0];
  if (deciduousCommon) *deciduousCommon = counts[1];
  return counts[0] + counts[1];
}

double ScoreTeethSetMatch(const TeethSet* a, const TeethSet* b, std::uint32_t* permanentMatches,
                          std::uint32_t* deciduousMatches) {
  if (!a || !b) return 0.0;
  // The union is the base, so teeth in just one set lower the score: permanent teeth 0 to 2
  // against 1 to 3 share 2 of 4, which gives 0.5.
  std::uint32_t permanentTotal = CountTeethInMask(a->permanentMask | b->permanentMask);
  std::uint32_t deciduousTotal = CountTeethInMask(b->deciduousMask);
  std::uint32_t permanentCommon = 0, deciduousCommon = 0;
  CountCommonTeeth(a, b, &permanentCommon, &deciduousCommon);
  if (permanentMatches) *permanentMatches = permanentCommon;
  if (deciduousMatches) *deciduousMatches = deciduousCommon;

  // The fixed values avoid a division by zero; the returns below use a ratio just when its total
  // is above 0.
  double permanentRatio = permanentTotal == 0 ? 1.0 : static_cast<double>(permanentCommon) / permanentTotal;
  double deciduousRatio = deciduousTotal == 0 ? 0.0 : static_cast<double>(deciduousCommon) / deciduousTotal;
  // Both dentitions weigh the same whatever their tooth counts: ratios of 0.5 and 1.0 give 0.75.
  if (permanentTotal > 0 && deciduousTotal > 0) return (permanentRatio + deciduousRatio) / 2;
  if (permanentTotal > 0) return permanentRatio;
  if (deciduousTotal > 0) return deciduousRatio;
  return 1.0;
}

double ScoreTeethMaskMatch(std::uint64_t aPermanent, std::uint64_t aDeciduous, std::uint64_t bPermanent,
                           std::uint64_t bDeciduous, std::uint32_t* permanentMatches,
                           std::uint32_t* deciduousMatches) {
  TeethSet a(TeethChartHuman, 0, aPermanent, 0, aDeciduous);
  TeethSet b(TeethChartHuman, 0, bPermanent, 0, bDeciduous);
  return ScoreTeethSetMatch(&a, &b, permanentMatches, deciduousMatches);
}

std::uint32_t MirrorToothIndex(std::uint32_t index, bool permanent, std::uint32_t chartType) {
  std::uint32_t count = GetToothCount(chartType, permanent);
  std::uint32_t perArch = GetTeethPerArch(chartType, permanent);
  std::uint64_t upper = GetChartQuadrantMask(chartType, permanent, 1) | GetChartQuadrantMask(chartType, permanent, 2);
  if (IsToothInMask(upper, index)) return perArch - 1 - index;
  // Lower teeth swap within their own arch, as upper ones do above: with 32 teeth, 16 becomes 32 -
  // 16 + 15 = 31 and 31 becomes 16. The index has to be below the tooth count, which the loop in
  // MirrorTeethSet ensures.
  return count - index + perArch - 1;
}

void MirrorTeethSet(const TeethSet* source, TeethSet* target) {
  if (!source || !target) return;
  const TeethSet from = *source;  // the target may be the source
  // The target keeps its own chart type, and SetToothSelected drops a mirrored tooth beyond that
  // chart's count.
  ClearTeethSetMasks(target);
  for (int d = 0; d < 2; ++d) {
    bool permanent = d == 0;
    std::uint32_t count = GetToothCount(from.chartType, permanent);
    // Human permanent bits 0 and 16 (0x00010001) become 15 and 31 (0x80008000).
    for (std::uint32_t i = 0; i < count; ++i)
      if (IsToothInMask(MaskOf(&from, permanent), i))
        SetToothSelected(target, permanent, MirrorToothIndex(i, permanent, from.chartType), true);
  }
}

void MirrorTeethMasks(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint64_t* mirroredPermanent,
                      std::uint64_t* mirroredDeciduous, std::uint32_t chartType) {
  TeethSet source(chartType, 0, permanentMask, 0, deciduousMask);
  // Both sets share the chart type, so no mirrored tooth falls out of range.
  TeethSet target(chartType, 0, 0, 0, 0);
  MirrorTeethSet(&source, &target);
  if (mirroredPermanent) *mirroredPermanent = target.permanentMask;
  if (mirroredDeciduous) *mirroredDeciduous = target.deciduousMask;
}
