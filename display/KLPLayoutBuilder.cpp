/*
 * Sorts shots into four rows by their teeth and turns the rows into tiles on a target layout.
 * AddShot gives each cell only a rough left edge; BuildLayout then edits those same cells step by
 * step, so their rectangles are the state all steps share. Order matters: mirrors are appended
 * before sorting, sizes are set before gaps are measured, and centring needs the final widths.
 * Positions are small grid units with right and bottom edges excluded. The first three rows are
 * closed up against each other, while the bottom row is spaced by itself.
 */
#include "display/KLPLayoutBuilder.h"

#include <algorithm>

#include "dental/TeethSet.h"
#include "display/KLPLayout.h"

namespace {

using Row = CKLPLayoutBuilderRow;
using Cell = CKLPLayoutBuilderCell;

bool HasTeeth(const Cell& cell) { return cell.m_permanentMask != 0 || cell.m_deciduousMask != 0; }

// Columns lie 10 units apart and a cell is at most 3 wide, so shots with teeth in different
// columns start out apart. Permanent teeth decide alone when there are any. Without teeth the
// third cell of a row starts at 4.
int LeftEdgeForTeeth(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t rowKind, int cellsBefore) {
  if (permanentMask != 0) return 10 * TeethToLayoutColumn(permanentMask, 0, rowKind);
  if (deciduousMask != 0) return 10 * TeethToLayoutColumn(0, deciduousMask, rowKind);
  return 2 * cellsBefore;
}

void MoveCell(Cell& cell, int dx, int dy) {
  cell.m_rect.left += dx;
  cell.m_rect.right += dx;
  cell.m_rect.top += dy;
  cell.m_rect.bottom += dy;
}

bool Covers(const Row& row, int x) {
  return std::any_of(row.m_cells.begin(), row.m_cells.end(),
                     [x](const auto& c) { return c->m_rect.left <= x && x < c->m_rect.right; });
}

// Moves every cell at or right of column x by dx.
void ShiftFrom(Row& row, int x, int dx) {
  for (auto& cell : row.m_cells)
    if (cell->m_rect.left >= x) MoveCell(*cell, dx, 0);
}

// An empty row gives an all-zero rectangle, which BuildLayout counts as a row of no height.
RECT RowBounds(const Row& row) {
  RECT bounds = {0, 0, 0, 0};
  for (size_t i = 0; i < row.m_cells.size(); ++i) {
    const RECT& r = row.m_cells[i]->m_rect;
    bounds = i == 0 ? r : CombineBounds(bounds, r);
  }
  return bounds;
}

struct Run {
  int first = 0;
  int last = 0;
};

// The empty columns of the row around column x, within 0..limit.
Run EmptyRunAround(const Row& row, int x, int limit) {
  Run run{x, x};
  while (run.first > 0 && !Covers(row, run.first - 1)) --run.first;
  while (run.last < limit && !Covers(row, run.last + 1)) ++run.last;
  return run;
}

// The empty run around the first empty column in [from, to]; a row without
// cells gives [0, 0].
bool FindEmptyRun(const Row& row, int from, int to, int limit, Run* run) {
  if (row.m_cells.empty()) {
    *run = Run{0, 0};
    return true;
  }
  for (int x = from; x <= to; ++x)
    if (!Covers(row, x)) {
      *run = EmptyRunAround(row, x, limit);
      return true;
    }
  return false;
}

void SizeCell(Cell& cell) {
  cell.m_rect.right = cell.m_rect.left + (cell.m_upright ? 2 : 3);
  cell.m_rect.bottom = cell.m_rect.top + (cell.m_upright ? 3 : 2);
}

void CopyCellToTile(const Cell& cell, CKLPLayoutTile* tile) {
  tile->m_kind = cell.m_kind;
  tile->m_permanentMask = cell.m_permanentMask;
  tile->m_deciduousMask = cell.m_deciduousMask;
  tile->m_text1 = cell.m_text1;
  tile->m_text2 = cell.m_text2;
  std::copy(std::begin(cell.m_shotValues), std::end(cell.m_shotValues), tile->m_shotValues);
  tile->m_modality = "IO";
}

}  // namespace

