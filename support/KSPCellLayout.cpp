/*
 * Divides a rectangle into a grid of cells and searches the stored cells for the neighbour of a
 * rectangle. Arrange asks ComputeGrid for columns and rows, which follow the stored cell width or,
 * when that is 0, the shape of the area, and then replaces the cell list. AddCell appends to the
 * same list, so the searches, which share FindCell, treat arranged and added cells alike. A cell
 * width has to be set before Arrange to affect it.
 */
#include "support/KSPCellLayout.h"

#include <algorithm>
#include <cmath>

#include "support/KSPRealGeometry.h"

namespace {

// d must be at least 1. CeilDivide(7, 4) is 10 / 4 = 2.
UINT CeilDivide(UINT n, UINT d) { return (n + d - 1) / d; }

int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

CKSPRealRect Real(const RECT& rect) {
  CKSPRealRect real;
  real.SetFromRect(rect);
  return real;
}

using Test = bool (*)(const CKSPRealRect&, const CKSPRealRect&, bool);
using Distance = double (*)(const CKSPRealRect&, const CKSPRealRect&);

// The tests of one direction; each takes the candidate first and from
// second, in its strict form.
struct NeighbourSearch {
  Test overlapping;
  Test beyond;
  Distance across;
};

// In the order of CKSPCellLayout::Direction: above, below, left, right.
const NeighbourSearch kSearches[] = {
    {RealRectBelowInColumn, RealRectBelow, RealRectCenterDistanceX},
    {RealRectAboveInColumn, RealRectAbove, RealRectCenterDistanceX},
    {RealRectRightInRow, RealRectRightOf, RealRectCenterDistanceY},
    {RealRectLeftInRow, RealRectLeftOf, RealRectCenterDistanceY},
};

bool ClientRect(HWND window, RECT* client) { return window && ::IsWindow(window) && ::GetClientRect(window, client); }

}  // namespace

void CKSPCellLayout::SetCellWidthForColumns(RECT rect, UINT columns) {
  const UINT width = static_cast<UINT>(rect.right - rect.left);
  // The remainder is dropped: 100 pixels in 3 columns give 33, and ComputeGrid gets the 3 back by
  // rounding 100 / 33. More columns than pixels give 0, which makes ComputeGrid choose by shape.
  m_cellWidth = columns == 0 ? width : width / columns;
}

void CKSPCellLayout::SetCellWidthForColumnsInWindow(HWND window, UINT columns) {
  RECT client{};
  if (ClientRect(window, &client)) SetCellWidthForColumns(client, columns);
  else m_cellWidth = 0;
}

CKSPCellLayout::Grid CKSPCellLayout::ComputeGrid(RECT area, int n) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  UINT columns = 1, rows = 1;
  if (n > 1 && m_cellWidth != 0) {
    // The cell width is a wish, not the final size: an area 320 wide with width 100 gets 3
    // columns, which Arrange then makes about 106.7 wide.
    columns = static_cast<UINT>(std::max(1, RoundHalfUp(static_cast<double>(width) / m_cellWidth)));
    rows = std::max(1u, CeilDivide(static_cast<UINT>(n), columns));
  } else if (n > 1) {
    const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 1.0;
    // For 7 cells in 200 x 100 the estimate is 2 * 2.65 + 0.25, cut to 5 columns, hence 2 rows.
    // Two rows need only 4 columns, so the result is 4 x 2.
    columns = static_cast<UINT>(std::max(1, static_cast<int>(aspect * std::sqrt(static_cast<double>(n)) + 0.25)));
    rows = CeilDivide(static_cast<UINT>(n), columns);
    // The estimate may be wider than the rows need.
    columns = rows == 1 ? static_cast<UINT>(n) : CeilDivide(static_cast<UINT>(n), rows);
  }
  m_columns = columns;
  m_rows = rows;
  return Grid{columns, rows};
}

