/*
 * Checks the functions that work on tooth sets: counts and quadrants, selection, matching,
 * mirroring, labels and descriptions. A set holds a chart type and, for permanent and for
 * deciduous teeth, a numbering and a 64-bit mask in which bit i is the tooth at index i. The chart
 * decides how many bits count: human deciduous teeth use 20, the other combinations tested use 32.
 * Most tests run a table of cases, with permanent masks built from tooth numbers and deciduous
 * ones from raw bits.
 */
#include <gtest/gtest.h>

#include "dental/TeethSet.h"

namespace {

// Tooth n becomes bit n - 1, so {16} is the last bit of the upper arch and {17} the first of the
// lower.
std::uint64_t Teeth(std::initializer_list<int> universal) {  // 1-based tooth numbers
  std::uint64_t mask = 0;
  for (int t : universal) mask |= std::uint64_t{1} << (t - 1);
  return mask;
}

// Takes the set by value so that a temporary can be described through a pointer.
CString Describe(TeethSet set, const char* prefix = nullptr, const char* empty = nullptr) {
  CString out;
  DescribeTeethSet(&out, &set, prefix, empty);
  return out;
}

}  // namespace

TEST(TeethSetGeometry, CountsAndMasksPerChartAndDentition) {
  struct Case { std::uint32_t chart; bool permanent; std::uint32_t count, perQuadrant, perArch; std::uint64_t full, q1, q2, q3, q4; };
  // Quadrants are equal runs of bits from the lowest up: with five teeth each, quadrant 2 is 0x1F
  // << 5 = 0x3E0. Charts 3 and 4 keep 32 teeth even when permanent is false.
  const Case cases[] = {
      {0, true, 32, 8, 16, 0xFFFFFFFF, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
      {0, false, 20, 5, 10, 0xFFFFF, 0x1F, 0x3E0, 0x7C00, 0xF8000},
      {3, false, 32, 8, 16, 0xFFFFFFFF, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
      {4, false, 32, 8, 16, 0xFFFFFFFF, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
      {7, false, 20, 5, 10, 0xFFFFF, 0x1F, 0x3E0, 0x7C00, 0xF8000},  // unknown behaves as human
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chart " << c.chart << " permanent " << c.permanent);
    EXPECT_EQ(GetToothCount(c.chart, c.permanent), c.count);
    EXPECT_EQ(GetTeethPerQuadrant(c.chart, c.permanent), c.perQuadrant);
    EXPECT_EQ(GetTeethPerArch(c.chart, c.permanent), c.perArch);
    EXPECT_EQ(GetFullTeethMask(c.chart, c.permanent), c.full);
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 1), c.q1);
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 2), c.q2);
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 3), c.q3);
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 4), c.q4);
    // Quadrants are numbered from 1 to 4; other numbers give an empty mask.
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 0), 0u);
    EXPECT_EQ(GetChartQuadrantMask(c.chart, c.permanent, 5), 0u);
  }
}

TEST(TeethSetSelection, ChangesStayInsideTheDentitionsRange) {
  TeethSet set;
  SelectTooth(&set, false, 19);
  SelectTooth(&set, false, 20);  // human deciduous has 20 teeth
  EXPECT_EQ(set.deciduousMask, 1ull << 19);
  EXPECT_FALSE(IsToothSelected(&set, false, 20));
  ToggleTooth(&set, true, 31);
  // Index 40 would fit the 64-bit mask but lies beyond the 32 teeth, so the toggle does nothing.
  ToggleTooth(&set, true, 40);
  EXPECT_EQ(set.permanentMask, 1ull << 31);
  SetToothSelected(&set, true, 31, false);
  EXPECT_EQ(set.permanentMask, 0u);

  SelectQuadrant(&set, false, 2);
  // Selecting a quadrant adds its bits 5 to 9 and keeps what was selected before.
  EXPECT_EQ(set.deciduousMask, 0x3E0ull | (1ull << 19));
  EXPECT_TRUE(QuadrantHasTeeth(&set, false, 4));
  EXPECT_FALSE(QuadrantHasTeeth(&set, false, 5));
  EXPECT_TRUE(IsToothInQuadrant(&set, false, 5, 2));
  // Index 25 is past the last human deciduous tooth, so it belongs to no quadrant.
  EXPECT_FALSE(IsToothInQuadrant(&set, false, 25, 4));

  TeethSet vet(TeethChartFeline, 0, 0, 0, 0);
  SelectAllTeeth(&vet, false);
  // For this chart the deciduous range is 32 teeth, where a human set would get 0xFFFFF.
  EXPECT_EQ(vet.deciduousMask, 0xFFFFFFFFull);
  ClearTeethSetMasks(&vet);
  EXPECT_FALSE(TeethSetHasTeeth(&vet));
  // Clearing removes the teeth but keeps the chart type.
  EXPECT_EQ(vet.chartType, TeethChartFeline);

  // Null sets are ignored throughout.
  SelectTooth(nullptr, true, 1);
  EXPECT_FALSE(IsToothSelected(nullptr, true, 1));
  EXPECT_FALSE(TeethSetHasTeeth(nullptr));
  EXPECT_FALSE(IsWholeMouth(nullptr));
}

