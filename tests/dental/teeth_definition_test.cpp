/*
 * Loads tooth definition texts into a set of six slots and checks the outlines, the reflections
 * and the errors. The fixture writes a text to a scratch file, blanks the last error and loads
 * into one shared set, so result, error and slots can be read together. Both human definitions
 * must be read for a load to succeed, which is why the adult helper adds a deciduous one; a bad
 * veterinary definition costs just its own slot. Labels in the text count from 1, positions in the
 * code from 0.
 */
#include <gtest/gtest.h>

#include "common/ScratchFolder.h"
#include "dental/DefinitionText.h"
#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "support/Translator.h"

namespace {

// Edges are compared one by one with EXPECT, so a failure shows each edge that is off.
void ExpectBounds(const CKSPVectorObject& outline, double l, double t, double r, double b) {
  CKSPRealRect bounds = outline.GetBounds();
  EXPECT_DOUBLE_EQ(bounds.left, l);
  EXPECT_DOUBLE_EQ(bounds.top, t);
  EXPECT_DOUBLE_EQ(bounds.right, r);
  EXPECT_DOUBLE_EQ(bounds.bottom, b);
}

class TeethDefinitionFile : public testing::Test {
protected:
  // Loads the text; the result, with the last-error text and code kept.
  bool Load(const std::string& text) {
    std::string path = m_folder.File("KSP_TeethDefinition.TDF");
    WriteText(path, text);
    // Blanked so that a text found later belongs to this load.
    AssignLastErrorText("");
    return m_set.LoadFromFile(path.c_str());
  }
  // A human adult definition with some records replaced, then a deciduous one.
  bool LoadAdult(const std::function<std::string(int)>& record, const std::string& flip = "NONE",
                 const std::string& coordinates = "REAL") {
    // The callback gets a position from 0 and returns an empty string to keep the standard record
    // there; a null callback keeps them all.
    return Load(TeethDefinitionText("HUMAN", "ADULT", flip, record, coordinates) +
                TeethDefinitionText("HUMAN", "DECIDUOUS"));
  }
  // Position 0 is label 1. The call to at() throws when the load left too few teeth, instead of
  // reading past the end.
  const TeethDefinitionTooth& Adult(int position) { return m_set.m_definitions[0].m_teeth.at(position); }

  ScratchFolder m_folder;
  TeethDefinitionSet m_set;
};

}  // namespace

TEST_F(TeethDefinitionFile, LoadsAllSixDentitionsIntoTheirSlots) {
  ASSERT_TRUE(Load(AllTeethDefinitions()));
  // Human takes two slots, adult and deciduous, so species 1 to 4 each sit one slot higher than
  // their number.
  const std::uint32_t species[6] = {0, 0, 1, 2, 3, 4};  // feline slot 3, canine slot 4
  for (int slot = 0; slot < 6; ++slot) {
    const TeethDefinition& d = m_set.m_definitions[slot];
    EXPECT_EQ(d.m_species, species[slot]) << slot;
    EXPECT_EQ(d.GetToothCount(), slot == 1 ? 20u : 32u) << slot;
    EXPECT_EQ(d.m_version, 2u);
    EXPECT_EQ(d.m_real, 1u);
  }
  EXPECT_EQ(m_set.m_definitions[1].m_deciduous, 1u);
  EXPECT_EQ(m_set.m_definitions[1].m_teeth[19].m_index, 19u);  // label T
  EXPECT_EQ(m_set.GetDefinition(TeethChartFeline, true), &m_set.m_definitions[3]);
  // An unknown chart type gives null, so callers need to check the result.
  EXPECT_EQ(m_set.GetDefinition(9, true), nullptr);
  ExpectBounds(m_set.m_definitions[5].m_teeth[0].m_outline, -1, -1, 1, 1);

  TeethDefinitionSet copy;
  copy = m_set;
  // The original is emptied before the copy is examined, so outlines shared between the two would
  // be lost here.
  m_set.Clear();
  EXPECT_EQ(copy.m_definitions[4].GetToothCount(), 32u);
  EXPECT_FALSE(copy.m_definitions[4].m_teeth[3].m_outline.IsEmpty());
}

