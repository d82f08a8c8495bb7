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
