/*
 * Loads small body chart texts and checks both what a good text yields and how a bad one is
 * refused. The fixture writes each text to a scratch file, blanks the last error and loads into
 * one shared set, where slot 0 is the human chart and slot 1 the veterinary one. A test then reads
 * the result, the error text and code, and the parts left in the slots. Name lookup is checked
 * apart from this, with no file involved.
 */
#include <gtest/gtest.h>

#include "common/ScratchFolder.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/DefinitionText.h"
#include "support/Translator.h"

namespace {

// A part is a name, a side word and a polygon count, then for each polygon a point count and its x
// y pairs: "1 4 0 0 4 0 4 4 0 4" is one polygon of four points. The lower-case "arm left" shows
// that case does not matter.
const char kHuman[] =
    "HUMAN VERSION 2 REAL NONE\n"
    "SKULL NA 1 4 0 0 4 0 4 4 0 4\n"
    "arm left 1 4 10 0 12 0 12 4 10 4\n"
    "ENDDEFINITION\n";
// The first polygon lists its points between at signs instead of giving a count. The word after
// the closing sign is passed over, and the second polygon then starts with its count of 3.
const char kVeterinary[] =
    "VETGENERAL VERSION 2 INTEGER FLIPX\n"
    "LEG RIGHT 2 @ 0 0 2 0 2 2 @ x 3 0 0 1 1 2 2\n"
    "EndDefinition\n";

class BodyChartFile : public testing::Test {
protected:
  bool Load(const std::string& text) {
    std::string path = m_folder.File("KSP_BodyChartDefinition.TDF");
    WriteText(path, text);
    // Blanked so that any text read afterwards comes from this load and not from an earlier one in
    // the same test.
    AssignLastErrorText("");
    return m_set.LoadFromFile(path.c_str());
  }
  // Meant for texts whose human part is bad: it expects slot 0 to end up without parts, not just a
  // false result.
  void ExpectRefused(const std::string& human, const char* text, unsigned code = 16) {
    SCOPED_TRACE(human);
    EXPECT_FALSE(Load(human));
    EXPECT_STREQ(GetLastErrorText(), text);
    EXPECT_EQ(GetLastErrorCode(), code);
    EXPECT_TRUE(m_set.m_definitions[0].m_bodyParts.empty());
  }

  ScratchFolder m_folder;
  BodyChartDefinitionSet m_set;
};

}  // namespace

TEST_F(BodyChartFile, LoadsBothChartsNormalizedAsOneOutline) {
  ASSERT_TRUE(Load(std::string(kHuman) + kVeterinary));
  const BodyChartDefinition& human = m_set.m_definitions[0];
  ASSERT_EQ(human.m_bodyParts.size(), 2u);
  EXPECT_EQ(human.m_bodyParts[0]->m_code, 1u);
  EXPECT_EQ(human.m_bodyParts[0]->m_side, BodyPartSideNone);
  EXPECT_EQ(human.m_bodyParts[1]->m_code, 25u);
  EXPECT_EQ(human.m_bodyParts[1]->m_side, BodyPartSideLeft);

  // Together 0..12 by 0..4: scale 2 / 12, centre (6, 2); the gap stays.
  CKSPRealRect skull = human.m_bodyParts[0]->m_outline.GetBounds();
  CKSPRealRect arm = human.m_bodyParts[1]->m_outline.GetBounds();
  EXPECT_DOUBLE_EQ(skull.left, -1.0);
  EXPECT_DOUBLE_EQ(arm.right, 1.0);
  // The skull ends at (4 - 6) / 6 and the arm starts at (10 - 6) / 6, so the gap of 6 units
  // becomes 1.0. Normalizing each part by itself would lose it.
  EXPECT_DOUBLE_EQ(arm.left - skull.right, 6.0 / 6.0);
  EXPECT_DOUBLE_EQ(skull.top, -2.0 / 6.0);
  EXPECT_DOUBLE_EQ(skull.bottom, 2.0 / 6.0);

  const BodyChartDefinition& vet = m_set.m_definitions[1];
  EXPECT_EQ(vet.m_species, 1u);
  EXPECT_EQ(vet.m_real, 0u);
  EXPECT_EQ(vet.m_flipX, 1u);
  ASSERT_EQ(vet.m_bodyParts.size(), 1u);
  EXPECT_EQ(vet.m_bodyParts[0]->m_code, 24u);
  EXPECT_EQ(vet.m_bodyParts[0]->m_side, BodyPartSideRight);
  const CKSPVectorObject& leg = vet.m_bodyParts[0]->m_outline;
  ASSERT_EQ(leg.GetEntryCount(), 2);
  EXPECT_EQ(leg.GetEntry(0)->GetPointCount(), 3);
  EXPECT_EQ(leg.GetEntry(1)->GetPointCount(), 3);
  EXPECT_DOUBLE_EQ(leg.GetEntry(0)->GetPoint(1).x, -1.0);  // (2, 0) -> (1, -1), flipped left-right
  // FLIPX leaves y alone, so the -1 from centring keeps its sign.
  EXPECT_DOUBLE_EQ(leg.GetEntry(0)->GetPoint(1).y, -1.0);

  BodyChartDefinitionSet copy;
  copy.m_definitions[0] = human;
  EXPECT_EQ(copy.m_definitions[0].m_bodyParts.size(), 2u);
}

