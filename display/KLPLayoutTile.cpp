/*
 * Copies, moves, resizes and describes a single tile, whose rectangle is kept in layout units. The
 * two copy methods share one path: the full copy takes the content first and then adds the id and
 * the rectangle. CentreAt goes through Offset, so moves keep the tile's size. The tool-tip text is
 * built line by line from whatever the tile has, and stays empty for a null tile.
 */
#include "display/KLPLayoutTile.h"

#include <algorithm>

#include "dental/TeethSet.h"
#include "support/ResizeRect.h"
#include "support/StringUtilities.h"
#include "support/Translator.h"

void CKLPLayoutTile::CopyFrom(const CKLPLayoutTile& source) {
  CopyContentFrom(source);
  m_id = source.m_id;
  m_rect = source.m_rect;
}

void CKLPLayoutTile::CopyContentFrom(const CKLPLayoutTile& source) {
  // Copying a tile onto itself has no content to move but still clears both flags, so callers get
  // the same result as from another source.
  if (&source == this) {
    m_selected = m_temporary = 0;
    return;
  }
  m_kind = source.m_kind;
  m_modality = source.m_modality;
  m_value1 = source.m_value1;
  m_value2 = source.m_value2;
  m_permanentMask = source.m_permanentMask;
  m_deciduousMask = source.m_deciduousMask;
  m_attributeA = source.m_attributeA;
  m_attributeB = source.m_attributeB;
  m_text1 = source.m_text1;
  m_text2 = source.m_text2;
  std::copy(std::begin(source.m_shotValues), std::end(source.m_shotValues), m_shotValues);
  m_selected = 0;
  m_temporary = 0;
}

bool CKLPLayoutTile::IsInsideRect(const RECT& rect) const {
  RECT overlap = {std::max(rect.left, m_rect.left), std::max(rect.top, m_rect.top),
                  std::min(rect.right, m_rect.right), std::min(rect.bottom, m_rect.bottom)};
  // A tile of zero width or height stops here and counts as outside. A tile {0,0,10,10} tested
  // against {5,0,20,20} overlaps from 5, not 0, and so fails the comparison below.
  if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) return false;
  return overlap.left == m_rect.left && overlap.top == m_rect.top && overlap.right == m_rect.right &&
         overlap.bottom == m_rect.bottom;
}

void CKLPLayoutTile::Offset(int dx, int dy) {
  m_rect.left += dx;
  m_rect.right += dx;
  m_rect.top += dy;
  m_rect.bottom += dy;
}

void CKLPLayoutTile::CentreAt(int x, int y) {
  // The centre uses integer division: a tile from 0 to 5 has its centre at 2, so centring it at 10
  // shifts it by 8, to 8 through 13.
  Offset(x - (m_rect.left + m_rect.right) / 2, y - (m_rect.top + m_rect.bottom) / 2);
}

void CKLPLayoutTile::ResizeByHandle(int handle, int dx, int dy) {
  RECT resized;
  ResizeRectByHandle(&resized, m_rect, handle, dx, dy, 1, 1);
  m_rect = resized;
}

CString GetLayoutTileToolTipText(const CKLPLayoutTile* tile, const TeethSet& displaySet,
                                 LayoutTileDescriber describer) {
  CString text;
  if (!tile) return text;
  if (!tile->m_modality.IsEmpty())
    AppendFormattedWithSeparator(text, "\n", "%s",
                                 FormatTranslated("Modality: %s", tile->m_modality.GetString()).GetString());
  if (tile->m_permanentMask != 0 || tile->m_deciduousMask != 0) {
    CString teeth;
    DescribeTeethMasks(&teeth, tile->m_permanentMask, tile->m_deciduousMask, displaySet.chartType, nullptr,
                       displaySet.permanentNumbering, displaySet.deciduousNumbering);
    AppendFormattedWithSeparator(text, "\n", "%s", FormatTranslated("Teeth: %s", teeth.GetString()).GetString());
  }
  if (describer) {
    CString shot;
    describer(&shot, tile);
    if (!shot.IsEmpty()) AppendFormattedWithSeparator(text, "\n", "%s", shot.GetString());
  }
  return text;
}

RECT CombineBounds(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
