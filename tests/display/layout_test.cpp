#include <gtest/gtest.h>

#include "dental/TeethSet.h"
#include "display/KLPLayout.h"
#include "support/KSPCellLayout.h"

namespace {

std::uint64_t Tooth(int universal) { return std::uint64_t{1} << (universal - 1); }

void ExpectRect(const RECT& r, int l, int t, int rt, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST(LayoutTile, GeometryAndCopies) {
  CKLPLayoutTile tile(7);
  ExpectRect(tile.m_rect, 0, 0, 10, 10);
  RECT around = {-1, -1, 10, 10};
  RECT cutting = {1, 0, 20, 20};
  EXPECT_TRUE(tile.IsInsideRect(around));
  EXPECT_FALSE(tile.IsInsideRect(cutting));
  EXPECT_FALSE(tile.IsInsideRect(RECT{20, 20, 30, 30}));

  tile.m_rect = {0, 0, 5, 5};
  tile.CentreAt(0, 0);  // centre 5 / 2 = 2
  ExpectRect(tile.m_rect, -2, -2, 3, 3);
  tile.CentreAt(0, 0);  // centre 1 / 2 = 0: nothing moves
  ExpectRect(tile.m_rect, -2, -2, 3, 3);
  tile.m_rect = {0, 0, 10, 10};
  tile.ResizeByHandle(1, -20, 0);  // right edge, kept at least 1 wide
  EXPECT_EQ(tile.m_rect.right - tile.m_rect.left, 1);

  tile.m_modality = "IO";
  tile.m_permanentMask = 5;
  tile.m_shotValues[0] = 3;
  tile.m_selected = 1;
  tile.m_temporary = 1;
  tile.m_trailing1 = 9;
  CKLPLayoutTile copy(1);
  copy.CopyFrom(tile);
  EXPECT_EQ(copy.GetID(), 7u);
  EXPECT_STREQ(copy.m_modality, "IO");
  EXPECT_EQ(copy.m_permanentMask, 5u);
  EXPECT_EQ(copy.GetSensorOrientation(), 3u);
  EXPECT_FALSE(copy.IsSelected());
  EXPECT_EQ(copy.m_temporary, 0);
  EXPECT_EQ(copy.m_trailing1, 0u);
}

TEST(Layout, AddsRemovesMovesAndNormalizes) {
  CKLPLayout layout;
  EXPECT_EQ(layout.GetTileCount(), 0);
  ExpectRect(layout.GetBounds(), 0, 0, 0, 0);
  CKLPLayoutTile* a = layout.AddTile(10, 20, 15, 10);
  CKLPLayoutTile* b = layout.AddTileRect(30, 25, 40, 40);
  EXPECT_EQ(a->GetID(), 1u);
  EXPECT_EQ(b->GetID(), 2u);
  ExpectRect(a->m_rect, 10, 20, 25, 30);
  ExpectRect(layout.GetBounds(), 10, 20, 40, 40);

  a->m_permanentMask = Tooth(3);
  a->m_selected = 1;
  CKLPLayoutTile* c = layout.AddTileCopyAtRight(a);
  EXPECT_EQ(c->GetID(), 3u);
  ExpectRect(c->m_rect, 41, 20, 56, 30);
  EXPECT_EQ(c->m_permanentMask, Tooth(3));
  EXPECT_FALSE(c->IsSelected());

  EXPECT_TRUE(layout.MoveTile(c, 0));
  EXPECT_EQ(layout.IndexOfTile(c), 0);
  EXPECT_TRUE(layout.MoveTile(0, 99));
  EXPECT_EQ(layout.IndexOfTile(c), 2);
  EXPECT_FALSE(layout.MoveTile(5, 0));

  layout.Normalize();
  ExpectRect(a->m_rect, 0, 0, 15, 10);
  layout.RemoveSelectedTiles();  // a goes; the rest moves to the origin
  EXPECT_EQ(layout.GetTileCount(), 2);
  ExpectRect(layout.GetBounds(), 0, 0, 26, 20);
  EXPECT_FALSE(layout.RemoveTileAt(2));
  CKLPLayoutTile outsider;
  EXPECT_FALSE(layout.RemoveTile(&outsider));
  EXPECT_EQ(layout.IndexOfTile(&outsider), -1);

  layout.SetModalityOfAllTiles("ES");
  EXPECT_STREQ(layout.GetTile(1)->m_modality, "ES");
  EXPECT_EQ(layout.GetTile(2), nullptr);
  layout.Clear();
  EXPECT_EQ(layout.AddTile(0, 0, 1, 1)->GetID(), 1u);
}

TEST(Layout, SelectionAndFocus) {
  CKLPLayout layout;
  layout.SelectAll();
  EXPECT_EQ(layout.GetFocusIndex(), -1);
  EXPECT_FALSE(layout.SelectFirstTile());
  for (int i = 0; i < 4; ++i) layout.AddTile(i * 20, 0, 15, 10);

  EXPECT_TRUE(layout.SelectTile(2, true));
  EXPECT_TRUE(layout.SelectTile(3, false));
  EXPECT_EQ(layout.CountSelected(), 2);
  EXPECT_EQ(layout.GetFocusIndex(), 2);
  EXPECT_FALSE(layout.SelectTile(9, false));
  EXPECT_EQ(layout.CountSelected(), 2);

  layout.ToggleTile(2);  // the focus goes to the next selected tile
  EXPECT_EQ(layout.GetFocusIndex(), 3);
  EXPECT_EQ(layout.GetFirstSelectedIndex(), 3);

  EXPECT_EQ(layout.ClearSelection(), 4);
  EXPECT_EQ(layout.GetFirstSelectedTile(), nullptr);
  layout.SelectTilesInRect(RECT{15, -5, 56, 20}, true);  // tiles 1 and 2 lie inside
  EXPECT_EQ(layout.CountSelected(), 2);
  EXPECT_EQ(layout.GetFocusIndex(), 1);
  layout.ToggleTilesInRect(RECT{-1, -1, 36, 11});  // tiles 0 and 1 flip
  EXPECT_TRUE(layout.GetTile(0)->IsSelected());
  EXPECT_FALSE(layout.GetTile(1)->IsSelected());
  EXPECT_EQ(layout.GetFocusIndex(), 0);

  EXPECT_TRUE(layout.SelectLastTile());
  EXPECT_EQ(layout.CountSelected(), 1);
  EXPECT_EQ(layout.GetFocusIndex(), 3);

  // Clearing keeps the stale focus; the next query corrects it.
  layout.Clear();
  layout.AddTile(0, 0, 1, 1);
  layout.SelectTile(0, false);
  EXPECT_EQ(layout.GetFocusIndex(), 0);
}

TEST(Layout, MatchingTiles) {
  CKLPLayout layout;
  CKLPLayoutTile* a = layout.AddTile(0, 0, 15, 10);
  CKLPLayoutTile* b = layout.AddTile(20, 0, 15, 10);
  CKLPLayoutTile* c = layout.AddTile(40, 0, 15, 10);
  a->m_modality = "IO";
  a->m_permanentMask = Tooth(1) | Tooth(2);
  b->m_modality = "io";
  b->m_permanentMask = Tooth(3);
  b->m_attributeA = 4;
  c->m_modality = "XC";
  c->m_permanentMask = Tooth(3);
  c->m_attributeB = 6;

  EXPECT_EQ(layout.FindMatchingTile(nullptr, 0, 0, 0, 0), a);  // nothing given matches all
  EXPECT_EQ(layout.FindMatchingTile("Io", 0, 0, Tooth(3), 0), b);
  EXPECT_EQ(layout.FindMatchingTile("", 6, 0, Tooth(3), 0), c);
  EXPECT_EQ(layout.FindMatchingTile(nullptr, 0, 0, Tooth(1), 0), nullptr);  // masks match exactly
  CArray<CKLPLayoutTile*> matches;
  matches.Add(nullptr);
  EXPECT_EQ(layout.FindMatchingTiles(&matches, nullptr, 0, 0, Tooth(3), 0), 2);
  EXPECT_EQ(matches[0], b);
  EXPECT_EQ(matches[1], c);

  // Exact match with attribute B dropped, then with attribute A dropped.
  EXPECT_EQ(layout.FindBestMatchingTile("IO", 99, 4, Tooth(3), 0, 0.25), b);
  EXPECT_EQ(layout.FindBestMatchingTile("XC", 6, 99, Tooth(3), 0, 0.25), c);
  // Scores: tooth 1 alone is half of a's teeth.
  EXPECT_EQ(layout.FindBestMatchingTile(nullptr, 0, 0, Tooth(1), 0, 0.25), a);
  EXPECT_EQ(layout.FindBestMatchingTile(nullptr, 0, 0, Tooth(1), 0, 0.75), nullptr);
  EXPECT_EQ(layout.FindBestMatchingTile(nullptr, 0, 0, Tooth(20), 0, 0.25), nullptr);
  // Modality and teeth outscore teeth alone; the earliest wins a tie.
  EXPECT_EQ(layout.FindBestMatchingTile("XC", 0, 0, Tooth(3) | Tooth(4), 0, 0.25), c);
  EXPECT_EQ(layout.FindBestMatchingTile(nullptr, 0, 0, Tooth(3) | Tooth(4), 0, 0.25), b);
  CKLPLayout empty;
  EXPECT_EQ(empty.FindBestMatchingTile(nullptr, 0, 0, 0, 0, 0.25), nullptr);
}

namespace {

CString* DescribeShot(CString* result, const CKLPLayoutTile* tile) {
  result->Format("Shot %llu", static_cast<unsigned long long>(tile->GetID()));
  return result;
}

CString* DescribeNothing(CString* result, const CKLPLayoutTile*) { return result; }

}  // namespace

TEST(LayoutTile, ToolTipText) {
  CKLPLayoutTile tile(4);
  TeethSet british(TeethChartHuman, ToothNumberingBritish, 0, 0, 0);
  EXPECT_STREQ(GetLayoutTileToolTipText(&tile, british, nullptr), "");
  EXPECT_STREQ(GetLayoutTileToolTipText(&tile, british, DescribeShot), "Shot 4");
  tile.m_modality = "IO";
  tile.m_permanentMask = Tooth(1) | Tooth(2);
  EXPECT_STREQ(GetLayoutTileToolTipText(&tile, british, DescribeShot), "Modality: IO\nTeeth: 18, 17\nShot 4");
  tile.m_modality = "";
  EXPECT_STREQ(GetLayoutTileToolTipText(&tile, british, DescribeNothing), "Teeth: 18, 17");
  EXPECT_STREQ(GetLayoutTileToolTipText(nullptr, british, DescribeShot), "");
}

TEST(Layout, NeighbourSearchAndSelection) {
  // Row 0: a b c; row 1: d under a and b, e far right and lower.
  CKLPLayout layout;
  CKLPLayoutTile* a = layout.AddTile(0, 0, 15, 10);
  CKLPLayoutTile* b = layout.AddTile(15, 0, 15, 10);
  CKLPLayoutTile* c = layout.AddTile(30, 0, 15, 10);
  CKLPLayoutTile* d = layout.AddTile(8, 10, 15, 10);
  CKLPLayoutTile* e = layout.AddTile(60, 30, 15, 10);

  EXPECT_EQ(layout.FindTileRight(a), b);
  EXPECT_EQ(layout.FindTileLeft(c), b);
  EXPECT_EQ(layout.FindTileLeft(a), nullptr);
  EXPECT_EQ(layout.FindTileBelow(a), d);   // overlapping below
  EXPECT_EQ(layout.FindTileBelow(c), d);   // nothing overlaps: nearest centre across
  EXPECT_EQ(layout.FindTileAbove(d), b);   // both overlap d: the nearer centre
  EXPECT_EQ(layout.FindTileRight(c), e);   // no tile to the right shares c's row: any to the right
  EXPECT_EQ(layout.FindTileRight(d), c);   // touching rows do not overlap; nearest across
  EXPECT_EQ(layout.FindTileAbove(e), c);
  EXPECT_EQ(layout.FindTileLeft(e), d);

  // Without a tile: above and left the last, below and right the first.
  EXPECT_EQ(layout.FindTileAbove(nullptr), e);
  EXPECT_EQ(layout.FindTileLeft(nullptr), e);
  EXPECT_EQ(layout.FindTileBelow(nullptr), a);
  EXPECT_EQ(layout.FindTileRight(nullptr), a);
  CKLPLayoutTile outsider;
  EXPECT_EQ(layout.FindTileRight(&outsider), nullptr);

  EXPECT_TRUE(layout.SelectTileBelow(nullptr));  // selects the last tile
  EXPECT_TRUE(e->IsSelected());
  EXPECT_TRUE(layout.MoveSelectionUp());
  EXPECT_TRUE(c->IsSelected());
  EXPECT_EQ(layout.CountSelected(), 1);
  EXPECT_TRUE(layout.MoveSelectionLeft());
  EXPECT_EQ(layout.GetFirstSelectedTile(), b);
  EXPECT_EQ(layout.GetFocusIndex(), 1);
  EXPECT_TRUE(layout.MoveSelectionLeft());
  EXPECT_FALSE(layout.MoveSelectionLeft());  // nothing left of a: the selection stays
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(layout.CountSelected(), 1);

  CKLPLayout empty;
  EXPECT_FALSE(empty.SelectTileAbove(nullptr));
  EXPECT_EQ(empty.FindTileBelow(nullptr), nullptr);
}

TEST(Layout, TileRectanglesAreTheCellsOfTheNeighbourSearch) {
  CKLPLayout layout;
  CKLPLayoutTile* left = layout.AddTile(0, 20, 10, 10);
  CKLPLayoutTile* right = layout.AddTile(40, 20, 10, 10);
  CKLPLayoutTile* middle = layout.AddTile(20, 0, 10, 10);  // above both, as far from each
  CKLPLayoutTile* twin = layout.AddTile(20, 0, 10, 10);    // the same rectangle as middle
  CKSPCellLayout cells;
  layout.AddTileRectsToCellLayout(&cells);
  ASSERT_EQ(cells.GetCellCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CRect(cells.GetCellRect(i)), CRect(layout.GetTile(i)->m_rect)) << i;
  layout.AddTileRectsToCellLayout(nullptr);

  // Equal distances: the earlier tile in array order, whichever that is now.
  EXPECT_EQ(layout.FindTileBelow(middle), left);
  ASSERT_TRUE(layout.MoveTile(right, 0));
  EXPECT_EQ(layout.FindTileBelow(middle), right);
  // A tile with the same rectangle is never a neighbour of its twin.
  EXPECT_EQ(layout.FindTileRight(middle), right);
  EXPECT_EQ(layout.FindTileAbove(left), middle);
  EXPECT_EQ(layout.FindTileLeft(twin), left);
}
