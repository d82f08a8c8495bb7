#include "display/KLPLayout.h"

#include <algorithm>
#include <memory>

#include "dental/TeethSet.h"
#include "support/KSPCellLayout.h"

namespace {

bool ModalityGiven(const char* modality) { return modality && *modality; }

bool TileMatches(const CKLPLayoutTile& tile, const char* modality, std::uint32_t attributeB,
                 std::uint32_t attributeA, std::uint64_t permanentMask, std::uint64_t deciduousMask) {
  if (ModalityGiven(modality) && tile.m_modality.CompareNoCase(modality) != 0) return false;
  if (attributeB != 0 && tile.m_attributeB != attributeB) return false;
  if (attributeA != 0 && tile.m_attributeA != attributeA) return false;
  if (permanentMask != 0 && tile.m_permanentMask != permanentMask) return false;
  if (deciduousMask != 0 && tile.m_deciduousMask != deciduousMask) return false;
  return true;
}

}  // namespace

CKLPLayout::~CKLPLayout() { Clear(); }

void CKLPLayout::Clear() {
  for (int i = 0; i < m_tiles.GetSize(); ++i) delete m_tiles[i];
  m_tiles.RemoveAll();
  m_text1.Empty();
  m_text2.Empty();
  m_text3.Empty();
  m_text4.Empty();
  m_text5.Empty();
  m_value1 = 0;
  m_backgroundColor = 0;
  std::fill(std::begin(m_values), std::end(m_values), 0u);
  m_flag = 0;
  m_nextId = 1;
}

CKLPLayoutTile* CKLPLayout::GetTile(int index) const { return IsValidIndex(index) ? m_tiles[index] : nullptr; }

CKLPLayoutTile* CKLPLayout::AddTile(int x, int y, int width, int height) {
  auto tile = std::make_unique<CKLPLayoutTile>(m_nextId++);
  tile->m_rect = {x, y, x + width, y + height};
  m_tiles.Add(tile.get());
  return tile.release();
}

CKLPLayoutTile* CKLPLayout::AddTileRect(int left, int top, int right, int bottom) {
  return AddTile(left, top, right - left, bottom - top);
}

CKLPLayoutTile* CKLPLayout::AddTileCopy(const CKLPLayoutTile* source, int x, int y, int width, int height) {
  CKLPLayoutTile* tile = AddTile(x, y, width, height);
  if (source) tile->CopyContentFrom(*source);
  return tile;
}

CKLPLayoutTile* CKLPLayout::AddTileCopyAtRight(const CKLPLayoutTile* source) {
  if (!source) return nullptr;
  return AddTileCopyAtRight(source, source->m_rect.right - source->m_rect.left,
                            source->m_rect.bottom - source->m_rect.top);
}

CKLPLayoutTile* CKLPLayout::AddTileCopyAtRight(const CKLPLayoutTile* source, int width, int height) {
  RECT bounds = GetBounds();
  return AddTileCopy(source, bounds.right + 1, bounds.top, width, height);
}

bool CKLPLayout::RemoveTileAt(int index) {
  if (!IsValidIndex(index)) return false;
  std::unique_ptr<CKLPLayoutTile> tile(m_tiles[index]);
  m_tiles.RemoveAt(index);
  return true;
}

bool CKLPLayout::RemoveTile(CKLPLayoutTile* tile) { return RemoveTileAt(IndexOfTile(tile)); }

bool CKLPLayout::MoveTile(int index, int newIndex) {
  if (!IsValidIndex(index) || newIndex < 0) return false;
  CKLPLayoutTile* tile = m_tiles[index];
  m_tiles.RemoveAt(index);
  if (newIndex >= m_tiles.GetSize())
    m_tiles.Add(tile);
  else
    m_tiles.InsertAt(newIndex, tile);
  return true;
}

bool CKLPLayout::MoveTile(CKLPLayoutTile* tile, int newIndex) { return MoveTile(IndexOfTile(tile), newIndex); }

int CKLPLayout::IndexOfTile(const CKLPLayoutTile* tile) const {
  if (!tile) return -1;
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (m_tiles[i] == tile) return i;
  return -1;
}

RECT CKLPLayout::GetBounds() const {
  RECT bounds = {0, 0, 0, 0};
  for (int i = 0; i < m_tiles.GetSize(); ++i) {
    const RECT& r = m_tiles[i]->m_rect;
    bounds = i == 0 ? r : CombineBounds(bounds, r);
  }
  return bounds;
}