TEST(TeethSetArches, UseTheHumanLayoutAndTheLeftSideQuadrants) {
  EXPECT_TRUE(MasksHaveUpperArchTeeth(Teeth({16}), 0, 0));
  EXPECT_FALSE(MasksHaveUpperArchTeeth(Teeth({17}), 0, 0));
  // The deciduous arches split after index 9, so bit 10 is the first lower tooth.
  EXPECT_TRUE(MasksHaveLowerArchTeeth(0, 1ull << 10, 0));
  EXPECT_FALSE(MasksHaveLowerArchTeeth(0, 1ull << 9, 3));
  // The two dentitions are taken together: the upper tooth is permanent and the lower one
  // deciduous.
  EXPECT_TRUE(MasksHaveBothArches(Teeth({1}), 1ull << 19, 0));
  // The left side is quadrants 2 and 3, permanent numbers 9 to 24 and deciduous indexes 5 to 14.
  // The false cases use the teeth just outside those ranges.
  EXPECT_TRUE(MasksHaveLeftSideTeeth(Teeth({9}), 0));
  EXPECT_TRUE(MasksHaveLeftSideTeeth(Teeth({24}), 0));
  EXPECT_FALSE(MasksHaveLeftSideTeeth(Teeth({8, 25}), 0));
  EXPECT_TRUE(MasksHaveLeftSideTeeth(0, 1ull << 5));
  EXPECT_FALSE(MasksHaveLeftSideTeeth(0, (1ull << 4) | (1ull << 15)));
  EXPECT_TRUE(MasksAreWholeMouth(0xFFFFFFFF, 0, 0));
  // The mask must equal the full one; an extra bit above the chart's teeth already makes it false.
  EXPECT_FALSE(MasksAreWholeMouth(0x1FFFFFFFFull, 0, 0));
  EXPECT_TRUE(MasksAreWholeMouth(0, 0xFFFFF, 0));
  // Chart 2 has 32 deciduous teeth, so the human 20 are not its whole mouth.
  EXPECT_FALSE(MasksAreWholeMouth(0, 0xFFFFF, 2));
}

