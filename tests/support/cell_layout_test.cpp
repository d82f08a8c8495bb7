// The cell grid and the arrow-key neighbour search, also in a real window.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "PaintedWindow.h"
#include "support/KSPCellLayout.h"
#include "uikit/UiKit.h"

void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

TEST(CellLayout, GridShapeFollowsTheAreaOrTheCellWidth) {
  struct Case {
    RECT area;
    int n;
    UINT cellWidth;
    UINT columns, rows;
    const char* what;
  } cases[] = {
      {{0, 0, 300, 300}, 0, 0, 1, 1, "no cells"},
      {{0, 0, 300, 300}, 1, 0, 1, 1, "one cell"},
      {{0, 0, 300, 300}, 5, 0, 2, 3, "square: 2.236 + 0.25 gives 2 columns"},
      {{0, 0, 400, 100}, 7, 0, 7, 1, "wide: 10 columns estimated, one row, so 7"},
      {{0, 0, 100, 400}, 7, 0, 1, 7, "tall: one column"},
      {{0, 0, 400, 300}, 7, 0, 3, 3, "3.78 gives 3 columns"},
      {{0, 0, 200, 200}, 10, 0, 3, 4, "3.41 gives 3 columns, 4 rows; still 3"},
      {{0, 0, 500, 200}, 9, 0, 5, 2, "7.75 gives 7 columns, 2 rows, so 5"},
      {{5, 5, 5, 5}, 4, 0, 2, 2, "an empty area counts as square"},
      {{0, 0, 250, 100}, 5, 100, 3, 2, "2.5 rounds up to 3 columns"},
      {{0, 0, 249, 100}, 5, 100, 2, 3, "2.49 rounds down"},
      {{0, 0, 40, 100}, 5, 100, 1, 5, "narrower than one cell: one column"},
      {{0, 0, 300, 100}, 2, 100, 3, 1, "more columns than cells"},
  };
  for (const Case& c : cases) {
    CKSPCellLayout layout;
    layout.SetCellWidth(c.cellWidth);
    CKSPCellLayout::Grid grid = layout.ComputeGrid(c.area, c.n);
    EXPECT_EQ(grid.columns, c.columns) << c.what;
    EXPECT_EQ(grid.rows, c.rows) << c.what;
    EXPECT_EQ(layout.GetColumns(), c.columns) << c.what;
    EXPECT_EQ(layout.GetRows(), c.rows) << c.what;
  }
}

std::vector<CRect> Cells(const CKSPCellLayout& layout) {
  std::vector<CRect> cells;
  for (int i = 0; i < layout.GetCellCount(); ++i) cells.push_back(layout.GetCellRect(i));
  return cells;
}

TEST(CellLayout, ArrangesRowByRowWithTheLastRowCentred) {
  CKSPCellLayout layout;
  layout.SetCellWidth(100);  // 2 x 3
  layout.Arrange(RECT{0, 0, 200, 300}, 5);
  EXPECT_EQ(Cells(layout), (std::vector<CRect>{{0, 0, 100, 100},
                                               {100, 0, 200, 100},
                                               {0, 100, 100, 200},
                                               {100, 100, 200, 200},
                                               {50, 200, 150, 300}}));

  // Thirds round half up and share their edges; the area's corner moves all.
  layout.SetCellWidth(0);
  layout.Arrange(RECT{10, 20, 110, 70}, 3);
  EXPECT_EQ(Cells(layout), (std::vector<CRect>{{10, 20, 43, 70}, {43, 20, 77, 70}, {77, 20, 110, 70}}));

  // A single row narrower than its columns is centred as a whole.
  layout.SetCellWidth(100);
  layout.Arrange(RECT{0, 0, 300, 100}, 2);
  EXPECT_EQ(Cells(layout), (std::vector<CRect>{{50, 0, 150, 100}, {150, 0, 250, 100}}));

  // A full last row is not moved: 6 in a 3 x 2 grid.
  layout.SetCellWidth(0);
  layout.Arrange(RECT{0, 0, 300, 200}, 6);
  EXPECT_EQ(layout.GetCellRect(5), CRect(200, 100, 300, 200));

  // Seven in 400 x 300: 3 x 3, the seventh moved by trunc(266.67 / 2).
  layout.Arrange(RECT{0, 0, 400, 300}, 7);
  EXPECT_EQ(layout.GetCellRect(1), CRect(133, 0, 267, 100));
  EXPECT_EQ(layout.GetCellRect(6), CRect(133, 200, 266, 300));

  layout.Arrange(RECT{0, 0, 400, 300}, 0);
  EXPECT_EQ(layout.GetCellCount(), 0);
  layout.Arrange(RECT{0, 0, 0, 300}, 4);
  EXPECT_EQ(layout.GetCellCount(), 0);
}