void CKLPLayout::Normalize() {
  RECT bounds = GetBounds();
  if (bounds.left == 0 && bounds.top == 0) return;
  for (int i = 0; i < m_tiles.GetSize(); ++i) m_tiles[i]->Offset(-bounds.left, -bounds.top);
}

void CKLPLayout::SetModalityOfAllTiles(const char* modality) {
  for (int i = 0; i < m_tiles.GetSize(); ++i) m_tiles[i]->m_modality = modality;
}

int CKLPLayout::ClearSelection() {
  for (int i = 0; i < m_tiles.GetSize(); ++i) m_tiles[i]->m_selected = 0;
  m_focusIndex = -1;
  return m_tiles.GetSize();
}

void CKLPLayout::SelectAll() {
  for (int i = 0; i < m_tiles.GetSize(); ++i) m_tiles[i]->m_selected = 1;
  if (m_focusIndex < 0) m_focusIndex = m_tiles.IsEmpty() ? -1 : 0;
}

bool CKLPLayout::SelectTile(int index, bool clearOthers) {
  if (clearOthers) ClearSelection();
  if (!IsValidIndex(index)) return false;
  m_tiles[index]->m_selected = 1;
  if (m_focusIndex < 0) m_focusIndex = index;
  return true;
}

bool CKLPLayout::SelectTile(CKLPLayoutTile* tile, bool clearOthers) {
  return SelectTile(IndexOfTile(tile), clearOthers);
}

void CKLPLayout::SelectTilesInRect(const RECT& rect, bool clearOthers) {
  if (clearOthers) ClearSelection();
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (m_tiles[i]->IsInsideRect(rect)) SelectTile(i, false);
}

bool CKLPLayout::ToggleTile(int index) {
  if (!IsValidIndex(index)) return false;
  m_tiles[index]->m_selected = m_tiles[index]->m_selected ? 0 : 1;
  if (m_focusIndex == index || m_focusIndex < 0) GetFocusIndex();
  return true;
}

bool CKLPLayout::ToggleTile(CKLPLayoutTile* tile) { return ToggleTile(IndexOfTile(tile)); }

void CKLPLayout::ToggleTilesInRect(const RECT& rect) {
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (m_tiles[i]->IsInsideRect(rect)) ToggleTile(i);
}

int CKLPLayout::CountSelected() const {
  int count = 0;
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (m_tiles[i]->IsSelected()) ++count;
  return count;
}

CKLPLayoutTile* CKLPLayout::GetFirstSelectedTile() const { return GetTile(GetFirstSelectedIndex()); }

int CKLPLayout::GetFirstSelectedIndex() const {
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (m_tiles[i]->IsSelected()) return i;
  return -1;
}

int CKLPLayout::GetFocusIndex() {
  if (IsValidIndex(m_focusIndex) && m_tiles[m_focusIndex]->IsSelected()) return m_focusIndex;
  m_focusIndex = GetFirstSelectedIndex();
  return m_focusIndex;
}

void CKLPLayout::RemoveSelectedTiles() {
  for (int i = m_tiles.GetSize() - 1; i >= 0; --i)
    if (m_tiles[i]->IsSelected()) RemoveTileAt(i);
  Normalize();
}

bool CKLPLayout::SelectFirstTile() {
  if (m_tiles.IsEmpty()) return false;
  return SelectTile(0, true);
}

bool CKLPLayout::SelectLastTile() {
  if (m_tiles.IsEmpty()) return false;
  return SelectTile(m_tiles.GetSize() - 1, true);
}

CKLPLayoutTile* CKLPLayout::FindTileAbove(const CKLPLayoutTile* tile) const {
  return FindNeighbour(tile, Direction::Above);
}

CKLPLayoutTile* CKLPLayout::FindTileBelow(const CKLPLayoutTile* tile) const {
  return FindNeighbour(tile, Direction::Below);
}

CKLPLayoutTile* CKLPLayout::FindTileLeft(const CKLPLayoutTile* tile) const {
  return FindNeighbour(tile, Direction::Left);
}

CKLPLayoutTile* CKLPLayout::FindTileRight(const CKLPLayoutTile* tile) const {
  return FindNeighbour(tile, Direction::Right);
}

bool CKLPLayout::SelectTileAbove(const CKLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Above); }
bool CKLPLayout::SelectTileBelow(const CKLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Below); }
bool CKLPLayout::SelectTileLeft(const CKLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Left); }
bool CKLPLayout::SelectTileRight(const CKLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Right); }