TEST(TeethSetMatch, ScoresAndCommonCounts) {
  // Permanent teeth score common over union, in either order. The deciduous cases divide by the
  // second set's count instead: {A, B} against {A} gives 1 / 1, the reverse 1 / 2. When both
  // dentitions take part the two scores are averaged, and two empty sets match with 1.0.
  struct Case { std::uint64_t ap, ad, bp, bd; double score; std::uint32_t cp, cd; };
  const std::uint64_t A = 1, B = 2;
  const Case cases[] = {
      {0, 0, 0, 0, 1.0, 0, 0},
      {Teeth({1}), 0, 0, 0, 0.0, 0, 0},
      {0, 0, Teeth({1}), 0, 0.0, 0, 0},
      {0, A | B, 0, A, 1.0, 0, 1},
      {0, A, 0, A | B, 0.5, 0, 1},
      {Teeth({1, 2}), 0, Teeth({1}), 0, 0.5, 1, 0},
      {Teeth({1}), 0, Teeth({1, 2}), 0, 0.5, 1, 0},
      {Teeth({1, 2}), A, Teeth({1}), A | B, 0.5, 1, 1},  // (1/2 + 1/2) / 2
      {0, A, Teeth({3}), 0, 0.0, 0, 0},
      {Teeth({1}), A, 0, 0, 0.0, 0, 0},
      {1ull << 40, 0, 1ull << 40, 0, 0.0, 0, 0},  // bits above the chart count for the union only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ap << " " << c.ad << " / " << c.bp << " " << c.bd);
    // Started at 99 so that an expected 0 proves the counts were written.
    std::uint32_t cp = 99, cd = 99;
    EXPECT_DOUBLE_EQ(ScoreTeethMaskMatch(c.ap, c.ad, c.bp, c.bd, &cp, &cd), c.score);
    EXPECT_EQ(cp, c.cp);
    EXPECT_EQ(cd, c.cd);
  }
  TeethSet a;
  // A null set scores 0.0, although two empty sets score 1.0. The count pointers may be null as
  // well.
  EXPECT_EQ(ScoreTeethSetMatch(&a, nullptr, nullptr, nullptr), 0.0);
  EXPECT_EQ(CountCommonTeeth(nullptr, &a, nullptr, nullptr), 0u);

  // Only indexes in range for both sets are common.
  TeethSet vet(TeethChartCanine, 0, 0, 0, 1ull << 25);
  TeethSet human(TeethChartHuman, 0, 0, 0, 1ull << 25);
  EXPECT_EQ(CountCommonTeeth(&vet, &human, nullptr, nullptr), 0u);
  EXPECT_EQ(CountCommonTeeth(&vet, &vet, nullptr, nullptr), 1u);
}

TEST(TeethSetMirror, IndexesAndSets) {
  // Teeth mirror within their arch: index i becomes 15 - i in the upper arch and 47 - i in the
  // lower, so 20 becomes 27. With 20 teeth the sums are 9 and 29. The last two cases use 32-tooth
  // deciduous charts and follow the first pair.
  struct Case { std::uint32_t index; bool permanent; std::uint32_t chart, mirrored; };
  const Case cases[] = {
      {0, true, 0, 15}, {15, true, 0, 0}, {16, true, 0, 31}, {31, true, 0, 16}, {3, true, 0, 12},
      {20, true, 0, 27}, {0, false, 0, 9}, {10, false, 0, 19}, {4, false, 0, 5}, {0, false, 2, 15},
      {19, false, 4, 28},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MirrorToothIndex(c.index, c.permanent, c.chart), c.mirrored) << c.index << " " << c.permanent;

  std::uint64_t p = 0, d = 0;
  MirrorTeethMasks(Teeth({1, 2, 17}), 1ull | (1ull << 10), &p, &d, 0);
  EXPECT_EQ(p, Teeth({16, 15, 32}));
  EXPECT_EQ(d, (1ull << 9) | (1ull << 19));

  // The target keeps its chart and numbering; in place works.
  TeethSet set(TeethChartHuman, 2, Teeth({4}), 1, 0);
  MirrorTeethSet(&set, &set);
  // Tooth 4 is index 3, which mirrors to index 12, tooth 13.
  EXPECT_EQ(set.permanentMask, Teeth({13}));
  EXPECT_EQ(set.permanentNumbering, 2u);
}

