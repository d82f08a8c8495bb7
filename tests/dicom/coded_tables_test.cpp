/*
 * Pins the coded-entry tables for teeth, species, breeds and region modifiers to literal codes,
 * meanings and positions, so an edited, moved or duplicated row fails here. Small expected tables
 * give anchor rows, and sweeps over the whole tooth and breed tables check uniqueness and order.
 * The lookups are then run with changed case, near misses, empty strings and null. Several checks
 * compare row pointers or subtract them, which needs the lookups to return rows inside the table's
 * own storage. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "dental/TeethSet.h"
#include "dicom/CodedEntryTables.h"

namespace {

// The cast to unsigned char matters where plain char is signed: toupper is undefined for negative
// values other than EOF, which bytes from 0x80 up would become.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(ToothCodeTable, RowsKeepTheirCodesMeaningsAndSpellings) {
  struct Case { bool permanent; uint32_t bit; const char* code; const char* meaning; };
  // Meanings are compared letter for letter, so "centeral" and the capital in "Deciduous
  // Mandibular" are part of the expected data. The deciduous codes do not rise with the bit: bit 0
  // is T-54650, bit 4 is T-54610 and bit 10 is T-54800. A code therefore cannot be computed from
  // its bit and has to be looked up.
  const Case cases[] = {
      {true, 0, "T-54210", "Maxillary right third molar tooth"},
      {true, 7, "T-54280", "Maxillary right central incisor tooth"},
      {true, 8, "T-54290", "Maxillary left central incisor tooth"},
      {true, 15, "T-54360", "Maxillary left third molar tooth"},
      {true, 16, "T-54370", "Mandibular left third molar tooth"},
      {true, 22, "T-54430", "Mandibular left lateral tooth"},
      {true, 23, "T-54440", "Mandibular left centeral incisor tooth"},
      {true, 24, "T-54450", "Mandibular right centeral incisor tooth"},
      {true, 25, "T-54460", "Mandibular right lateral tooth"},
      {true, 31, "T-54520", "Mandibular right third molar tooth"},
      {false, 0, "T-54650", "Deciduous maxillary right second molar tooth"},
      {false, 4, "T-54610", "Deciduous maxillary right central incisor tooth"},
      {false, 9, "T-54700", "Deciduous maxillary left second molar tooth"},
      {false, 10, "T-54800", "Deciduous Mandibular left second molar tooth"},
      {false, 15, "T-54710", "Deciduous Mandibular right central incisor tooth"},
      {false, 19, "T-54750", "Deciduous Mandibular right second molar tooth"},
  };
  auto table = ToothCodeTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The null meaning leaves the code as the only way to find the row.
    const ToothCodeRow* row = LookupToothCode(c.code, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->permanent, c.permanent);
    EXPECT_EQ(row->bit, c.bit);
    EXPECT_STREQ(row->meaning, c.meaning);
    // The pointer distance is the row's index. Permanent rows fill 0 to 31 and deciduous rows
    // start at 32, so deciduous bit 19 is expected at index 51, the last of the 52 rows.
    EXPECT_EQ(row - table.data(), static_cast<long>((c.permanent ? 0 : 32) + c.bit)) << "table order";
  }
}

// The three totals work together. 52 distinct codes with no failed insert mean 52 rows, and the
// two masks need 32 + 20 = 52 different bits, so no row can repeat a bit without leaving another
// one unset.
TEST(ToothCodeTable, EveryBitOnceAndEveryCodeOnce) {
  std::set<std::string> codes;
  uint64_t permanent = 0, deciduous = 0;
  for (const ToothCodeRow& row : ToothCodeTable()) {
    // Codes are folded to upper case first because the lookup ignores case, so two codes differing
    // only in case would be ambiguous.
    EXPECT_TRUE(codes.insert(Upper(row.code)).second) << row.code;
    (row.permanent ? permanent : deciduous) |= 1ull << row.bit;
  }
  EXPECT_EQ(codes.size(), 52u);
  EXPECT_EQ(permanent, 0xFFFFFFFFull);
  EXPECT_EQ(deciduous, 0xFFFFFull);
}

TEST(ToothCodeTable, LookupByCodeThenByMeaning) {
  EXPECT_EQ(LookupToothCode("t-54310", nullptr)->bit, 10u);
  // The code decides before the meaning does.
  const ToothCodeRow* row = LookupToothCode("T-54750", "Maxillary left canine tooth");
  EXPECT_FALSE(row->permanent);
  EXPECT_EQ(row->bit, 19u);
  // The code matches no row here, so the meaning decides, again without regard to case.
  row = LookupToothCode("X-1", "MAXILLARY LEFT CANINE TOOTH");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->permanent);
  EXPECT_EQ(row->bit, 10u);
  // A tooth meaning has to match as a whole: without the final word "tooth" nothing is found. The
  // species lookup by meaning is looser and accepts a part.
  EXPECT_EQ(LookupToothCode("X-1", "Maxillary left canine"), nullptr);
  EXPECT_EQ(LookupToothCode("", ""), nullptr);
  EXPECT_EQ(LookupToothCode(nullptr, nullptr), nullptr);
}

// Every single tooth of every chart type and numbering system: the numbering
// only labels the teeth, so the code follows the bit alone.
TEST(SelectedToothCodes, EachToothOfEachChartAndNumbering) {
  // Both outer loops step through enum values by adding one, so they rely on the chart and
  // numbering constants being consecutive.
  for (uint32_t chart = TeethChartHuman; chart <= TeethChartEquine; ++chart) {
    for (uint32_t numbering = ToothNumberingUniversal; numbering <= ToothNumberingPalmer; ++numbering) {
      for (bool permanent : {true, false}) {
        for (uint32_t bit = 0; bit < 32; ++bit) {
          SCOPED_TRACE(testing::Message() << "chart " << chart << " numbering " << numbering
                                          << (permanent ? " permanent " : " deciduous ") << bit);
          // Exactly one bit is set in one of the two masks, so the result can hold one row at most
          // and shows which mask it came from.
          TeethSet set(chart, numbering, permanent ? 1ull << bit : 0, numbering, permanent ? 0 : 1ull << bit);
          auto rows = SelectedToothCodes(&set);
          // A tooth gets a code if the chart has it and the table has a row for it. Deciduous rows
          // end at bit 19, so a deciduous bit of 20 or more yields nothing whatever the chart's
          // tooth count is.
          const bool coded = bit < GetToothCount(chart, permanent) && (permanent || bit < 20);
          ASSERT_EQ(rows.size(), coded ? 1u : 0u);
          if (!coded) continue;
          EXPECT_EQ(rows[0]->permanent, permanent);
          EXPECT_EQ(rows[0]->bit, bit);
        }
      }
    }
  }
}

TEST(SelectedToothCodes, PermanentTeethFirstThenDeciduousInTableOrder) {
  // The result order comes from the table and not from how the mask was built: bits 7 and 8 give
  // T-54280 and then T-54290, followed by deciduous bit 19.
  TeethSet set(TeethChartHuman, ToothNumberingUniversal, (1ull << 8) | (1ull << 7), ToothNumberingUniversal,
               1ull << 19);
  auto rows = SelectedToothCodes(&set);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[0]->code, "T-54280");
  EXPECT_STREQ(rows[1]->code, "T-54290");
  EXPECT_STREQ(rows[2]->code, "T-54750");
  TeethSet none;
  EXPECT_TRUE(SelectedToothCodes(&none).empty());
  EXPECT_TRUE(SelectedToothCodes(nullptr).empty());
  // All 64 bits are set in both masks, yet only the 32 permanent and 20 deciduous rows come back;
  // bits without a row are ignored.
  TeethSet all(TeethChartHuman, 0, ~0ull, 0, ~0ull);
  EXPECT_EQ(SelectedToothCodes(&all).size(), 52u);
}

TEST(SpeciesTable, RowsLookupsAndCharts) {
  struct Case { const char* code; const char* meaning; uint32_t chart; };
  // Rows are in alphabetical order of meaning, not of code, which is why L-80700 stands second.
  // Bovine, caprine, ovine and porcine share the veterinary chart.
  const Case cases[] = {
      {"L-80100", "Bovine species", TeethChartVeterinary}, {"L-80700", "Canine species", TeethChartCanine},
      {"L-80200", "Caprine species", TeethChartVeterinary}, {"L-80400", "Equine species", TeethChartEquine},
      {"L-80A00", "Feline species", TeethChartFeline},     {"L-85B00", "Homo sapiens", TeethChartHuman},
      {"L-80300", "Ovine species", TeethChartVeterinary},  {"L-80500", "Porcine species", TeethChartVeterinary},
  };
  // The sizes have to agree before the loop, since it indexes both tables with the same i.
  ASSERT_EQ(SpeciesTable().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(SpeciesTable()[i].code, c.code) << "table order";
    EXPECT_STREQ(SpeciesTable()[i].meaning, c.meaning);
    std::string lower = c.code;
    for (char& ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    // Comparing addresses checks that the very same row is found, and needs SpeciesTable() to give
    // the same storage on each call.
    EXPECT_EQ(LookupSpeciesByCode(lower.c_str()), &SpeciesTable()[i]);
    EXPECT_EQ(LookupSpeciesByMeaning(Upper(c.meaning).c_str()), &SpeciesTable()[i]);
    EXPECT_EQ(SpeciesCodeToTeethSpecies(c.code), c.chart);
    EXPECT_EQ(SpeciesCodeToTeethSpecies(lower.c_str()), c.chart);
  }
  // A shortened code, a code with one extra character and a breed code are not species. The chart
  // conversion answers human for them, just as for L-85B00, so only the lookup can tell an unknown
  // code from a human one.
  for (const char* unknown : {"", "L-80", "L-80A000", "KCAN-1"}) {
    EXPECT_EQ(LookupSpeciesByCode(unknown), nullptr) << unknown;
    EXPECT_EQ(SpeciesCodeToTeethSpecies(unknown), TeethChartHuman) << unknown;
  }
  EXPECT_EQ(LookupSpeciesByCode(nullptr), nullptr);
  EXPECT_EQ(SpeciesCodeToTeethSpecies(nullptr), TeethChartHuman);
  EXPECT_TRUE(IsFelineSpeciesCode("l-80a00"));
  EXPECT_FALSE(IsFelineSpeciesCode("L-80400"));
  EXPECT_TRUE(IsEquineSpeciesCode("L-80400") && IsOvineSpeciesCode("L-80300") && IsPorcineSpeciesCode("L-80500") &&
              IsCaprineSpeciesCode("L-80200") && IsCanineSpeciesCode("L-80700") && IsBovineSpeciesCode("L-80100"));
}

// The row's meaning has to contain the searched text, not the reverse: "Canine species of the
// north" contains a whole meaning and still finds nothing. An empty text is contained in every
// string, so it has to be refused separately or it would return the first row.
TEST(SpeciesTable, MeaningFoundByContainment) {
  EXPECT_STREQ(LookupSpeciesByMeaning("canine")->code, "L-80700");
  EXPECT_STREQ(LookupSpeciesByMeaning("Homo")->code, "L-85B00");
  EXPECT_STREQ(LookupSpeciesByMeaning("species")->code, "L-80100");  // first row that holds it
  EXPECT_EQ(LookupSpeciesByMeaning("Canine species of the north"), nullptr);
  EXPECT_EQ(LookupSpeciesByMeaning(""), nullptr);
  EXPECT_EQ(LookupSpeciesByMeaning(nullptr), nullptr);
}

TEST(BreedTable, BlocksAndAnchorRows) {
  auto table = BreedTable();
  ASSERT_GT(table.size(), 3000u);
  EXPECT_STREQ(table[0].code, "L-80139");
  EXPECT_STREQ(table[0].meaning, "Hereford cattle superbreed");
  EXPECT_STREQ(table[1].code, "L-8C338");
  EXPECT_STREQ(table[2].code, "L-80121");
  EXPECT_STREQ(table[2].meaning, "Africander cattle breed");

  const std::regex snomed("L-8[0-9A-F]{4}");
  const std::regex priv("(KCAN|KFEL|KEQU)-([0-9]+)");
  const char* blocks[] = {"SNOMED", "KCAN", "KFEL", "KEQU"};
  // The first entry is null because SNOMED meanings are not checked for an ending. It is never
  // passed to strstr: that call sits in the private-code branch, where block is at least 1.
  const char* suffixes[] = {nullptr, "dog breed", "cat breed", "horse breed"};
  size_t block = 0;
  int expectedNumber = 0;
  std::set<std::string> codes;
  const CodeRow* lastOfBlock[4] = {};
  for (const CodeRow& row : table) {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(codes.insert(Upper(row.code)).second) << "code twice";
    ASSERT_NE(row.meaning, nullptr);
    EXPECT_GT(std::strlen(row.meaning), 0u);
    std::cmatch m;
    if (std::regex_match(row.code, m, priv)) {
      size_t b = m[1] == "KCAN" ? 1 : m[1] == "KFEL" ? 2 : 3;
      // A change of prefix may only move one block forward. KEQU straight after KCAN gives 3
      // against an expected 2, and a return to an earlier prefix fails as well.
      if (b != block) {
        ASSERT_EQ(b, block + 1) << "blocks in order";
        block = b;
        expectedNumber = 1;
      } else {
        ++expectedNumber;
      }
      EXPECT_EQ(std::stoi(m[2].str()), expectedNumber) << "numbered from 1 without gaps";
      EXPECT_NE(std::strstr(row.meaning, suffixes[block]), nullptr) << row.meaning;
    } else {
      EXPECT_EQ(block, 0u) << "SNOMED rows come first";
      EXPECT_TRUE(std::regex_match(row.code, snomed));
    }
    // Overwritten on each row, so after the loop each entry points to the last row of its block.
    lastOfBlock[block] = &row;
  }
  // Blocks advance by one, so ending at 3 proves that KCAN, KFEL and KEQU all occurred and that
  // their entries can be dereferenced below.
  ASSERT_EQ(block, 3u) << blocks[block];
  EXPECT_STREQ(lastOfBlock[0]->code, "L-80A45");
  EXPECT_STREQ(lastOfBlock[0]->meaning, "Oregon rex cat breed");
  EXPECT_STREQ(lastOfBlock[1]->meaning, "Yorkshire Terrier dog breed");
  EXPECT_STREQ(lastOfBlock[2]->meaning, "York Chocolate cat breed");
  EXPECT_STREQ(lastOfBlock[3]->meaning, "Zony horse breed");
  EXPECT_STREQ(LookupBreedByCode("KCAN-1")->meaning, "Abruzzenhund dog breed");
  EXPECT_STREQ(LookupBreedByCode("KFEL-1")->meaning, "Abyssinian cat breed");
  EXPECT_STREQ(LookupBreedByCode("KEQU-1")->meaning, "Abtenauer horse breed");
}

TEST(BreedTable, LookupIsExactIgnoringCase) {
  EXPECT_STREQ(LookupBreedByCode("l-80a45")->meaning, "Oregon rex cat breed");
  EXPECT_STREQ(LookupBreedByCode("kcan-1")->code, "KCAN-1");
  // Near misses: a number below the first, a leading zero, a number past the end, a cut code, a
  // trailing space and a meaning used as a code.
  for (const char* unknown : {"", "KCAN-0", "KCAN-01", "KCAN-99999", "L-80A4", "L-80A45 ", "Hereford cattle superbreed"})
    EXPECT_EQ(LookupBreedByCode(unknown), nullptr) << unknown;
  EXPECT_EQ(LookupBreedByCode(nullptr), nullptr);
}

// Windows-1252 meanings stay single bytes.
TEST(BreedTable, MeaningsAreWindows1252) {
  // In UTF-8 this letter is the byte pair C3 A9, so a table saved in that encoding would lose its
  // E9 bytes. The cast in the comparison is needed because a signed char would hold E9 as -23.
  bool sawAccent = false;
  for (const CodeRow& row : BreedTable())
    for (const char* p = row.meaning; *p; ++p)
      if (static_cast<unsigned char>(*p) == 0xE9) sawAccent = true;  // e acute
  EXPECT_TRUE(sawAccent);
}

// Both ends are included: Bits(2, 4) is 0x1C. Bits must stay below 32, as a wider shift of a
// 32-bit value is undefined.
uint32_t Bits(uint32_t first, uint32_t last) {
  uint32_t v = 0;
  for (uint32_t b = first; b <= last; ++b) v |= 1u << b;
  return v;
}
uint32_t B(uint32_t b) { return 1u << b; }

TEST(RegionModifiers, TeethOfEachModifierRegionAndLaterality) {
  struct Case { const char* modifier; const char* region; const char* laterality; uint32_t teeth; };
  // T-11170 rows yield bits 0 to 15 and T-11180 rows bits 16 to 31. In the single-tooth "B" rows
  // the two bits add up to 15 or 47, such as 4 + 11 and 20 + 27. A modifier that depends on
  // laterality gives 0 when it is empty, null or unknown. For both jaws the rows are joined:
  // G-A103 with T-54000 gives 0xF81FF81F.
  const Case cases[] = {
      {"T-51005", "T-11170", "L", B(7)},
      {"T-51005", "T-11170", "R", B(8)},
      {"T-51005", "T-11170", "B", B(7) | B(8)},
      {"T-51005", "T-11170", "", 0},
      {"T-51005", "T-11170", nullptr, 0},
      {"T-51005", "T-11170", "X", 0},
      {"T-51005", "T-11180", "L", B(24)},
      {"T-51005", "T-11180", "R", B(23)},
      {"t-51005", "t-11180", "b", B(23) | B(24)},
      {"T-51006", "T-11170", "L", B(6)},
      {"T-51006", "T-11180", "R", B(22)},
      {"T-51007", "T-11170", "R", B(10)},
      {"T-51007", "T-11180", "L", B(26)},
      {"T-51008", "T-11170", "B", B(4) | B(11)},
      {"T-51008", "T-11180", "B", B(20) | B(27)},
      {"T-51009", "T-11170", "L", B(3)},
      {"T-51009", "T-11180", "R", B(19)},
      {"T-5100A", "T-11170", "R", B(13)},
      {"T-5100A", "T-11180", "L", B(29)},
      {"T-5100B", "T-11170", "L", B(1)},
      {"T-5100B", "T-11180", "R", B(17)},
      {"T-5100C", "T-11170", "B", B(0) | B(15)},
      {"T-5100C", "T-11180", "B", B(16) | B(31)},
      {"G-A103", "T-11170", "L", Bits(0, 4)},
      {"G-A103", "T-11170", "R", Bits(11, 15)},
      {"G-A103", "T-11180", "B", Bits(16, 20) | Bits(27, 31)},
      {"G-A106", "T-11170", "B", Bits(2, 4) | Bits(11, 13)},
      {"G-A106", "T-11180", "L", Bits(27, 29)},
      {"G-A106", "T-11180", "R", Bits(18, 20)},
      // Both jaws: the union of the two rows.
      {"T-51005", "T-D1213", "L", B(7) | B(24)},
      {"T-51005", "T-11100", "R", B(8) | B(23)},
      {"G-A103", "T-54000", "B", Bits(0, 4) | Bits(11, 15) | Bits(16, 20) | Bits(27, 31)},
      // Laterality ignored.
      {"T-5100D", "T-11170", "", Bits(5, 10)},
      {"T-5100D", "T-11180", "L", Bits(21, 26)},
      {"G-A100", "T-11170", "R", Bits(8, 15)},
      {"G-A100", "T-11180", nullptr, Bits(16, 23)},
      {"G-A101", "T-D1213", "L", Bits(0, 7) | Bits(24, 31)},
      {"G-A101", "T-D1213", "", Bits(0, 7) | Bits(24, 31)},
      {"G-A110", "T-11170", "", B(7) | B(8)},
      {"G-A110", "T-11180", "", B(23) | B(24)},
      {"G-A114", "T-11170", "", Bits(3, 5) | Bits(10, 12)},
      {"G-A114", "T-11180", "", Bits(19, 21) | Bits(26, 28)},
      {"G-A108", "T-11170", "", Bits(11, 13)},
      {"G-A108", "T-11180", "", Bits(18, 20)},
      // Regions and modifiers that name no teeth.
      {"T-51005", "T-D1217", "L", 0},
      {"G-A101", "", "L", 0},
      {"G-A101", nullptr, "L", 0},
      {"T-5100E", "T-11170", "L", 0},
      {"", "T-11170", "L", 0},
      {nullptr, "T-11170", "L", 0},
  };
  for (const Case& c : cases) {
    // Null is spelled out so that a failing null case can be told from the empty-string case.
    SCOPED_TRACE(testing::Message() << (c.modifier ? c.modifier : "null") << " / " << (c.region ? c.region : "null")
                                    << " / " << (c.laterality ? c.laterality : "null"));
    EXPECT_EQ(RegionModifierToPermanentTeeth(c.modifier, c.region, c.laterality), c.teeth);
  }
}

}  // namespace
