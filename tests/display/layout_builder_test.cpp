/*
 * Checks where CKLPLayoutBuilder puts the tile of each shot, given its teeth and orientation. Most
 * tests pass a list of Shot to Build, which numbers the shots by position, and compare the
 * finished layout through ExpectTiles; those that need other indexes, texts or repeat counts drive
 * the builder directly. In the expected rectangles a flat shot measures 15 x 10 and an upright one
 * 10 x 15.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/KLPLayout.h"
#include "display/KLPLayoutBuilder.h"

namespace {

// Tooth t sets bit t - 1, so teeth 3 and 30 give 0x20000004. Numbers start at 1; 0 would shift by
// a negative amount.
std::uint64_t Teeth(std::initializer_list<int> universal) {
  std::uint64_t mask = 0;
  for (int t : universal) mask |= std::uint64_t{1} << (t - 1);
  return mask;
}

struct Shot {
  std::uint64_t permanent;
  std::uint64_t deciduous;
  std::uint32_t orientation;  // 1 and 2 are upright
  std::uint32_t captureType = 0;
};

// As the progression capture dialog builds its layout.
CKLPLayout& Build(CKLPLayout& layout, const std::vector<Shot>& shots, bool placeholders = false) {
  CKLPLayoutBuilder builder;
  for (size_t i = 0; i < shots.size(); ++i) {
    const Shot& s = shots[i];
    builder.AddShot(i, s.orientation == 1 || s.orientation == 2, s.captureType == 1 ? 2 : 0, nullptr, 0, 0,
                    s.permanent, s.deciduous, "", "", s.orientation, 0, 0, 0);
  }
  builder.BuildLayout(&layout, placeholders, false, 4);
  return layout;
}

// In expected, right and bottom hold a width and a height, not edges: {15, 0, 15, 10} spans x from
// 15 to 30. Tiles must come in shot order, with the index as ID.
void ExpectTiles(const CKLPLayout& layout, const std::vector<RECT>& expected) {
  ASSERT_EQ(layout.GetTileCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const CKLPLayoutTile* tile = layout.GetTile(static_cast<int>(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(tile->GetID(), i);
    const RECT& r = tile->m_rect;
    const RECT& e = expected[i];  // x, y, width, height
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right - r.left, e.right);
    EXPECT_EQ(r.bottom - r.top, e.bottom);
  }
}

}  // namespace

TEST(LayoutColumns, ByTeethAndRowKind) {
  struct Case { std::uint64_t permanent, deciduous; std::uint32_t row; int column; };
  // Opposing teeth share a column: 3 and 30 give 2, 14 and 19 give 13. Deciduous bits 4 and 15
  // likewise both give 4. Row 2 ignores upper teeth, so tooth 3 gives 0 there, as does a shot
  // without teeth. With teeth 12 and 5 the leftmost decides, giving 4.
  const Case cases[] = {
      {Teeth({1}), 0, 0, 0},  {Teeth({32}), 0, 0, 0}, {Teeth({3}), 0, 0, 2},   {Teeth({30}), 0, 0, 2},
      {Teeth({14}), 0, 0, 13}, {Teeth({19}), 0, 0, 13}, {Teeth({30}), 0, 2, 2}, {Teeth({3}), 0, 2, 0},
      {0, 1u << 4, 0, 4},    {0, 1u << 15, 0, 4},    {0, 1u << 15, 2, 4},    {0, 1u << 4, 2, 0},
      {Teeth({12, 5}), 0, 1, 4}, {0, 0, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TeethToLayoutColumn(c.permanent, c.deciduous, c.row), c.column)
        << std::hex << c.permanent << " " << c.deciduous << " row " << c.row;
}

TEST(LayoutBuilder, ShotsWithoutTeethLineUpInTheLastRow) {
  CKLPLayout layout;
  Build(layout, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  ExpectTiles(layout, {{0, 0, 15, 10}, {15, 0, 15, 10}, {30, 0, 15, 10}});
  EXPECT_STREQ(layout.GetTile(0)->m_modality, "IO");
}

// The upper row is 30 wide and the lower 15. Half the spare width is 7.5, and the expected left
// edge of 5 is that taken down to a multiple of 5.
TEST(LayoutBuilder, SameTeethPushTheSecondShotRight) {
  CKLPLayout layout;
  Build(layout, {{Teeth({3}), 0, 0}, {Teeth({3}), 0, 0}, {Teeth({30}), 0, 0}});
  // The lower shot follows the push, then the rows are centred on each other.
  ExpectTiles(layout, {{0, 0, 15, 10}, {15, 0, 15, 10}, {5, 10, 15, 10}});
}

// Both teeth belong to column 2, yet the tiles start at x 0 because the empty columns before it
// take no width.
TEST(LayoutBuilder, UnusedColumnsAreRemoved) {
  CKLPLayout layout;
  Build(layout, {{Teeth({3}), 0, 0}, {Teeth({30}), 0, 0}});
  ExpectTiles(layout, {{0, 0, 15, 10}, {0, 10, 15, 10}});
}

TEST(LayoutBuilder, LowerRowSharesTheBottomEdge) {
  CKLPLayout layout;
  // The upright tile is 15 high and the flat one 10, so the flat one starts at y 5 for both to end
  // at 15.
  Build(layout, {{Teeth({30}), 0, 1}, {Teeth({25}), 0, 0}});
  ExpectTiles(layout, {{0, 0, 10, 15}, {10, 5, 15, 10}});
}

TEST(LayoutBuilder, UprightLeftSideShotsMoveRight) {
  CKLPLayout layout;
  // Teeth 8 and 9 share column 7; the left-side shot starts a grid unit later.
  Build(layout, {{Teeth({8}), 0, 1}, {Teeth({9}), 0, 1}});
  ExpectTiles(layout, {{0, 0, 10, 15}, {10, 0, 10, 15}});
}

TEST(LayoutBuilder, RowsStackUpperBothLowerOther) {
  CKLPLayout layout;
  // Tiles keep shot order, so the expected tops run from the last row up: all 32 teeth at 30,
  // lower at 20, both arches at 10, upper at 0.
  Build(layout, {{0xFFFFFFFF, 0, 0}, {Teeth({30}), 0, 0}, {Teeth({3, 30}), 0, 0}, {Teeth({3}), 0, 0}});
  ExpectTiles(layout, {{0, 30, 15, 10}, {0, 20, 15, 10}, {0, 10, 15, 10}, {0, 0, 15, 10}});
}

TEST(LayoutBuilder, PlaceholdersTakeRoomButNeverBecomeTiles) {
  CKLPLayout without, with;
  Build(without, {{Teeth({3}), 0, 0}, {0, 0, 0}});
  Build(with, {{Teeth({3}), 0, 0}, {0, 0, 0}}, true);
  ExpectTiles(without, {{0, 0, 15, 10}, {0, 10, 15, 10}});
  // Tooth 14 holds a place beside tooth 3, so the last row centres under both.
  ExpectTiles(with, {{0, 0, 15, 10}, {5, 10, 15, 10}});
}

TEST(LayoutBuilder, TilesFollowShotOrderAndCarryTheShot) {
  CKLPLayoutBuilder builder;
  // Added in the order 2, 0, 1 to show that the index, not the order of the calls, decides a
  // tile's position.
  builder.AddShot(2, false, 0, nullptr, 0, 0, Teeth({30}), 0, "a", "b", 4, 0, 0, 0);
  builder.AddShot(0, true, 2, nullptr, 0, 0, 0, 0, "", "", 1, 0, 0, 0);
  builder.AddShot(1, false, 0, nullptr, 0, 0, Teeth({3}), 0, "", "", 0, 0, 0, 0);
  CKLPLayout layout;
  // This tile must be gone afterwards: BuildLayout replaces what the layout held, so the count is
  // 3 and not 4.
  layout.AddTile(0, 0, 1, 1);
  EXPECT_TRUE(builder.BuildLayout(&layout, false, false, 4));
  ASSERT_EQ(layout.GetTileCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layout.GetTile(i)->GetID(), static_cast<std::uint64_t>(i));
  EXPECT_EQ(layout.GetTile(0)->m_kind, 2u);
  EXPECT_EQ(layout.GetTile(0)->GetSensorOrientation(), 1u);
  EXPECT_EQ(layout.GetTile(2)->m_permanentMask, Teeth({30}));
  EXPECT_STREQ(layout.GetTile(2)->m_text2, "b");
  EXPECT_EQ(layout.GetTile(2)->GetSensorOrientation(), 4u);
}

TEST(LayoutBuilder, OnlyShotIndexesUpToTheLowWordOfTheHighestBecomeTiles) {
  CKLPLayout layout;
  {
    CKLPLayoutBuilder builder;
    // The highest index has 1 as its low 32 bits, so tiles are made only up to index 1. The shot
    // with index 1 gets one; 0x100000001 itself lies beyond.
    builder.AddShot(0x100000001ull, false, 0, nullptr, 0, 0, 0, 0, "", "", 0, 0, 0, 0);
    builder.AddShot(1, false, 0, nullptr, 0, 0, 0, 0, "", "", 0, 0, 0, 0);
    EXPECT_TRUE(builder.BuildLayout(&layout, false, false, 4));
    ASSERT_EQ(layout.GetTileCount(), 1);
    EXPECT_EQ(layout.GetTile(0)->GetID(), 1u);
  }
  {
    CKLPLayoutBuilder builder;
    // The low 32 bits of this index are negative as a signed int, so not even shot 0 becomes a
    // tile. The build fails and also leaves the layout without the tile from the block above.
    builder.AddShot(0x80000000ull, false, 0, nullptr, 0, 0, 0, 0, "", "", 0, 0, 0, 0);
    builder.AddShot(0, false, 0, nullptr, 0, 0, 0, 0, "", "", 0, 0, 0, 0);
    EXPECT_FALSE(builder.BuildLayout(&layout, false, false, 4));
    EXPECT_EQ(layout.GetTileCount(), 0);
  }
  CKLPLayoutBuilder empty;
  EXPECT_FALSE(empty.BuildLayout(&layout, true, true, 4));
}

TEST(LayoutBuilder, RepeatedGridForOneRepeatedShot) {
  CKLPLayoutBuilder builder;
  builder.AddShot(10, true, 0, nullptr, 0, 0, Teeth({3}), 0, "", "", 1, 0, 0, 0);
  // Tooth 3 puts the shot in the upper-arch row, where it is the only cell. The count is set on
  // the cell itself, before BuildLayout reads it.
  builder.GetRow(LayoutRowUpperArch).m_cells[0]->m_repeatCount = 5;
  CKLPLayout layout;
  EXPECT_TRUE(builder.BuildLayout(&layout, false, true, 2));
  ASSERT_EQ(layout.GetTileCount(), 5);
  // The last argument, 2, is the number of columns, and each tile is 2 x 3. Tile 3 is therefore in
  // column 3 % 2 = 1 and row 3 / 2 = 1, at (2, 3), with ID 10 + 3 = 13.
  const int columns[5] = {0, 2, 0, 2, 0}, rows[5] = {0, 0, 3, 3, 6};
  for (int j = 0; j < 5; ++j) {
    const CKLPLayoutTile* tile = layout.GetTile(j);
    EXPECT_EQ(tile->GetID(), 10u + j);
    EXPECT_EQ(tile->m_rect.left, columns[j]);
    EXPECT_EQ(tile->m_rect.top, rows[j]);
    EXPECT_EQ(tile->m_rect.right - tile->m_rect.left, 2);
    EXPECT_EQ(tile->m_rect.bottom - tile->m_rect.top, 3);
  }
}