void CKSPCellLayout::Arrange(RECT area, UINT n) {
  // The old cells go even when nothing is arranged afterwards; the column and row counts then keep
  // their earlier values, since ComputeGrid is not reached.
  RemoveAll();
  const CRect box(area);
  if (n == 0 || box.IsRectEmpty()) return;
  const Grid grid = ComputeGrid(area, static_cast<int>(n));
  const double cellWidth = static_cast<double>(box.Width()) / grid.columns;
  const double cellHeight = static_cast<double>(box.Height()) / grid.rows;
  const UINT lastRowCount = grid.rows == 1 ? n : n % grid.columns;
  // A remainder of 0 means a full last row, which needs no shift. With 7 cells in 4 columns of 50,
  // the last row holds 3 and moves right by (200 - 150) / 2 = 25.
  const int lastRowShift =
      lastRowCount == 0 ? 0 : static_cast<int>((box.Width() - lastRowCount * cellWidth) / 2);
  for (UINT i = 0; i < n; ++i) {
    const UINT column = i % grid.columns, row = i / grid.columns;
    // Edges are rounded from the exact position, not summed from a rounded width, so neighbours
    // share an edge and no error builds up: 100 in 3 columns gives edges 0, 33, 67, 100.
    CRect cell(RoundHalfUp(column * cellWidth), RoundHalfUp(row * cellHeight), RoundHalfUp((column + 1) * cellWidth),
               RoundHalfUp((row + 1) * cellHeight));
    cell.OffsetRect(box.left + (row == grid.rows - 1 ? lastRowShift : 0), box.top);
    m_cells.Add(cell);
  }
}

void CKSPCellLayout::ArrangeInWindow(HWND window, UINT n) {
  RECT client{};
  if (ClientRect(window, &client)) Arrange(client, n);
  else RemoveAll();
}

int CKSPCellLayout::AddCell(RECT rect) {
  CRect cell(rect);
  cell.NormalizeRect();
  return m_cells.Add(cell);
}

CRect CKSPCellLayout::GetCellRect(int index) const {
  if (index < 0 || index >= m_cells.GetSize()) return CRect();
  return m_cells[index];
}

bool CKSPCellLayout::FindCellAbove(RECT from, RECT* found, int* index) const {
  return FindCell(Direction::Above, from, found, index);
}

bool CKSPCellLayout::FindCellBelow(RECT from, RECT* found, int* index) const {
  return FindCell(Direction::Below, from, found, index);
}

bool CKSPCellLayout::FindCellLeft(RECT from, RECT* found, int* index) const {
  return FindCell(Direction::Left, from, found, index);
}

bool CKSPCellLayout::FindCellRight(RECT from, RECT* found, int* index) const {
  return FindCell(Direction::Right, from, found, index);
}

bool CKSPCellLayout::FindCell(Direction direction, const RECT& from, RECT* found, int* index) const {
  const NeighbourSearch& search = kSearches[static_cast<int>(direction)];
  const CKSPRealRect reference = Real(from);
  auto nearest = [&](Test test, Distance distance) {
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < m_cells.GetSize(); ++i) {
      // Leaves out the starting cell, recognised by equal coordinates; a duplicate of it in the
      // list is passed over too.
      if (::EqualRect(&m_cells[i], &from)) continue;
      const CKSPRealRect candidate = Real(m_cells[i]);
      if (!test(candidate, reference, false)) continue;
      const double d = distance(candidate, reference);
      if (best < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  };
  int best = nearest(search.overlapping, RealRectCenterDistance);
  // The wider test runs only when the first pass found nothing, so a cell overlapping from wins
  // even over a closer one beside it.
  if (best < 0) best = nearest(search.beyond, search.across);
  if (best < 0) return false;
  if (found) *found = m_cells[best];
  if (index) *index = best;
  return true;
}

double CellCenterDistance(RECT a, RECT b) { return RealRectCenterDistance(Real(a), Real(b)); }