TEST_F(TeethDefinitionFile, NormalizesAndFlipsOutlines) {
  // The record reads: label 1, S for points given here, one polygon, four points. The 10 by 20
  // rectangle is scaled by 2 / 20, which gives half-extents of 0.5 and 1.
  auto record = [](int i) { return i == 0 ? std::string("1 S 1 4 0 0 10 0 10 20 0 20\n") : std::string(); };
  ASSERT_TRUE(LoadAdult(record));
  ExpectBounds(Adult(0).m_outline, -0.5, -1, 0.5, 1);

  // Integer points in an at-sign list; FLIPXY mirrors both ways.
  auto atList = [](int i) { return i == 0 ? std::string("1 S 1 @ 0 0 4 0 4 2 @ end\n") : std::string(); };
  ASSERT_TRUE(LoadAdult(atList, "FLIPXY", "INTEGER"));
  EXPECT_EQ(m_set.m_definitions[0].m_flipX, 1u);
  EXPECT_EQ(m_set.m_definitions[0].m_flipY, 1u);
  const CKSPVectorObjectEntry* polygon = Adult(0).m_outline.GetEntry(0);
  ASSERT_EQ(polygon->GetPointCount(), 3);
  EXPECT_DOUBLE_EQ(polygon->GetPoint(1).x, -1.0);  // (4, 0) centred to (2, -1), scaled by 0.5, flipped
  EXPECT_DOUBLE_EQ(polygon->GetPoint(1).y, 0.5);

  // FLIPX and FLIPY each set one flag and leave the other at 0; the lower-case word below works
  // the same.
  ASSERT_TRUE(LoadAdult(nullptr, "FLIPX"));
  EXPECT_EQ(m_set.m_definitions[0].m_flipY, 0u);
  ASSERT_TRUE(LoadAdult(nullptr, "flipy"));
  EXPECT_EQ(m_set.m_definitions[0].m_flipX, 0u);
  EXPECT_EQ(m_set.m_definitions[0].m_flipY, 1u);
}

TEST_F(TeethDefinitionFile, ReflectionsCopiesAndEmptyRecords) {
  // Sources may stand later in the file and be reflections themselves, so outlines cannot be
  // settled in reading order: label 1 needs 2, which needs 6. Case numbers are positions, one less
  // than the labels in the text.
  auto record = [](int i) -> std::string {
    switch (i) {
      case 0: return "1 REFLECTLR 2\n";       // from record 1, itself reflected from a later one
      case 1: return "2 reflecttb 6\n";
      case 2: return "3 REFLECTLR 14\n";
      case 3: return "4 COPY\n";              // copies the reflection of record 2
      case 4: return "5 S 0\n";               // no outline
      case 5: return "6 S 1 3 0 0 4 0 0 8\n";
      case 6: return "7 REFLECTLRTB 5\n";     // takes the no-outline mark
      case 13: return "14 S 1 4 0 0 2 0 2 1 0 1\n";
      case 20: return "21 REFLECTLR 22\n";    // a cycle stays empty
      case 21: return "22 REFLECTLR 21\n";
      case 22: return "23 REFLECTTB 23\n";    // as does a record reflecting itself
      default: return "";
    }
  };
  // The cycle and the self-reference below do not fail the load.
  ASSERT_TRUE(LoadAdult(record));
  EXPECT_EQ(Adult(2).m_index, 2u);
  // The source is stored as a position, so the reference to label 14 becomes 13.
  EXPECT_EQ(Adult(2).m_reflectSource, 13u);
  EXPECT_EQ(Adult(2).m_reflection, ToothReflectionLeftRight);
  const CKSPVectorObjectEntry* source = Adult(13).m_outline.GetEntry(0);
  const CKSPVectorObjectEntry* mirrored = Adult(2).m_outline.GetEntry(0);
  ASSERT_EQ(mirrored->GetPointCount(), 4);
  // Mirroring keeps the order of the points, which lets point 1 be compared with point 1: x
  // changes sign and y stays.
  EXPECT_DOUBLE_EQ(mirrored->GetPoint(1).x, -source->GetPoint(1).x);
  EXPECT_DOUBLE_EQ(mirrored->GetPoint(1).y, source->GetPoint(1).y);
  // The source is 2 by 1 and so ends up as 1 by 0.5 around the origin. These bounds look the same
  // mirrored or not, so they prove just that the outline was copied.
  ExpectBounds(Adult(3).m_outline, -1, -0.5, 1, 0.5);

  const CKSPVectorObjectEntry* base = Adult(5).m_outline.GetEntry(0);
  const CKSPVectorObjectEntry* twice = Adult(0).m_outline.GetEntry(0);  // top-bottom, then left-right
  ASSERT_EQ(twice->GetPointCount(), 3);
  // Point 2 of the source, (0, 8) in a 4 by 8 box, normalizes to (-0.5, 1). Passing through both
  // reflections turns it into (0.5, -1).
  EXPECT_DOUBLE_EQ(twice->GetPoint(2).x, -base->GetPoint(2).x);
  EXPECT_DOUBLE_EQ(twice->GetPoint(2).y, -base->GetPoint(2).y);

  // A polygon count of 0 is valid here and sets the mark; a record that reflects this one takes
  // over the mark as well as the empty outline.
  EXPECT_EQ(Adult(4).m_noOutline, 1u);
  EXPECT_EQ(Adult(6).m_noOutline, 1u);
  EXPECT_TRUE(Adult(6).m_outline.IsEmpty());
  // Labels 21 and 22 name each other, so following sources has to stop without an outline instead
  // of going round for ever.
  EXPECT_TRUE(Adult(20).m_outline.IsEmpty());
  EXPECT_TRUE(Adult(21).m_outline.IsEmpty());
  EXPECT_TRUE(Adult(22).m_outline.IsEmpty());
  // The standard record after them is untouched by the broken references.
  EXPECT_FALSE(Adult(23).m_outline.IsEmpty());
}

