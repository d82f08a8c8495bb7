// Tooth outlines of the six dentitions, read from the teeth-definition file
// beside the module; the tooth charts draw each tooth with its outline.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "dental/KSPVectorObject.h"

enum ToothReflection : std::uint32_t {
  ToothReflectionNone = 0,
  ToothReflectionLeftRight = 1,
  ToothReflectionTopBottom = 2,
  ToothReflectionBoth = 3,
};

struct TeethDefinitionTooth {
  std::uint32_t m_index = 0;          // tooth index from the label
  std::uint32_t m_reflectSource = 0;  // file position of the record reflected
  std::uint32_t m_reflection = ToothReflectionNone;
  CKSPVectorObject m_outline;
  std::uint32_t m_noOutline = 0;  // the file gives the tooth no objects
  // Written by the charts.
  std::uint32_t m_displayState = 0;  // bit 0 marked, bit 1 hover
  RECT m_outlineCell = {0, 0, 0, 0};
  RECT m_labelCell = {0, 0, 0, 0};
};

class TeethDefinition {
public:
  void Clear();
  // Keeps the records there are and numbers added ones by their position.
  void EnsureToothCount(std::uint32_t count);
  std::uint32_t GetToothCount() const { return static_cast<std::uint32_t>(m_teeth.size()); }

  std::uint32_t m_species = 0;    // chart type
  std::uint32_t m_deciduous = 0;  // 0 ADULT, 1 DECIDUOUS
  std::uint32_t m_version = 0;
  std::uint32_t m_real = 0;       // 1 REAL coordinates, 0 INTEGER
  std::uint32_t m_flipX = 0;
  std::uint32_t m_flipY = 0;
  std::vector<TeethDefinitionTooth> m_teeth;
};

// Slots: 0 human adult, 1 human deciduous, 2 general veterinary, 3 feline,
// 4 canine, 5 equine (chart type t of 1 to 4 uses slot t + 1).
class TeethDefinitionSet {
public:
  static constexpr int kSlotCount = 6;

  // The two human definitions must read; a failed veterinary one leaves
  // only its own slot empty. The last-error text says what failed.
  bool LoadFromFile(const char* path);
  void Clear();
  void EnsureToothRecords(std::uint32_t chartType);
  // The adult or deciduous slot of a chart type; null for unknown types.
  TeethDefinition* GetDefinition(std::uint32_t chartType, bool permanent);

  TeethDefinition m_definitions[kSlotCount];
};

// The program-wide set, loaded at start-up.
extern TeethDefinitionSet TheTeethDefinitionSet;
