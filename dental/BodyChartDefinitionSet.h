// Body-part outlines of a human and a general veterinary patient, read from
// the body-chart definition file beside the module.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dental/KSPVectorObject.h"
#include "framework/CString.h"

enum BodyPartSide : std::uint32_t {
  BodyPartSideNone = 0,
  BodyPartSideRight = 1,
  BodyPartSideLeft = 2,
};

struct CKSPBodyPartGlyph {
  std::uint32_t m_code = 0;  // see GetBodyPartCode
  std::uint32_t m_side = BodyPartSideNone;
  CKSPVectorObject m_outline;
  // For a chart to fill; nothing sets them yet.
  std::uint32_t m_displayState = 0;
  RECT m_cell = {0, 0, 0, 0};
};

class BodyChartDefinition {
public:
  BodyChartDefinition() = default;
  BodyChartDefinition(const BodyChartDefinition& other) { *this = other; }
  BodyChartDefinition& operator=(const BodyChartDefinition& other);

  void Clear();

  std::uint32_t m_species = 0;  // 0 HUMAN, 1 VETGENERAL
  std::uint32_t m_version = 0;
  std::uint32_t m_real = 0;
  std::uint32_t m_flipX = 0;
  std::uint32_t m_flipY = 0;
  std::vector<std::unique_ptr<CKSPBodyPartGlyph>> m_bodyParts;  // file order
};

class BodyChartDefinitionSet {
public:
  static constexpr int kSlotCount = 2;

  // Both definitions must read; the last-error text says what failed.
  bool LoadFromFile(const char* path);
  void Clear();

  BodyChartDefinition m_definitions[kSlotCount];  // 0 human, 1 general veterinary
};

// 1 "SKULL" to 25 "ARM", any case; 0 for any other name.
std::uint32_t GetBodyPartCode(const char* name);

// The program-wide set, loaded at start-up.
extern BodyChartDefinitionSet TheBodyChartDefinitionSet;