TEST_F(TeethDefinitionFile, BadWordsEndTheDefinitionWithTheirText) {
  // The record takes the place of the standard one at the given position; all others stay valid,
  // so it is the sole cause of the error.
  struct Case { int position; std::string record; const char* text; unsigned code; };
  const std::string longWord(2024, 'X');
  // Numbers must be checked before they are narrowed: 4294967297 is 2^32 + 1 and would wrap to
  // label 1 in 32 bits, and 1e999 does not fit a double. Position 31 is the last record, and most
  // of its cases break off partway, so the text ends where more is expected. The huge counts there
  // must be refused with an error, not believed as sizes.
  const Case cases[] = {
      {0, "1 COPY\n", "Can not specify 'copy' for first tooth", 16},
      {3, "0 S 0\n", "Invalid tooth label (0)", 16},
      {3, "33 S 0\n", "Invalid tooth label (33)", 16},
      {3, "# S 0\n", "Invalid tooth label (#)", 16},
      {3, "99999999999999999999 S 0\n", "Invalid tooth label (99999999999999999999)", 16},
      {3, "4 REFLECTTB 4294967297\n", "Invalid reflect reference (4294967297)", 16},
      {3, "4 REFLECTLR a\n", "Invalid reflect reference (a)", 16},
      {3, "4 REFLECTLR 0\n", "Invalid reflect reference (0)", 16},
      {3, "4 REFLECTLR 33\n", "Invalid reflect reference (33)", 16},
      {3, "4 S x\n", "Unable to read number of tooth objects", 16},
      {3, "4 S -1\n", "Unable to read number of tooth objects", 16},
      {3, "4 S 1 many\n", "Unable to read number of points", 16},
      {3, "4 S 1 2 0 0 1 y\n", "Invalid point definition", 16},
      {3, "4 S 1 2 0 0 1 1e999\n", "Invalid point definition", 16},
      {3, longWord + " S 0\n", "Missing tooth label", 16},
      {31, "32 S 4000000000 3 1 1 2 2 3 3", "Unable to read number of points", 16},  // counts past the data
      {31, "32 S 1 4000000000 1 1", "Invalid point definition", 16},
      {31, "32 S 1 @ 1 2 3", "Invalid point definition", 16},
      {31, "32 REFLECTLR", "Missing reflect references", 16},
      {31, "32", "Missing Specified/Reflect definition", 16},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that the 2024-letter word does not flood the output.
    SCOPED_TRACE(c.record.substr(0, 40));
    auto record = [&c](int i) { return i == c.position ? c.record : std::string(); };
    // No deciduous definition follows, so the load would fail in any case. The checks on text and
    // code show that the bad record is what stopped it.
    std::string text = TeethDefinitionText("HUMAN", "ADULT", "NONE", record);
    EXPECT_FALSE(Load(text));  // a bad adult definition fails the load
    EXPECT_STREQ(GetLastErrorText(), c.text);
    EXPECT_EQ(GetLastErrorCode(), c.code);
    // Teeth read before the error are dropped too: a fault in the last record still leaves a count
    // of 0.
    EXPECT_EQ(m_set.m_definitions[0].GetToothCount(), 0u);
  }
}

TEST_F(TeethDefinitionFile, HeaderWords) {
  struct Case { std::string header; const char* text; unsigned code; };
  // A missing word gives code 16 and an unrecognized one code 4. The version is judged by its
  // whole part, so 2.9 passes while 1.99 and 3 do not, and the text then quotes the keyword.
  // "humanoid adults" passes because the beginning of those words decides. A word of 1024 letters
  // counts as missing.
  const Case cases[] = {
      {"", "Missing species specification", 16},
      {"DOG", "Unrecognized species specified (DOG)", 4},
      {"HUMAN", "Missing adult/deciduous specification", 16},
      {"HUMAN CHILD", "Unrecognized specification type (CHILD)", 4},
      {"HUMAN ADULT", "Missing version specification", 16},
      {"HUMAN ADULT version", "Missing version specification", 16},
      {"HUMAN ADULT version two", "Missing version specification", 16},
      {"HUMAN ADULT version 3", "Unrecognized version (VERSION)", 4},
      {"HUMAN ADULT VERSION 1.99", "Unrecognized version (VERSION)", 4},
      {"HUMAN ADULT VERSION 2.9", "Missing real/integer specification", 16},
      {"HUMAN ADULT VERSION 2 FLOAT", "Unrecognized real/integer type (FLOAT)", 4},
      {"HUMAN ADULT VERSION 2 INTEGER", "Missing flip specification", 16},
      {"humanoid adults VERSION 2 real NONE", "Missing tooth label", 16},
      {std::string(1024, 'H'), "Missing species specification", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.substr(0, 40));
    EXPECT_FALSE(Load(c.header));
    EXPECT_STREQ(GetLastErrorText(), c.text);
    EXPECT_EQ(GetLastErrorCode(), c.code);
  }
}