TEST(CellLayout, CellsAndWidthsFromRectanglesAndWindows) {
  CKSPCellLayout layout;
  EXPECT_EQ(layout.AddCell(RECT{30, 40, 10, 20}), 0);
  EXPECT_EQ(layout.GetCellRect(0), CRect(10, 20, 30, 40)) << "normalised";
  EXPECT_EQ(layout.GetCellRect(-1), CRect());
  EXPECT_EQ(layout.GetCellRect(1), CRect());

  layout.SetCellWidthForColumns(RECT{0, 0, 250, 10}, 3);
  EXPECT_EQ(layout.GetCellWidth(), 83u);
  layout.SetCellWidthForColumns(RECT{0, 0, 250, 10}, 0);
  EXPECT_EQ(layout.GetCellWidth(), 250u);

  PaintedWindow window;
  ASSERT_TRUE(window.CreateTopLevel(CRect(50, 50, 50 + 240, 50 + 120)));
  layout.SetCellWidthForColumnsInWindow(window, 4);
  EXPECT_EQ(layout.GetCellWidth(), 60u);
  layout.ArrangeInWindow(window, 8);
  EXPECT_EQ(layout.GetColumns(), 4u);
  EXPECT_EQ(layout.GetCellRect(7), CRect(180, 60, 240, 120));
  layout.SetCellWidthForColumnsInWindow(nullptr, 4);
  EXPECT_EQ(layout.GetCellWidth(), 0u);
  layout.ArrangeInWindow(nullptr, 8);
  EXPECT_EQ(layout.GetCellCount(), 0);
}

enum Way { kAbove, kBelow, kLeft, kRight };

int Neighbour(const CKSPCellLayout& layout, const RECT& from, Way way) {
  int index = -2;
  RECT found{};
  bool ok = false;
  switch (way) {
    case kAbove: ok = layout.FindCellAbove(from, &found, &index); break;
    case kBelow: ok = layout.FindCellBelow(from, &found, &index); break;
    case kLeft: ok = layout.FindCellLeft(from, &found, &index); break;
    case kRight: ok = layout.FindCellRight(from, &found, &index); break;
  }
  if (!ok) return index == -2 ? -1 : -3;  // -3: index written on failure
  EXPECT_EQ(CRect(found), layout.GetCellRect(index));
  return index;
}