// Permanent teeth i and 31 - i share column i, as do deciduous teeth i and 19 - i. The scan stops
// at the lowest column with a hit: permanent teeth 7 and 8 give 7, tooth 20 gives 11. No hit also
// gives 0, so LeftEdgeForTeeth looks for empty masks first.
int TeethToLayoutColumn(std::uint64_t permanentMask, std::uint64_t deciduousMask, std::uint32_t rowKind) {
  bool lowerOnly = rowKind == LayoutRowLowerArch;
  for (std::uint32_t i = 0; i < 16; ++i) {
    bool holds = IsToothInMask(permanentMask, 31 - i);
    if (i < 10) holds = holds || IsToothInMask(deciduousMask, 19 - i);
    if (!lowerOnly) {
      holds = holds || IsToothInMask(permanentMask, i);
      if (i < 10) holds = holds || IsToothInMask(deciduousMask, i);
    }
    if (holds) return static_cast<int>(i);
  }
  return 0;
}

CKLPLayoutBuilder::CKLPLayoutBuilder() {
  for (std::uint32_t kind = 0; kind < 4; ++kind) m_rows[kind].m_kind = kind;
}

void CKLPLayoutBuilder::AddShot(std::uint64_t shotIndex, bool upright, std::uint32_t kind, const char* modality,
                                std::uint32_t attributeA, std::uint32_t attributeB, std::uint64_t permanentMask,
                                std::uint64_t deciduousMask, const char* text1, const char* text2,
                                std::uint32_t shotValue0, std::uint32_t shotValue1, std::uint32_t shotValue2,
                                std::uint32_t shotValue3) {
  std::uint32_t rowKind = LayoutRowOther;
  // The whole mouth is tested before both arches, and both before a single one, because the wider
  // masks would also pass the narrower tests. A shot that matches none keeps LayoutRowOther.
  if (MasksAreWholeMouth(permanentMask, deciduousMask, TeethChartHuman))
    rowKind = LayoutRowOther;
  else if (MasksHaveBothArches(permanentMask, deciduousMask, TeethChartHuman))
    rowKind = LayoutRowBothArches;
  else if (MasksHaveUpperArchTeeth(permanentMask, deciduousMask, TeethChartHuman))
    rowKind = LayoutRowUpperArch;
  else if (MasksHaveLowerArchTeeth(permanentMask, deciduousMask, TeethChartHuman))
    rowKind = LayoutRowLowerArch;
  Row& row = m_rows[rowKind];

  auto cell = std::make_unique<Cell>();
  int left = LeftEdgeForTeeth(permanentMask, deciduousMask, rowKind, static_cast<int>(row.m_cells.size()));
  cell->m_rect = {left, 0, left + 1, 1};
  cell->m_shotIndex = shotIndex;
  cell->m_kind = kind;
  cell->m_permanentMask = permanentMask;
  cell->m_deciduousMask = deciduousMask;
  cell->m_modality = modality;
  cell->m_attributeA = attributeA;
  cell->m_attributeB = attributeB;
  cell->m_text1 = text1;
  cell->m_text2 = text2;
  cell->m_shotValues[0] = shotValue0;
  cell->m_shotValues[1] = shotValue1;
  cell->m_shotValues[2] = shotValue2;
  cell->m_shotValues[3] = shotValue3;
  cell->m_upright = upright ? 1 : 0;
  row.m_cells.push_back(std::move(cell));
  m_highestShotIndex = std::max(m_highestShotIndex, shotIndex);
}