TEST_F(BodyChartFile, BadDefinitionsFailTheLoad) {
  // A good header and end word are not enough; at least one part is required.
  ExpectRefused("HUMAN VERSION 2 REAL NONE ENDDEFINITION\n", "The body chart definition holds no body parts");
  ExpectRefused("HUMAN VERSION 2 REAL NONE TAIL NA 1 2 0 0 1 1 ENDDEFINITION\n",
                "Unknown body part encountered 'TAIL'");
  // A polygon count of 0 and a count that is not a number are refused with different texts.
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP LEFT 0 ENDDEFINITION\n",
                "A NULL definition was specified for one of the body parts");
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP LEFT none\n", "Unable to read number of BodyChart objects");
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP", "Missing left,right,NA definition");
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP LEFT 1 2 0 0 1", "Invalid point definition");
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP LEFT 1 2 0 0 1 1", "Missing BodyChart label");
  ExpectRefused("HUMAN VERSION 2 REAL NONE HIP LEFT 1 two", "Unable to read number of points");
  // Unrecognized header words give code 16 in this loader, while the tooth definition loader gives
  // 4 for them.
  ExpectRefused("CANINE VERSION 2 REAL NONE", "Unrecognized species specified (CANINE)");
  // The text quotes the keyword VERSION, not the number that was refused.
  ExpectRefused("HUMAN VERSION 1 REAL NONE", "Unrecognized version (VERSION)");
  ExpectRefused("HUMAN VERSION 2 POLAR NONE", "Unrecognized real/integer type (POLAR)");
  // An overlong word is reported as a missing label instead of being cut short and looked up.
  ExpectRefused(std::string("HUMAN VERSION 2 REAL NONE ") + std::string(2024, 'A'), "Missing BodyChart label");

  // The human chart stays when the veterinary one fails.
  EXPECT_FALSE(Load(std::string(kHuman) + "VETGENERAL VERSION 2 REAL NONE"));
  EXPECT_EQ(m_set.m_definitions[0].m_bodyParts.size(), 2u);
  EXPECT_TRUE(m_set.m_definitions[1].m_bodyParts.empty());
  EXPECT_STREQ(GetLastErrorText(), "Missing BodyChart label");

  // A file that does not exist gets the text for a NULL filename, with its own code. The human
  // chart kept by the load above is gone afterwards, so the set is emptied even when nothing can
  // be read.
  EXPECT_FALSE(m_set.LoadFromFile(m_folder.File("missing.TDF").c_str()));
  EXPECT_STREQ(GetLastErrorText(), "NULL filename specified");
  EXPECT_EQ(GetLastErrorCode(), 0x10000005u);
  EXPECT_TRUE(m_set.m_definitions[0].m_bodyParts.empty());
}

TEST(BodyPartCodes, NamesInAnyCase) {
  struct Case { const char* name; std::uint32_t code; };
  // The whole name must match: ARM is 25 but ARMS is 0, the value for an unknown, empty or null
  // name.
  const Case cases[] = {{"SKULL", 1}, {"coccyx", 9}, {"Chest", 10}, {"ANKLE", 19}, {"EXTREMITY", 21},
                        {"ARM", 25},  {"ARMS", 0},   {"", 0},       {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetBodyPartCode(c.name), c.code) << (c.name ? c.name : "null");
}
