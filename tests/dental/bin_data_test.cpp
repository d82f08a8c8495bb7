// The definition and progression files that the build puts in Bin beside
// the module.
#include <gtest/gtest.h>

#include "dental/BodyChartDefinitionSet.h"
#include "dental/KSPToothProgression.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "support/Translator.h"

namespace {

// Puts tooth n at bit n - 1, so {1, 2} gives 0x3 and {8} gives 0x80. A number listed twice sets
// the same bit again. Numbers must stay within 1 to 64, because a shift outside 0 to 63 is
// undefined.
std::uint64_t Teeth(std::initializer_list<int> universal) {
  std::uint64_t mask = 0;
  for (int t : universal) mask |= std::uint64_t{1} << (t - 1);
  return mask;
}

// The path is relative, so the working directory must be the one that holds Bin. EXPECT is used
// because an ASSERT cannot leave a function that returns a value; after a failed load the test
// goes on with whatever the object holds.
CKSPToothProgression Load(const char* name) {
  CKSPToothProgression progression;
  std::string path = std::string("Bin\\") + name;
  EXPECT_TRUE(progression.LoadFromFile(path.c_str())) << GetLastErrorText().GetString();
  return progression;
}

}  // namespace

TEST(BinData, TeethDefinitionsGiveEveryToothAnOutline) {
  TeethDefinitionSet set;
  ASSERT_TRUE(set.LoadFromFile("Bin\\KSP_TeethDefinition.TDF")) << GetLastErrorText().GetString();
  for (int slot = 0; slot < 6; ++slot) {
    const TeethDefinition& d = set.m_definitions[slot];
    // The count must be right before the loop below indexes m_teeth, so a wrong one stops the test
    // here.
    ASSERT_EQ(d.GetToothCount(), slot == 1 ? 20u : 32u) << slot;
    for (std::uint32_t i = 0; i < d.GetToothCount(); ++i) {
      const TeethDefinitionTooth& tooth = d.m_teeth[i];
      EXPECT_EQ(tooth.m_index, i) << slot;
      // Feline and equine charts have no tooth at indexes 19 and 28.
      bool gap = (slot == 3 || slot == 5) && (i == 19 || i == 28);
      EXPECT_EQ(tooth.m_noOutline, gap ? 1u : 0u) << slot << " " << i;
      EXPECT_EQ(tooth.m_outline.IsEmpty(), gap) << slot << " " << i;
    }
  }
  // Every record kind appears: outlines mirror their sources.
  const TeethDefinition& adult = set.m_definitions[0];
  // These three positions are labels 16, 17 and 32, since the vector counts from 0.
  EXPECT_EQ(adult.m_teeth[15].m_reflection, ToothReflectionLeftRight);
  EXPECT_EQ(adult.m_teeth[16].m_reflection, ToothReflectionBoth);
  EXPECT_EQ(adult.m_teeth[31].m_reflection, ToothReflectionTopBottom);
  CKSPRealRect first = adult.m_teeth[0].m_outline.GetBounds();
  CKSPRealRect last = adult.m_teeth[31].m_outline.GetBounds();
  // A top-bottom mirror negates y and swaps the two edges: bounds of -1 to 0.5 become -0.5 to 1,
  // so the new top is the old bottom with its sign changed.
  EXPECT_DOUBLE_EQ(last.top, -first.bottom);
  EXPECT_EQ(set.m_definitions[4].m_real, 0u);
}

TEST(BinData, BodyChartDefinitionHoldsBothCharts) {
  BodyChartDefinitionSet set;
  ASSERT_TRUE(set.LoadFromFile("Bin\\KSP_BodyChartDefinition.TDF")) << GetLastErrorText().GetString();
  EXPECT_EQ(set.m_definitions[0].m_bodyParts.size(), 13u);
  EXPECT_EQ(set.m_definitions[1].m_bodyParts.size(), 8u);
  EXPECT_EQ(set.m_definitions[1].m_flipY, 1u);
}

TEST(BinData, Progressions) {
  CKSPToothProgression fmx = Load("Full Mouth Series.Progression");
  EXPECT_EQ(fmx.m_entries.GetSize(), 18);
  EXPECT_STREQ(fmx.m_name, "Full Mouth Series");
  CKSPToothProgression bw = Load("Bite-Wings.Progression");
  EXPECT_EQ(bw.m_entries.GetSize(), 4);
  CKSPToothProgression mixed = Load("Mixed Capture.Progression");
  EXPECT_TRUE(mixed.HasPromptedEntries());
  EXPECT_TRUE(mixed.HasContinuousEntries());
  EXPECT_TRUE(mixed.HasShotPromptEntries());
  EXPECT_TRUE(mixed.HasDeciduousTeeth());
  EXPECT_STREQ(mixed.m_textAssociations.GetText(1), "Central incisors");
  CKSPToothProgression canine = Load("Canine Survey.Progression");
  EXPECT_EQ(canine.m_entries[0].teeth.chartType, TeethChartCanine);

  CString name;
  // The name is read straight from the path here, with no progression object loaded.
  ReadProgressionName(&name, "Bin\\Sensor_Orientation_Map.Progression");
  EXPECT_STREQ(name, "Sensor Orientation Map");
}

TEST(BinData, OrientationMapOrientsByTeeth) {
  CKSPToothProgression map = Load("Sensor_Orientation_Map.Progression");
  // Permanent masks are built from tooth numbers and deciduous ones from raw bits, so 1u << 3 is
  // the fourth deciduous tooth, not the third.
  struct Case { std::uint64_t permanent, deciduous; std::uint32_t orientation; };
  const Case cases[] = {
      {Teeth({8}), 0, SensorOrientationUp},        {Teeth({24}), 0, SensorOrientationDown},
      {Teeth({1, 2}), 0, SensorOrientationRight},  {Teeth({14, 15, 18, 19}), 0, SensorOrientationLeft},
      {0, 1u << 3, SensorOrientationUp},           {0, 1u << 19, SensorOrientationRight},
      {Teeth({7, 8, 9, 3}), 0, SensorOrientationUp},
  };
  // A failure prints just the permanent mask, so both deciduous cases show 0 and are told apart by
  // the expected orientation.
  for (const Case& c : cases)
    EXPECT_EQ(map.GetOrientationForMasks(c.permanent, c.deciduous), c.orientation) << std::hex << c.permanent;
}