bool CKLPLayoutBuilder::BuildLayout(CKLPLayout* target, bool addPlaceholders, bool repeatedGrid,
                                    int columnsPerGridRow) {
  if (!target) return false;
  target->Clear();
  if (repeatedGrid) {
    size_t cells = 0;
    std::uint32_t highestRepeat = 0;
    for (const Row& row : m_rows) {
      cells += row.m_cells.size();
      for (const auto& cell : row.m_cells) highestRepeat = std::max(highestRepeat, cell->m_repeatCount);
    }
    // The grid is for one lone shot repeated at least twice; other cases take the normal path even
    // with repeatedGrid set. AddShot leaves m_repeatCount at 1, so it has to be raised through
    // GetRow.
    if (cells == 1 && highestRepeat >= 2) return BuildRepeatedGrid(target, columnsPerGridRow);
  }
  if (addPlaceholders) AddPlaceholders();
  SortRows();
  SizeCells();
  target->Normalize();
  RemoveEmptyColumns();
  RemoveSharedGaps();
  PushApartOverlaps();
  CentreRows();

  // Each row starts below the summed heights of those above it: heights 3, 2 and 3 give offsets 0,
  // 3, 5 and 8.
  int rowOffsets[4] = {0, 0, 0, 0};
  for (int r = 1; r < 4; ++r) {
    RECT bounds = RowBounds(m_rows[r - 1]);
    rowOffsets[r] = rowOffsets[r - 1] + (bounds.bottom - bounds.top);
  }
  AddTilesInShotOrder(target, rowOffsets);
  target->Normalize();
  return target->GetTileCount() > 0;
}

// Every shot gets its left-right mirror in the same row, so that the
// layout keeps room for the other side.
void CKLPLayoutBuilder::AddPlaceholders() {
  for (Row& row : m_rows) {
    // The size is read again on each pass, so new placeholders are visited too. Their mirror is
    // the source already in the row, so they add nothing and the loop ends.
    for (size_t i = 0; i < row.m_cells.size(); ++i) {
      if (!HasTeeth(*row.m_cells[i])) continue;
      std::uint64_t permanent = 0, deciduous = 0;
      MirrorTeethMasks(row.m_cells[i]->m_permanentMask, row.m_cells[i]->m_deciduousMask, &permanent, &deciduous,
                       TeethChartHuman);
      // The search includes the cell itself, so a shot that is its own mirror gets no placeholder,
      // and two shots of the same teeth share one.
      bool present = std::any_of(row.m_cells.begin(), row.m_cells.end(), [&](const auto& c) {
        return c->m_permanentMask == permanent && c->m_deciduousMask == deciduous;
      });
      if (present) continue;
      // Refers to the cell on the heap, not to the vector's slot, so it stays valid when push_back
      // moves the pointers.
      const Cell& source = *row.m_cells[i];
      auto placeholder = std::make_unique<Cell>();
      int left = LeftEdgeForTeeth(permanent, deciduous, row.m_kind, static_cast<int>(row.m_cells.size()));
      placeholder->m_rect = {left, 0, left + 1, 1};
      placeholder->m_shotIndex = kLayoutPlaceholderShotIndex;
      placeholder->m_kind = source.m_kind;
      placeholder->m_permanentMask = permanent;
      placeholder->m_deciduousMask = deciduous;
      placeholder->m_modality = source.m_modality;
      placeholder->m_attributeA = source.m_attributeA;
      placeholder->m_attributeB = source.m_attributeB;
      placeholder->m_upright = source.m_upright;
      row.m_cells.push_back(std::move(placeholder));
    }
  }
}

// PushApartOverlaps compares neighbours only, so it needs this order. The stable sort keeps shots
// of one column in the order they were added.
void CKLPLayoutBuilder::SortRows() {
  for (Row& row : m_rows)
    std::stable_sort(row.m_cells.begin(), row.m_cells.end(),
                     [](const auto& a, const auto& b) { return a->m_rect.left < b->m_rect.left; });
}