TEST_F(TeethDefinitionFile, HumanDefinitionsMustReadVeterinaryOnesMayFail) {
  // Without the deciduous definition the load fails with the adult one loaded.
  EXPECT_FALSE(Load(TeethDefinitionText("HUMAN", "ADULT")));
  // A false result does not mean an empty set: the adult definition read before the failure stays.
  EXPECT_EQ(m_set.m_definitions[0].GetToothCount(), 32u);
  EXPECT_EQ(m_set.m_definitions[1].GetToothCount(), 0u);
  // The end of the data is met where the deciduous definition's species should stand, hence this
  // text.
  EXPECT_STREQ(GetLastErrorText(), "Missing species specification");

  // A broken canine definition leaves only its slot empty.
  auto broken = [](int i) { return i == 31 ? std::string("32 S 1 2 0 0 1 oops\n") : std::string(); };
  std::string text = TeethDefinitionText("HUMAN", "ADULT") + TeethDefinitionText("HUMAN", "DECIDUOUS") +
                     TeethDefinitionText("VETGENERAL", "ADULT") +
                     TeethDefinitionText("CANINE", "ADULT", "NONE", broken);
  // The load succeeds although the canine definition breaks in its last record, since both human
  // ones were read.
  EXPECT_TRUE(Load(text));
  // Slots follow the species word, not the order in the file: VETGENERAL goes to slot 2 and CANINE
  // to slot 4. Slot 3 is empty because the text has no feline definition.
  EXPECT_EQ(m_set.m_definitions[2].GetToothCount(), 32u);
  EXPECT_EQ(m_set.m_definitions[4].GetToothCount(), 0u);
  EXPECT_EQ(m_set.m_definitions[3].GetToothCount(), 0u);
}

TEST_F(TeethDefinitionFile, MissingFiles) {
  // Fills the set first, so the emptied slot below proves that a failed load clears it.
  ASSERT_TRUE(Load(AllTeethDefinitions()));
  EXPECT_FALSE(m_set.LoadFromFile(m_folder.File("none.TDF").c_str()));
  EXPECT_STREQ(GetLastErrorText(), "NULL filename specified");
  EXPECT_EQ(GetLastErrorCode(), 0x10000005u);
  EXPECT_EQ(m_set.m_definitions[0].GetToothCount(), 0u);  // cleared first
  EXPECT_FALSE(m_set.LoadFromFile(""));
  EXPECT_FALSE(m_set.LoadFromFile(nullptr));
  EXPECT_FALSE(m_set.LoadFromFile(m_folder.Path().c_str()));  // a folder does not open
  // A path that exists but cannot be opened is reported with its name, unlike a missing file.
  EXPECT_EQ(GetLastErrorText(), CString("Unable to open file ") + m_folder.Path().c_str());
}

TEST(TeethDefinitionRecords, EnsureToothRecordsKeepsAndNumbers) {
  TeethDefinitionSet set;
  set.m_definitions[0].m_teeth.resize(2);
  // An index that differs from its position marks this record, to show that existing records are
  // not renumbered.
  set.m_definitions[0].m_teeth[1].m_index = 17;
  // The human chart fills two slots, 32 adult and 20 deciduous records. Added records are numbered
  // by position, so the last adult one gets 31.
  set.EnsureToothRecords(TeethChartHuman);
  EXPECT_EQ(set.m_definitions[0].GetToothCount(), 32u);
  EXPECT_EQ(set.m_definitions[0].m_teeth[1].m_index, 17u);
  EXPECT_EQ(set.m_definitions[0].m_teeth[31].m_index, 31u);
  EXPECT_EQ(set.m_definitions[1].GetToothCount(), 20u);
  // A veterinary chart fills just its own slot and leaves its neighbours empty.
  set.EnsureToothRecords(TeethChartCanine);
  EXPECT_EQ(set.m_definitions[4].GetToothCount(), 32u);
  EXPECT_EQ(set.m_definitions[3].GetToothCount(), 0u);
  // An unknown chart type is ignored and adds no records.
  set.EnsureToothRecords(7);
  EXPECT_EQ(set.m_definitions[5].GetToothCount(), 0u);
}
