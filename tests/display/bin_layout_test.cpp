// The layout of the full-mouth series that the build puts in Bin.
#include <gtest/gtest.h>

#include "dental/KSPToothProgression.h"
#include "dental/TeethSet.h"
#include "display/KLPLayout.h"
#include "display/KLPLayoutBuilder.h"
#include "support/Translator.h"

namespace {

std::uint64_t Teeth(std::initializer_list<int> universal) {
  std::uint64_t mask = 0;
  for (int t : universal) mask |= std::uint64_t{1} << (t - 1);
  return mask;
}

}  // namespace

TEST(BinData, FullMouthSeriesLaysOutOneTilePerShot) {
  CKSPToothProgression fmx;
  ASSERT_TRUE(fmx.LoadFromFile("Bin\\Full Mouth Series.Progression")) << GetLastErrorText().GetString();
  CKLPLayoutBuilder builder;
  for (int i = 0; i < fmx.m_entries.GetSize(); ++i) {
    const _KSPToothProgressionEntry& e = fmx.m_entries[i];
    builder.AddShot(i, e.sensorOrientation == 1 || e.sensorOrientation == 2, e.captureType == 1 ? 2 : 0, nullptr,
                    0, 0, e.teeth.permanentMask, e.teeth.deciduousMask, "", "", e.sensorOrientation, 0, 0, 0);
  }
  CKLPLayout layout;
  ASSERT_TRUE(builder.BuildLayout(&layout, false, false, 4));
  ASSERT_EQ(layout.GetTileCount(), 18);
  // Tiles of one row never overlap.
  for (int i = 0; i < 18; ++i)
    for (int j = i + 1; j < 18; ++j) {
      RECT a = layout.GetTile(i)->m_rect, b = layout.GetTile(j)->m_rect, overlap;
      EXPECT_FALSE(IntersectRect(&overlap, &a, &b)) << i << " " << j;
    }
  // Every shot's own teeth find its tile.
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(layout.FindBestMatchingTile("IO", 0, 0, fmx.m_entries[i].teeth.permanentMask, 0, 0.25),
              layout.GetTile(i));
  // A single tooth finds a tile that holds it.
  for (int tooth = 1; tooth <= 32; ++tooth) {
    CKLPLayoutTile* tile = layout.FindBestMatchingTile(nullptr, 0, 0, Teeth({tooth}), 0, 0.25);
    ASSERT_NE(tile, nullptr) << tooth;
    EXPECT_TRUE(IsToothInMask(tile->m_permanentMask, tooth - 1)) << tooth;
  }
}