TEST(CellLayout, NeighboursInAnArrangedGrid) {
  // 0 1 2
  // 3 4 5
  //  6 7     (the last row centred: its cells straddle the columns)
  CKSPCellLayout layout;
  layout.Arrange(RECT{0, 0, 300, 300}, 8);
  ASSERT_EQ(layout.GetColumns(), 3u);
  struct Case {
    int from;
    Way way;
    int expected;
  } cases[] = {
      {4, kAbove, 1}, {4, kLeft, 3}, {4, kRight, 5}, {0, kRight, 1}, {0, kBelow, 3},
      {0, kAbove, -1}, {0, kLeft, -1},
      {2, kRight, -1}, {5, kRight, -1}, {7, kRight, -1},  // nothing at all to the right
      {6, kLeft, -1},                                   // 0 and 3 reach past 6's left edge
      {6, kAbove, 3}, {7, kAbove, 4}, {4, kBelow, 6},   // two overlap at the same distance: the earlier
      {1, kBelow, 4}, {6, kRight, 7}, {7, kLeft, 6}, {3, kBelow, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Neighbour(layout, layout.GetCellRect(c.from), c.way), c.expected)
        << "from " << c.from << " way " << c.way;
}

TEST(CellLayout, NeighbourRulesOnFreeRectangles) {
  CKSPCellLayout layout;
  const RECT from{100, 100, 140, 140};
  layout.AddCell(from);                        // 0: equal to from, never found
  layout.AddCell(RECT{152, -300, 162, -290});  // 1: far above, centre 37 to the right
  layout.AddCell(RECT{180, 60, 200, 90});      // 2: near above, centre 70 to the right
  EXPECT_EQ(Neighbour(layout, from, kAbove), 1) << "none overlaps: the nearest across, not the nearest";
  layout.AddCell(RECT{139, 0, 160, 50});  // 3: overlapping by exactly one pixel, 29.5 across
  EXPECT_EQ(Neighbour(layout, from, kAbove), 3);
  layout.AddCell(RECT{100, -1000, 140, -990});  // 4: overlapping, far away
  EXPECT_EQ(Neighbour(layout, from, kAbove), 4) << "an overlapping cell first; one pixel does not overlap";
  EXPECT_EQ(Neighbour(layout, from, kBelow), -1);

  // Right of the end of a row: another row only while none of its own is there.
  CKSPCellLayout rows;
  rows.AddCell(RECT{0, 0, 100, 100});
  rows.AddCell(RECT{100, 0, 200, 100});
  rows.AddCell(RECT{250, 100, 350, 200});  // the next row, touching: no overlap
  EXPECT_EQ(Neighbour(rows, rows.GetCellRect(1), kRight), 2);
  rows.AddCell(RECT{600, 0, 700, 100});
  EXPECT_EQ(Neighbour(rows, rows.GetCellRect(1), kRight), 3);
  EXPECT_EQ(Neighbour(rows, rows.GetCellRect(2), kLeft), 0) << "0 and 1 are as far across: the earlier";
}

TEST(CellLayout, TiesKeepTheEarlierCell) {
  CKSPCellLayout layout;
  const RECT from{100, 100, 120, 120};
  layout.AddCell(RECT{130, 60, 150, 80});  // 0
  layout.AddCell(RECT{70, 60, 90, 80});    // 1: as far, on the other side
  layout.AddCell(RECT{100, 0, 120, 20});   // 2: straight above, overlapping
  EXPECT_EQ(Neighbour(layout, from, kAbove), 2) << "overlapping first";
  CKSPCellLayout sides;
  sides.AddCell(RECT{130, 60, 150, 80});
  sides.AddCell(RECT{70, 60, 90, 80});
  EXPECT_EQ(Neighbour(sides, from, kAbove), 0);
  CKSPCellLayout same;
  same.AddCell(from);
  same.AddCell(from);
  EXPECT_EQ(Neighbour(same, from, kBelow), -1) << "cells equal to from never qualify";
  EXPECT_EQ(same.AddCell(RECT{100, 130, 120, 150}), 2);
  EXPECT_TRUE(same.FindCellBelow(from, nullptr, nullptr)) << "found and index may be null";
}

TEST(CellLayout, CentreDistance) {
  EXPECT_DOUBLE_EQ(CellCenterDistance(RECT{0, 0, 2, 2}, RECT{3, 4, 5, 6}), 5.0);
  EXPECT_DOUBLE_EQ(CellCenterDistance(RECT{0, 0, 3, 3}, RECT{0, 0, 3, 3}), 0.0);
  EXPECT_DOUBLE_EQ(CellCenterDistance(RECT{0, 0, 1, 1}, RECT{1, 0, 2, 1}), 1.0);
}

// The cells of a window, each painted in its own shade; the current cell
// and its four neighbours are marked as arrow keys would reach them.
TEST(CellLayout, InAWindow) {
  PaintedWindow window;
  ASSERT_TRUE(window.CreateTopLevel(CRect(60, 60, 60 + 400, 60 + 300)));
  CKSPCellLayout layout;
  layout.ArrangeInWindow(window, 7);
  ASSERT_EQ(layout.GetCellCount(), 7);
  const int current = 4;
  std::vector<int> marked(7, 0);
  marked[current] = 2;
  for (Way way : {kAbove, kBelow, kLeft, kRight}) {
    int n = Neighbour(layout, layout.GetCellRect(current), way);
    if (n >= 0) marked[n] = 1;
  }
  const COLORREF shades[] = {RGB(200, 200, 200), RGB(120, 170, 230), RGB(250, 140, 60)};
  window.onErase = [&](PaintedWindow*, CDC* dc) {
    CRect client;
    window.GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    for (int i = 0; i < layout.GetCellCount(); ++i) {
      CRect cell = layout.GetCellRect(i);
      cell.DeflateRect(2, 2);
      dc->FillSolidRect(&cell, shades[marked[i]]);
    }
  };
  window.Repaint();
  const uikit::Picture picture = uikit::CaptureClient(window);
  ASSERT_FALSE(picture.Empty());
  for (int i = 0; i < 7; ++i)
    EXPECT_TRUE(uikit::PixelNear(picture, layout.GetCellRect(i).CenterPoint(), shades[marked[i]], 4)) << i;
  // 3 x 3 with the seventh centred: the gap left of it is no cell.
  EXPECT_TRUE(uikit::PixelNear(picture, POINT{60, 250}, RGB(0, 0, 0), 4));
  EXPECT_EQ(marked, (std::vector<int>{0, 1, 0, 1, 2, 1, 1}));
  uikit::SaveScreen(window, "neighbours");
}

}  // namespace