bool CKLPLayout::SelectNeighbour(const CKLPLayoutTile* tile, Direction direction) {
  if (m_tiles.IsEmpty()) return false;
  if (!tile) return SelectLastTile();
  CKLPLayoutTile* neighbour = FindNeighbour(tile, direction);
  return neighbour && SelectTile(neighbour, true);
}

CKLPLayoutTile* CKLPLayout::FindNeighbour(const CKLPLayoutTile* tile, Direction direction) const {
  if (m_tiles.IsEmpty()) return nullptr;
  if (!tile) {
    bool last = direction == Direction::Above || direction == Direction::Left;
    return m_tiles[last ? m_tiles.GetSize() - 1 : 0];
  }
  if (IndexOfTile(tile) < 0) return nullptr;
  CKSPCellLayout cells;
  AddTileRectsToCellLayout(&cells);
  int index = -1;
  bool found = false;
  switch (direction) {
    case Direction::Above: found = cells.FindCellAbove(tile->m_rect, nullptr, &index); break;
    case Direction::Below: found = cells.FindCellBelow(tile->m_rect, nullptr, &index); break;
    case Direction::Left: found = cells.FindCellLeft(tile->m_rect, nullptr, &index); break;
    case Direction::Right: found = cells.FindCellRight(tile->m_rect, nullptr, &index); break;
  }
  return found ? m_tiles[index] : nullptr;
}

void CKLPLayout::AddTileRectsToCellLayout(CKSPCellLayout* cells) const {
  if (!cells) return;
  for (int i = 0; i < m_tiles.GetSize(); ++i) cells->AddCell(m_tiles[i]->m_rect);
}

CKLPLayoutTile* CKLPLayout::FindMatchingTile(const char* modality, std::uint32_t attributeB, std::uint32_t attributeA,
                                             std::uint64_t permanentMask, std::uint64_t deciduousMask) const {
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (TileMatches(*m_tiles[i], modality, attributeB, attributeA, permanentMask, deciduousMask)) return m_tiles[i];
  return nullptr;
}

int CKLPLayout::FindMatchingTiles(CArray<CKLPLayoutTile*>* matches, const char* modality, std::uint32_t attributeB,
                                  std::uint32_t attributeA, std::uint64_t permanentMask,
                                  std::uint64_t deciduousMask) const {
  if (!matches) return 0;
  matches->RemoveAll();
  for (int i = 0; i < m_tiles.GetSize(); ++i)
    if (TileMatches(*m_tiles[i], modality, attributeB, attributeA, permanentMask, deciduousMask))
      matches->Add(m_tiles[i]);
  return matches->GetSize();
}

CKLPLayoutTile* CKLPLayout::FindBestMatchingTile(const char* modality, std::uint32_t attributeB,
                                                 std::uint32_t attributeA, std::uint64_t permanentMask,
                                                 std::uint64_t deciduousMask, double threshold) const {
  if (m_tiles.IsEmpty()) return nullptr;
  if (CKLPLayoutTile* tile = FindMatchingTile(modality, attributeB, attributeA, permanentMask, deciduousMask))
    return tile;
  if (CKLPLayoutTile* tile = FindMatchingTile(modality, 0, attributeA, permanentMask, deciduousMask)) return tile;
  if (CKLPLayoutTile* tile = FindMatchingTile(modality, attributeB, 0, permanentMask, deciduousMask)) return tile;
  if (CKLPLayoutTile* tile = FindMatchingTile(modality, 0, 0, permanentMask, deciduousMask)) return tile;

  CKLPLayoutTile* best = nullptr;
  int bestScore = 0;
  for (int i = 0; i < m_tiles.GetSize(); ++i) {
    const CKLPLayoutTile& tile = *m_tiles[i];
    int score = 0;
    if (ModalityGiven(modality) && tile.m_modality.CompareNoCase(modality) == 0) ++score;
    if (attributeA != 0 && tile.m_attributeA == attributeA) ++score;
    if (attributeB != 0 && tile.m_attributeB == attributeB) ++score;
    if (ScoreTeethMaskMatch(permanentMask, deciduousMask, tile.m_permanentMask, tile.m_deciduousMask, nullptr,
                            nullptr) >= threshold)
      ++score;
    if (score > bestScore) {
      bestScore = score;
      best = m_tiles[i];
    }
  }
  return best;
}