TEST(TeethSetLabels, TablesPerChartAndNumbering) {
  struct Case { std::uint32_t chart, pn, dn; bool permanent; std::uint32_t index; const char* label; };
  // An unknown numbering falls back to numbering 0: 9 still gives "5" and 8 gives "C". Veterinary
  // charts have one table whatever the numbering. A gap or an index past the chart gives an empty
  // string, not null.
  const Case cases[] = {
      {0, 0, 0, true, 0, "1"},       {0, 0, 0, true, 31, "32"},   {0, 1, 0, true, 0, "1-8"},
      {0, 1, 0, true, 9, "2-2"},     {0, 1, 0, true, 31, "4-8"},  {0, 2, 0, true, 16, "38"},
      {0, 9, 0, true, 4, "5"},       {0, 0, 0, false, 19, "T"},   {0, 0, 1, false, 0, "5-5"},
      {0, 0, 2, false, 10, "3E"},    {0, 0, 3, false, 19, "4-E"}, {0, 0, 8, false, 2, "C"},
      {0, 3, 0, true, 1, "2"},       {1, 2, 3, true, 0, "109/10"}, {3, 0, 0, false, 31, "410/11"},
      {2, 0, 0, true, 19, ""},       {2, 0, 0, false, 28, ""},    {2, 0, 0, true, 31, "409"},
      {4, 0, 0, true, 7, "1"},       {4, 0, 0, false, 15, "10/11"}, {0, 0, 0, false, 20, ""},
      {0, 0, 0, true, 32, ""},       {1, 0, 0, true, 32, ""},     {4, 0, 0, false, 32, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(GetToothLabel(c.chart, c.pn, c.dn, c.permanent, c.index), c.label)
        << c.chart << " " << c.pn << " " << c.dn << " " << c.permanent << " " << c.index;
}

TEST(TeethSetText, ListsLabelsWithSeparatorAndPrefix) {
  TeethSet set(0, 0, Teeth({1, 2}), 0, 1);
  // Starts with text in it to show that the call replaces the content and does not append.
  CString out = "old";
  ListTeethLabels(&out, &set, nullptr, ",");
  EXPECT_STREQ(out, "1, 2, A");
  // A space follows the separator even when that is empty, and the prefix stands before each
  // label.
  ListTeethLabels(&out, &set, "#", "");
  EXPECT_STREQ(out, "#1 #2 #A");
  TeethSet none;
  ListTeethLabels(&out, &none, "#", ",");
  // The text from the call before is cleared, and no prefix is written for an empty set.
  EXPECT_STREQ(out, "");
}

TEST(TeethSetText, Describes) {
  const std::uint64_t q1to8 = Teeth({1, 2, 3, 4, 5, 6, 7, 8});
  // The constructor takes the chart, then numbering and mask for the permanent teeth, then the
  // same for the deciduous ones.
  struct Case { TeethSet set; const char* prefix; const char* empty; const char* text; };
  // A full mask gives the whole-mouth text; otherwise complete quadrants come first and single
  // teeth after them. 0x1FFFFFFFF has one bit too many for a whole mouth, so its four quadrants
  // are named and the extra bit is dropped. On chart 3 a quadrant has eight teeth, so 0x1F is
  // listed tooth by tooth. An empty fallback text counts as none given.
  const Case cases[] = {
      {TeethSet(0, 0, 0, 0, 0), nullptr, nullptr, "<No Associations>"},
      {TeethSet(0, 0, 0, 0, 0), nullptr, "", "<No Associations>"},
      {TeethSet(0, 0, 0, 0, 0), nullptr, "nothing", "nothing"},
      {TeethSet(0, 0, 0xFFFFFFFF, 0, 0), nullptr, nullptr, "<Whole Mouth>"},
      {TeethSet(0, 0, 0, 0, 0xFFFFF), nullptr, nullptr, "<Whole Mouth>"},
      {TeethSet(0, 0, 0x1FFFFFFFFull, 0, 0), nullptr, nullptr, "Q1, Q2, Q3, Q4"},
      {TeethSet(0, 0, q1to8 | Teeth({10}), 0, 0), nullptr, nullptr, "Q1, 10"},
      {TeethSet(0, 1, q1to8 | Teeth({10}), 0, 0), nullptr, nullptr, "Q1, 2-2"},
      {TeethSet(0, 0, Teeth({3, 12}), 0, 0), "#", nullptr, "#3, #12"},
      {TeethSet(0, 0, 0, 0, 0x1F), nullptr, nullptr, "Q1"},
      {TeethSet(3, 0, 0, 0, 0x1F), nullptr, nullptr, "109/10, 108, 107, 106, 104/5"},
      // A whole deciduous quadrant hides the permanent teeth of that quadrant.
      {TeethSet(0, 0, Teeth({2, 9, 20}), 0, 0x7C00), nullptr, nullptr, "Q3, 2, 9"},
      {TeethSet(0, 0, Teeth({1}), 0, 1ull << 19), nullptr, nullptr, "1, T"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Describe(c.set, c.prefix, c.empty), c.text);

  CString out = "old";
  // A null set gives an empty text; the fallback "x" is for a set without teeth.
  DescribeTeethSet(&out, nullptr, nullptr, "x");
  EXPECT_STREQ(out, "");
  // The masks can be described without a set, with the numberings passed last; permanent numbering
  // 2 labels tooth 17 as "38".
  DescribeTeethMasks(&out, Teeth({17}), 0, TeethChartHuman, nullptr, 2, 0);
  EXPECT_STREQ(out, "38");
}
