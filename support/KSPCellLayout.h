// N equal cells in a grid inside a rectangle, and the arrow-key search for
// the neighbour of a rectangle among a set of cell rectangles.
#pragma once

#include <windows.h>

#include "framework/CRect.h"
#include "framework/Collections.h"

class CKSPCellLayout {
public:
  struct Grid {
    UINT columns;
    UINT rows;
  };

  CKSPCellLayout() = default;
  ~CKSPCellLayout() { RemoveAll(); }
  CKSPCellLayout(const CKSPCellLayout&) = delete;
  CKSPCellLayout& operator=(const CKSPCellLayout&) = delete;

  // 0 chooses the columns from the area's shape.
  void SetCellWidth(UINT width) { m_cellWidth = width; }
  // Width / columns, the whole width for 0 columns.
  void SetCellWidthForColumns(RECT rect, UINT columns);
  // The same over the client rectangle; 0 without a window.
  void SetCellWidthForColumnsInWindow(HWND window, UINT columns);
  UINT GetCellWidth() const { return m_cellWidth; }

  // The grid for n cells, kept as the layout's columns and rows.
  Grid ComputeGrid(RECT area, int n);
  // n cells row by row, sharing their edges, the last row centred; none for
  // an empty area.
  void Arrange(RECT area, UINT n);
  // In the client rectangle; without a window the cells are only removed.
  void ArrangeInWindow(HWND window, UINT n);
  UINT GetColumns() const { return m_columns; }
  UINT GetRows() const { return m_rows; }

  // Appends the rectangle, normalised; returns its index.
  int AddCell(RECT rect);
  int GetCellCount() const { return m_cells.GetSize(); }
  // The empty rectangle for an index out of range.
  CRect GetCellRect(int index) const;
  void RemoveAll() { m_cells.RemoveAll(); }

  // The nearest other cell that way: first among the cells overlapping from
  // across the direction, by centre distance; else among all cells that way,
  // by the distance of the centres across it. The earlier cell wins a tie.
  // found and index may be null; false when no cell qualifies.
  bool FindCellAbove(RECT from, RECT* found, int* index) const;
  bool FindCellBelow(RECT from, RECT* found, int* index) const;
  bool FindCellLeft(RECT from, RECT* found, int* index) const;
  bool FindCellRight(RECT from, RECT* found, int* index) const;

private:
  enum class Direction { Above, Below, Left, Right };
  bool FindCell(Direction direction, const RECT& from, RECT* found, int* index) const;

  UINT m_cellWidth = 0;
  UINT m_columns = 0;
  UINT m_rows = 0;
  CArray<CRect> m_cells;
};

// The distance between the centres of the two rectangles.
double CellCenterDistance(RECT a, RECT b);
