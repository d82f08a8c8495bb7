// Turns the shots of a progression into a layout: upper-arch shots in one
// row, shots of both arches below them, lower-arch shots below those, and
// whole-mouth or toothless shots at the bottom, each placed by its teeth.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/CString.h"

class CKLPLayout;

// One shot waiting to be placed, in grid units.
struct CKLPLayoutBuilderCell {
  RECT m_rect = {0, 0, 1, 1};
  std::uint64_t m_shotIndex = 0;
  std::uint32_t m_kind = 0;
  std::uint64_t m_permanentMask = 0;
  std::uint64_t m_deciduousMask = 0;
  CString m_modality;
  std::uint32_t m_attributeB = 0;
  std::uint32_t m_attributeA = 0;
  CString m_text1;
  CString m_text2;
  std::uint32_t m_shotValues[4] = {};
  std::uint32_t m_upright = 0;  // portrait: higher than wide
  std::uint32_t m_repeatCount = 1;
};

enum LayoutRowKind : std::uint32_t {
  LayoutRowUpperArch = 0,
  LayoutRowBothArches = 1,
  LayoutRowLowerArch = 2,
  LayoutRowOther = 3,  // whole mouth, or no teeth
};

struct CKLPLayoutBuilderRow {
  std::vector<std::unique_ptr<CKLPLayoutBuilderCell>> m_cells;
  std::uint32_t m_kind = 0;
};

// Placeholders carry this shot index and never become tiles.
constexpr std::uint64_t kLayoutPlaceholderShotIndex = 0x7FFFFFFFFull;

class CKLPLayoutBuilder {
public:
  CKLPLayoutBuilder();
  CKLPLayoutBuilder(const CKLPLayoutBuilder&) = delete;
  CKLPLayoutBuilder& operator=(const CKLPLayoutBuilder&) = delete;

  void AddShot(std::uint64_t shotIndex, bool upright, std::uint32_t kind, const char* modality,
               std::uint32_t attributeA, std::uint32_t attributeB, std::uint64_t permanentMask,
               std::uint64_t deciduousMask, const char* text1, const char* text2, std::uint32_t shotValue0,
               std::uint32_t shotValue1, std::uint32_t shotValue2, std::uint32_t shotValue3);
  // Clears the target and fills it; true when it holds a tile.
  bool BuildLayout(CKLPLayout* target, bool addPlaceholders, bool repeatedGrid, int columnsPerGridRow);

  const CKLPLayoutBuilderRow& GetRow(int kind) const { return m_rows[kind]; }
  CKLPLayoutBuilderRow& GetRow(int kind) { return m_rows[kind]; }

private:
  void AddPlaceholders();
  void SortRows();
  void SizeCells();
  void RemoveEmptyColumns();
  void RemoveSharedGaps();
  void PushApartOverlaps();
  void CentreRows();
  bool BuildRepeatedGrid(CKLPLayout* target, int columnsPerGridRow);
  void AddTilesInShotOrder(CKLPLayout* target, const int rowOffsets[4]);

  CKLPLayoutBuilderRow m_rows[4];
  std::uint64_t m_highestShotIndex = 0;
};

// The layout column (0 to 15) of a shot's teeth, for a row of that kind:
// lower-arch rows look at lower-arch teeth only.
int TeethToLayoutColumn(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t rowKind);