void CKLPLayoutBuilder::SizeCells() {
  for (Row& row : m_rows) {
    bool anyUpright = false;
    for (auto& cell : row.m_cells) {
      SizeCell(*cell);
      if (!cell->m_upright) continue;
      anyUpright = true;
      bool leftSide = cell->m_permanentMask != 0 ? MasksHaveLeftSideTeeth(cell->m_permanentMask, 0)
                                                 : MasksHaveLeftSideTeeth(0, cell->m_deciduousMask);
      // Moves a narrow cell to the right edge of a 3-unit slot, for example from 20..22 to 21..23.
      if (leftSide) MoveCell(*cell, 1, 0);
    }
    // Lower-arch cells share their bottom edge, the others their top edge.
    if (row.m_kind == LayoutRowLowerArch && anyUpright)
      for (auto& cell : row.m_cells)
        if (!cell->m_upright) MoveCell(*cell, 0, 1);
  }
}

// Closes the columns that the first three rows all leave empty; the bottom row neither keeps a
// column open nor moves. Cells 3 wide at 20 and 50 end up at 0 and 3.
void CKLPLayoutBuilder::RemoveEmptyColumns() {
  int width = 0;
  for (const Row& row : m_rows)
    for (const auto& cell : row.m_cells) width = std::max(width, static_cast<int>(cell->m_rect.right));
  int x = 0;
  while (x < width) {
    if (Covers(m_rows[0], x) || Covers(m_rows[1], x) || Covers(m_rows[2], x)) {
      ++x;
      continue;
    }
    // x stays, since the next column has moved into its place; the loop ends because width shrinks
    // instead.
    for (int r = 0; r < 3; ++r) ShiftFrom(m_rows[r], x, -1);
    --width;
  }
}

// A column that is empty in the upper row and has empty partners nearby in
// the two rows below is removed from all three.
void CKLPLayoutBuilder::RemoveSharedGaps() {
  Row& upper = m_rows[0];
  Row& both = m_rows[1];
  Row& lower = m_rows[2];
  int width = upper.m_cells.empty() ? 0 : RowBounds(upper).right;
  int x = 0;
  while (x < width) {
    if (Covers(upper, x)) {
      ++x;
      continue;
    }
    int limit = width - 1;
    Run upperRun = EmptyRunAround(upper, x, limit);
    Run bothRun;
    if (!FindEmptyRun(both, upperRun.first, upperRun.last, limit, &bothRun)) {
      ++x;
      continue;
    }
    bothRun.first = std::max(bothRun.first, upperRun.first);
    Run lowerRun;
    // The second search can reach further right, as the middle row's empty run may extend past the
    // upper one.
    if (!FindEmptyRun(lower, bothRun.first, upperRun.last, limit, &lowerRun) &&
        !FindEmptyRun(lower, bothRun.first, bothRun.last, limit, &lowerRun)) {
      ++x;
      continue;
    }
    // Each row closes its own gap, which need not be the same column. With upper cells at 0..3 and
    // 6..9, middle ones at 0..2 and 5..8 and lower ones at 0..3 and 4..7, the right-hand cells
    // move to 5, 4 and 3. The lower row then has no gap left, so the other two keep theirs.
    ShiftFrom(upper, x, -1);
    ShiftFrom(both, bothRun.first, -1);
    ShiftFrom(lower, lowerRun.first, -1);
    --width;
  }
}

// The running shift is kept for the rest of the row, and every later step
// moves the dragged rows by it again: the layouts people know depend on it.
void CKLPLayoutBuilder::PushApartOverlaps() {
  static const int kDragged[4][2] = {{1, 2}, {0, 2}, {0, 1}, {-1, -1}};
  for (int r = 0; r < 4; ++r) {
    auto& cells = m_rows[r].m_cells;
    int shift = 0;
    for (size_t i = 1; i < cells.size(); ++i) {
      int left = cells[i]->m_rect.left;
      int previousRight = cells[i - 1]->m_rect.right;
      // Three cells of width 3 that all start at 0 get shifts of 0, 3 and 6. A later cell at 10
      // keeps the 6 and moves to 16, though nothing overlaps it.
      if (left + shift < previousRight) shift = previousRight - left;
      if (shift == 0) continue;
      // Uses the cell's column from before its own move. The shift is positive here, so it only
      // widens gaps in rows already pushed apart.
      for (int d : kDragged[r])
        if (d >= 0) ShiftFrom(m_rows[d], left, shift);
      MoveCell(*cells[i], shift, 0);
    }
  }
}

