// One shot position of a layout, in layout units.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"

struct TeethSet;

class CKLPLayoutTile {
public:
  explicit CKLPLayoutTile(std::uint64_t id = 0) : m_id(id) {}

  std::uint64_t GetID() const { return m_id; }
  void SetID(std::uint64_t id) { m_id = id; }
  // Every field, id and rectangle included; selected and temporary cleared.
  void CopyFrom(const CKLPLayoutTile& source);
  // Every field but the id and the rectangle; selected and temporary cleared.
  void CopyContentFrom(const CKLPLayoutTile& source);

  bool IsSelected() const { return m_selected != 0; }
  // The tile lies wholly inside the rectangle.
  bool IsInsideRect(const RECT& rect) const;
  void Offset(int dx, int dy);
  void CentreAt(int x, int y);
  void ResizeByHandle(int handle, int dx, int dy);
  std::uint32_t GetSensorOrientation() const { return m_shotValues[0]; }

  std::uint32_t m_kind = 0;  // 2: the shot asks for its teeth before the capture
  CString m_modality;
  std::uint32_t m_value1 = 0;
  std::uint32_t m_value2 = 0;
  std::uint64_t m_permanentMask = 0;
  std::uint64_t m_deciduousMask = 0;
  std::uint32_t m_attributeA = 0;
  std::uint32_t m_attributeB = 0;
  CString m_text1;
  CString m_text2;
  std::uint32_t m_shotValues[4] = {};  // sensor orientation first
  std::uint64_t m_id = 0;
  RECT m_rect = {0, 0, 10, 10};
  std::uint8_t m_selected = 0;
  std::uint8_t m_temporary = 0;  // made by the view for a dropped image
  std::uint32_t m_trailing1 = 0;
  std::uint32_t m_trailing2 = 0;
};

// The smallest rectangle that holds both; an empty one still counts.
RECT CombineBounds(const RECT& a, const RECT& b);

// Describes a shot for its tool tip; the capture flow installs one.
using LayoutTileDescriber = CString* (*)(CString* result, const CKLPLayoutTile* tile);

// Lines of modality, teeth (in the display set's chart and numbering) and
// the describer's text.
CString GetLayoutTileToolTipText(const CKLPLayoutTile* tile, const TeethSet& displaySet,
                                 LayoutTileDescriber describer);