void CKLPLayoutBuilder::CentreRows() {
  int widest = 0;
  for (const Row& row : m_rows) {
    RECT bounds = RowBounds(row);
    widest = std::max(widest, static_cast<int>(bounds.right - bounds.left));
  }
  for (Row& row : m_rows) {
    RECT bounds = RowBounds(row);
    // Half units are dropped: with a widest row of 12, a row at 2..7 gets 7 / 2 - 2 = 1 and lands
    // at 3..8. Placeholders count in these widths, which keeps a lone shot on its own side.
    int dx = (widest - (bounds.right - bounds.left)) / 2 - bounds.left;
    for (auto& cell : row.m_cells) MoveCell(*cell, dx, 0);
  }
}

// Tiles in shot order, rows in order within one shot index. Placeholders
// and indexes past the low 32 bits of the highest one never become tiles.
void CKLPLayoutBuilder::AddTilesInShotOrder(CKLPLayout* target, const int rowOffsets[4]) {
  std::int32_t last = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_highestShotIndex));
  // A highest index with bit 31 set turns negative here, so no tile is added and BuildLayout
  // returns false.
  if (last < 0) return;
  struct Pending {
    std::uint64_t shotIndex;
    int row;
    const Cell* cell;
  };
  std::vector<Pending> pending;
  for (int r = 0; r < 4; ++r)
    for (const auto& cell : m_rows[r].m_cells)
      if (cell->m_shotIndex <= static_cast<std::uint64_t>(last)) pending.push_back({cell->m_shotIndex, r, cell.get()});
  std::stable_sort(pending.begin(), pending.end(),
                   [](const Pending& a, const Pending& b) { return a.shotIndex < b.shotIndex; });
  for (const Pending& p : pending) {
    const RECT& g = p.cell->m_rect;
    // AddTile takes a width and a height, while AddTileRect in BuildRepeatedGrid takes right and
    // bottom edges. A 3 by 2 cell becomes 15 by 10.
    CKLPLayoutTile* tile = target->AddTile(5 * g.left, 5 * (rowOffsets[p.row] + g.top), 5 * (g.right - g.left),
                                           5 * (g.bottom - g.top));
    tile->SetID(p.shotIndex);
    CopyCellToTile(*p.cell, tile);
  }
}

// Gives the repeats consecutive IDs from the cell's shot index. Three upright repeats at two per
// row start at 0,0, at 2,0 and at 0,3; the cell's own position is not used.
bool CKLPLayoutBuilder::BuildRepeatedGrid(CKLPLayout* target, int columnsPerGridRow) {
  SizeCells();
  const Cell* cell = nullptr;
  for (const Row& row : m_rows)
    if (!row.m_cells.empty()) {
      cell = row.m_cells.front().get();
      break;
    }
  if (!cell) return false;
  int width = cell->m_rect.right - cell->m_rect.left;
  int height = cell->m_rect.bottom - cell->m_rect.top;
  int column = 0, y = 0;
  for (std::uint32_t j = 0; j < cell->m_repeatCount; ++j) {
    CKLPLayoutTile* tile = target->AddTileRect(width * column, y, width * (column + 1), y + height);
    tile->SetID(cell->m_shotIndex + j);
    CopyCellToTile(*cell, tile);
    if (++column >= columnsPerGridRow) {
      column = 0;
      y += height;
    }
  }
  target->Normalize();
  return target->GetTileCount() > 0;
}
