/*
 * Checks how tooth selections, anatomic regions, species and breeds are turned into DICOM code
 * sequence items and read back. Most tests write through a setter or build items by hand with
 * AddItem, then compare what Items reads with a list of expected Code triples. Items made by hand
 * can be incomplete, unknown or in other letter case, which the setters would not produce. Many
 * tests end with a null Dataset, which must be refused or give an empty result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicom/CodedEntries.h"
#include "dicom/KxElementHelpers.h"

namespace {

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

// The order of the fields matters, since the expected lists fill them by position: meaning, value,
// scheme. AddItem takes the value before the meaning. The defaulted comparison covers all three
// fields.
struct Code {
  std::string meaning, value, scheme;
  bool operator==(const Code&) const = default;
};

// GoogleTest uses this operator to print a Code when a comparison fails. It must stay in the
// namespace of Code to be found.
std::ostream& operator<<(std::ostream& os, const Code& c) {
  return os << "{" << c.meaning << ", " << c.value << ", " << c.scheme << "}";
}

Code ReadItem(const Dataset& item) {
  return {static_cast<const char*>(GetElementText(item, DicomTag::CodeMeaning)),
          static_cast<const char*>(GetElementText(item, DicomTag::CodeValue)),
          static_cast<const char*>(GetElementText(item, DicomTag::CodingSchemeDesignator))};
}

// Gives an empty list both for a missing sequence and for one without items. Where the difference
// matters, the tests also call Has.
std::vector<Code> Items(const Dataset& dataset, uint32_t tag) {
  std::vector<Code> items;
  Element sequence = dataset.GetElement(tag);
  for (uint32_t i = 0, n = sequence.IsEmpty() ? 0 : sequence.GetCount(); i < n; ++i)
    items.push_back(ReadItem(sequence.GetDataset(i)));
  return items;
}

// Appends an item with the given code value and meaning (empty ones are left out).
void AddItem(const Dataset& dataset, uint32_t tag, const char* value, const char* meaning = "") {
  // The old item count is also the index of the new item, so repeated calls add items one after
  // another.
  Element sequence = dataset.AddElement(tag);
  const uint32_t n = sequence.GetCount();
  // The sequence has to grow before item n can be fetched. A failing ASSERT leaves only this
  // helper, not the test that called it.
  ASSERT_TRUE(sequence.SetCount(n + 1));
  Dataset item = sequence.GetDataset(n);
  if (*value) {
    ASSERT_TRUE(SetElementString(item, DicomTag::CodeValue, value, true));
  }
  if (*meaning) {
    ASSERT_TRUE(SetElementString(item, DicomTag::CodeMeaning, meaning, true));
  }
}

// True as soon as the element is there, even if it has no items or value.
bool Has(const Dataset& dataset, uint32_t tag) { return !dataset.GetElement(tag).IsEmpty(); }

TEST(CodedTeeth, SelectedTeethBecomeCodeItemsInTableOrder) {
  Dataset dataset;
  // The bits are given out of order, as 8, 7 and 22, to show that the table decides the order of
  // the items: bit 7 gives T-54280, bit 8 T-54290 and bit 22 T-54430. Deciduous bit 19 comes last.
  TeethSet set(TeethChartHuman, ToothNumberingUniversal, (1ull << 8) | (1ull << 7) | (1ull << 22),
               ToothNumberingUniversal, 1ull << 19);
  SetTeethAsPrimaryAnatomicStructures(dataset, &set);
  const std::vector<Code> expected = {
      {"Maxillary right central incisor tooth", "T-54280", "SNM3"},
      {"Maxillary left central incisor tooth", "T-54290", "SNM3"},
      {"Mandibular left lateral tooth", "T-54430", "SNM3"},
      {"Deciduous Mandibular right second molar tooth", "T-54750", "SNM3"},
  };
  EXPECT_EQ(Items(dataset, DicomTag::PrimaryAnatomicStructureSequence), expected);

  // Writing again replaces the items; no teeth leaves the sequence empty.
  TeethSet none;
  SetTeethAsPrimaryAnatomicStructures(dataset, &none);
  ASSERT_TRUE(Has(dataset, DicomTag::PrimaryAnatomicStructureSequence));
  EXPECT_TRUE(Items(dataset, DicomTag::PrimaryAnatomicStructureSequence).empty());

  // A null set creates nothing, unlike the empty set above, which leaves a sequence without items.
  Dataset untouched;
  SetTeethAsPrimaryAnatomicStructures(untouched, nullptr);
  EXPECT_FALSE(Has(untouched, DicomTag::PrimaryAnatomicStructureSequence));
  SetTeethAsPrimaryAnatomicStructures(Dataset(nullptr), &set);  // nothing to write into
}

// Every tooth of every chart goes out and comes back; veterinary deciduous
// positions share the human codes, so those beyond the 20 coded ones are lost.
TEST(CodedTeeth, EveryChartRoundTripsThroughTheCodes) {
  // The loop relies on the chart types being consecutive numbers from human to equine.
  for (uint32_t chart = TeethChartHuman; chart <= TeethChartEquine; ++chart) {
    SCOPED_TRACE(chart);
    Dataset dataset;
    // All 64 bits of both masks are set, but only 32 permanent and 20 deciduous positions have
    // codes. That makes 52 items, and masks of 0xFFFFFFFF and 0xFFFFF on the way back.
    TeethSet set(chart, ToothNumberingInternational, ~0ull, ToothNumberingPalmer, ~0ull);
    SetTeethAsPrimaryAnatomicStructures(dataset, &set);
    EXPECT_EQ(Items(dataset, DicomTag::PrimaryAnatomicStructureSequence).size(), 52u);
    TeethSet back = GetTeethFromDataset(dataset);
    EXPECT_EQ(back.permanentMask, 0xFFFFFFFFull);
    EXPECT_EQ(back.deciduousMask, 0xFFFFFull);
    // The codes carry neither a chart nor a numbering, so both come back as 0 whatever went in.
    EXPECT_EQ(back.chartType, 0u);
    EXPECT_EQ(back.permanentNumbering, 0u);
    EXPECT_EQ(back.cbSize, 40u);
  }
}

TEST(CodedTeeth, ReadingAnItemByCodeOrByMeaning) {
  Dataset dataset;
  // The unknown code makes the reader turn to the meaning, which matches in any letter case and
  // gives permanent bit 10. In the next item the code is known, so its unrelated meaning does not
  // count. The last two items name no tooth and add nothing.
  AddItem(dataset, DicomTag::PrimaryAnatomicStructureSequence, "T-99999", "MAXILLARY LEFT CANINE TOOTH");
  AddItem(dataset, DicomTag::PrimaryAnatomicStructureSequence, "t-54610", "Unrelated text");
  AddItem(dataset, DicomTag::PrimaryAnatomicStructureSequence, "T-00000", "Nothing we know");
  AddItem(dataset, DicomTag::PrimaryAnatomicStructureSequence, "");
  TeethSet teeth = TeethFromCodeSequence(dataset.GetElement(DicomTag::PrimaryAnatomicStructureSequence));
  EXPECT_EQ(teeth.permanentMask, 1ull << 10);
  EXPECT_EQ(teeth.deciduousMask, 1ull << 4);

  // Starting at 99 shows that the outputs are cleared even when there is no item to read.
  uint32_t permanent = 99, deciduous = 99;
  ReadToothCodeItem(Dataset(nullptr), &permanent, &deciduous);
  EXPECT_EQ(permanent, 0u);
  EXPECT_EQ(deciduous, 0u);
  EXPECT_EQ(GetTeethFromDataset(Dataset(nullptr)).permanentMask, 0u);
  EXPECT_EQ(GetTeethFromDataset(Dataset()).permanentMask, 0u);
}

// One row for the modifier test. A permanent mask of 0 means that the modifiers name no tooth, so
// the teeth must come from the primary structures.
struct ModifierCase {
  const char* region;
  const char* laterality;  // null: no Image Laterality
  std::vector<const char*> modifiers;
  uint64_t permanent;
};

class ToothModifiers : public testing::TestWithParam<ModifierCase> {};

TEST_P(ToothModifiers, NameTheTeethOfTheRegionAndSide) {
  const ModifierCase& c = GetParam();
  Dataset dataset;
  ASSERT_TRUE(SetAnatomicRegion(dataset, "Region", c.region, "SNM3"));
  if (c.laterality) {
    ASSERT_TRUE(SetElementString(dataset, DicomTag::ImageLaterality, c.laterality, true));
  }
  for (const char* modifier : c.modifiers) AddItem(dataset, DicomTag::AnatomicRegionModifierSequence, modifier);
  // Teeth of the primary structures count only when no modifier names any.
  TeethSet structures(TeethChartHuman, 0, 1ull << 31, 0, 0);
  // This writes permanent bit 31 as the fallback, which the rows with a mask of 0 expect to read
  // back.
  SetTeethAsPrimaryAnatomicStructures(dataset, &structures);
  TeethSet teeth = GetTeethFromDataset(dataset);
  EXPECT_EQ(HasToothModifiers(dataset), c.permanent != 0);
  EXPECT_EQ(teeth.permanentMask, c.permanent ? c.permanent : 1ull << 31);
  EXPECT_EQ(teeth.deciduousMask, 0u);
}

// Sets the bits from first to last, both included: Bits(24, 31) is 0xFF000000.
uint64_t Bits(int first, int last) {
  uint64_t v = 0;
  for (int b = first; b <= last; ++b) v |= 1ull << b;
  return v;
}

// The region, the laterality and the modifier together choose the teeth. In the mandible, T-11180,
// laterality B selects the teeth on both sides of the midline, bits 23 and 24. G-A101 selects the
// same half with or without a laterality, while T-51005 without one names nothing. Codes match in
// any letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToothModifiers,
    testing::Values(ModifierCase{"T-11170", "L", {"T-51005"}, 1ull << 7},
                    ModifierCase{"T-11170", "R", {"T-51005"}, 1ull << 8},
                    ModifierCase{"T-11170", nullptr, {"T-51005"}, 0},
                    ModifierCase{"t-11180", "B", {"t-51005"}, (1ull << 23) | (1ull << 24)},
                    ModifierCase{"T-D1213", "R", {"G-A101"}, Bits(0, 7) | Bits(24, 31)},
                    ModifierCase{"T-D1213", nullptr, {"G-A101"}, Bits(0, 7) | Bits(24, 31)},
                    // Several items add up; items that name nothing are passed over.
                    ModifierCase{"T-11170", "L", {"X-1", "T-51005", "T-5100C"}, (1ull << 7) | 1ull},
                    ModifierCase{"T-D1217", "L", {"T-51005"}, 0}));

TEST(AnatomicRegion, SetReplacesTheItemsByOne) {
  Dataset dataset;
  // Two items are there at first, so the single item expected below shows that both were dropped
  // rather than just the first one changed.
  AddItem(dataset, DicomTag::AnatomicRegionSequence, "T-1", "one");
  AddItem(dataset, DicomTag::AnatomicRegionSequence, "T-2", "two");
  EXPECT_TRUE(SetAnatomicRegion(dataset, "Maxilla and mandible", "T-D1217", "SNM3"));
  const std::vector<Code> expected = {{"Maxilla and mandible", "T-D1217", "SNM3"}};
  EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence), expected);
  CString meaning, value, scheme;
  ASSERT_TRUE(GetAnatomicRegion(dataset, &meaning, &value, &scheme));
  EXPECT_STREQ(meaning, "Maxilla and mandible");
  EXPECT_STREQ(GetAnatomicRegionCodeValue(dataset), "T-D1217");
  EXPECT_FALSE(SetAnatomicRegion(Dataset(nullptr), "a", "b", "c"));
}

TEST(AnatomicRegion, ReadingAnAbsentOrEmptySequence) {
  Dataset dataset;
  // A failed read must leave the output as it was. Outputs the caller does not want may be null.
  CString meaning = "kept";
  EXPECT_FALSE(GetAnatomicRegion(dataset, &meaning, nullptr, nullptr));
  EXPECT_STREQ(meaning, "kept");
  // A sequence without items reads like a missing one: the call fails and the code value is empty.
  dataset.AddElement(DicomTag::AnatomicRegionSequence);
  EXPECT_FALSE(GetAnatomicRegion(dataset, &meaning, nullptr, nullptr));
  EXPECT_STREQ(GetAnatomicRegionCodeValue(dataset), "");
  EXPECT_STREQ(GetAnatomicRegionCodeValue(Dataset(nullptr)), "");
}

// The second argument allows a missing sequence to be added. One that already exists is completed
// even when that argument is false. Only the missing parts of an item are filled in, so the stored
// ones win over the defaults passed in.
TEST(AnatomicRegion, EnsureCompletesWhatIsMissing) {
  const Code ours{"Maxilla and mandible", "T-D1217", "SNM3"};
  {
    Dataset dataset;
    EXPECT_FALSE(EnsureAnatomicRegion(dataset, false, "Maxilla and mandible", "T-D1217"));
    EXPECT_FALSE(Has(dataset, DicomTag::AnatomicRegionSequence));
    EXPECT_TRUE(EnsureAnatomicRegion(dataset, true, "Maxilla and mandible", "T-D1217"));
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence), std::vector<Code>{ours});
  }
  {
    Dataset dataset;
    // The sequence is present but has no items, so it receives the default item although adding is
    // not allowed.
    dataset.AddElement(DicomTag::AnatomicRegionSequence);
    EXPECT_TRUE(EnsureAnatomicRegion(dataset, false, "Maxilla and mandible", "T-D1217"));
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence), std::vector<Code>{ours});
  }
  {
    Dataset dataset;  // meaning and value but no scheme
    AddItem(dataset, DicomTag::AnatomicRegionSequence, "T-11170", "Maxilla");
    EXPECT_TRUE(EnsureAnatomicRegion(dataset, false, "Maxilla and mandible", "T-D1217"));
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence), (std::vector<Code>{{"Maxilla", "T-11170", "SNM3"}}));
  }
  {
    Dataset dataset;  // only a value
    // The stored value T-11180 stays and takes the default meaning, so the two texts of the item
    // come from different places.
    AddItem(dataset, DicomTag::AnatomicRegionSequence, "T-11180");
    EXPECT_TRUE(EnsureAnatomicRegion(dataset, false, "Maxilla and mandible", "T-D1217"));
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence),
              (std::vector<Code>{{"Maxilla and mandible", "T-11180", "SNM3"}}));
  }
  {
    Dataset dataset;  // complete: left as it is, second item included
    // The scheme SRT differs from the SNM3 used as default; a complete item keeps its own.
    ASSERT_TRUE(SetAnatomicRegion(dataset, "Mandible", "T-11180", "SRT"));
    AddItem(dataset, DicomTag::AnatomicRegionSequence, "T-2", "two");
    EXPECT_TRUE(EnsureAnatomicRegion(dataset, true, "Maxilla and mandible", "T-D1217"));
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence).size(), 2u);
    EXPECT_EQ(Items(dataset, DicomTag::AnatomicRegionSequence)[0], (Code{"Mandible", "T-11180", "SRT"}));
  }
  EXPECT_FALSE(EnsureAnatomicRegion(Dataset(nullptr), true, "a", "b"));
}

TEST(PatientSpecies, CodesWrittenWithTheirMeaningsAndScheme) {
  Dataset dataset;
  const CodeRow* lastCanine = nullptr;
  // Keeps the last row whose code begins with "KCAN-"; rfind with position 0 matches only at the
  // start. The row's address is used after the loop, so BreedTable must return rows that outlive
  // it.
  for (const CodeRow& row : BreedTable())
    if (std::string(row.code).rfind("KCAN-", 0) == 0) lastCanine = &row;
  ASSERT_NE(lastCanine, nullptr);
  // The species code is given in lower case but stored in the spelling of the table, L-80700.
  EXPECT_TRUE(SetPatientSpeciesAndBreed(dataset, "l-80700", lastCanine->code));
  EXPECT_STREQ(GetElementText(dataset, DicomTag::PatientSpeciesDescription), "Canine species");
  EXPECT_EQ(Items(dataset, DicomTag::PatientSpeciesCodeSequence),
            (std::vector<Code>{{"Canine species", "L-80700", "SRT"}}));
  // The expected text ties this test to the order of the table: a canine row added after this
  // breed would become the last one and change the result.
  EXPECT_STREQ(GetElementText(dataset, DicomTag::PatientBreedDescription), "Yorkshire Terrier dog breed");
  EXPECT_EQ(Items(dataset, DicomTag::PatientBreedCodeSequence),
            (std::vector<Code>{{"Yorkshire Terrier dog breed", lastCanine->code, "SRT"}}));

  // Setting a breed alone leaves the species as it was, and the two are not checked against each
  // other: a cattle breed is accepted beside the canine species.
  EXPECT_TRUE(SetPatientBreed(dataset, "L-80139"));
  EXPECT_EQ(Items(dataset, DicomTag::PatientBreedCodeSequence),
            (std::vector<Code>{{"Hereford cattle superbreed", "L-80139", "SRT"}}));
  EXPECT_STREQ(GetDatasetSpeciesCode(dataset), "L-80700");
  EXPECT_EQ(GetDatasetTeethSpecies(dataset), TeethChartCanine);
}

TEST(PatientSpecies, UnknownOrEmptyCodesRemoveTheirPair) {
  struct Case { const char* species; const char* breed; bool speciesStays, breedStays; };
  // A null code leaves its pair of description and sequence alone, while an empty or unknown code
  // removes both. The species and the breed are handled independently.
  const Case cases[] = {
      {"", nullptr, false, true},  {"L-99999", nullptr, false, true}, {nullptr, "", true, false},
      {nullptr, "KCAN-0", true, false}, {"", "", false, false},        {nullptr, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.species ? c.species : "null") << " / " << (c.breed ? c.breed : "null"));
    Dataset dataset;
    ASSERT_TRUE(SetPatientSpeciesAndBreed(dataset, "L-80A00", "KFEL-1"));
    // Removing a pair, or having nothing to change, still counts as success.
    EXPECT_TRUE(SetPatientSpeciesAndBreed(dataset, c.species, c.breed));
    EXPECT_EQ(Has(dataset, DicomTag::PatientSpeciesDescription), c.speciesStays);
    EXPECT_EQ(Has(dataset, DicomTag::PatientSpeciesCodeSequence), c.speciesStays);
    EXPECT_EQ(Has(dataset, DicomTag::PatientBreedDescription), c.breedStays);
    EXPECT_EQ(Has(dataset, DicomTag::PatientBreedCodeSequence), c.breedStays);
  }
  EXPECT_FALSE(SetPatientSpecies(Dataset(nullptr), "L-80700"));
  // On its own, SetPatientSpecies refuses a null code, although the combined call above accepts
  // null for both.
  EXPECT_FALSE(SetPatientSpecies(Dataset(), nullptr));
  EXPECT_FALSE(SetPatientBreed(Dataset(nullptr), "KFEL-1"));
  EXPECT_FALSE(SetPatientSpeciesAndBreed(Dataset(nullptr), "L-80700", nullptr));
  EXPECT_FALSE(RemovePatientSpecies(Dataset(nullptr)));
  // Nothing to remove is no failure, as long as there is a dataset.
  EXPECT_TRUE(RemovePatientBreed(Dataset()));
}

TEST(PatientSpecies, FoundByCodeMeaningOrDescription) {
  struct Case { const char* itemCode; const char* itemMeaning; const char* description; const char* found; uint32_t chart; };
  // An item is tried by its code, then by its meaning, and the description counts only when there
  // is no item: the row with "Nothing known" finds no species although its description says
  // canine. Part of a name is enough for a match, so "ovine" is found inside "Bovine". Known
  // animals without a chart of their own get the general veterinary chart, and an unknown species
  // gets the human one.
  const Case cases[] = {
      {"l-80a00", "", "", "L-80A00", TeethChartFeline},
      {"L-00000", "Equine species", "", "L-80400", TeethChartEquine},
      {"L-00000", "caprine", "Canine species", "L-80200", TeethChartVeterinary},  // the item decides
      {"L-00000", "ovine", "", "L-80100", TeethChartVeterinary},  // "Bovine" holds it first
      {"L-00000", "Nothing known", "Canine species", "", TeethChartHuman},
      {nullptr, nullptr, "Homo", "L-85B00", TeethChartHuman},
      {nullptr, nullptr, "porcine species", "L-80500", TeethChartVeterinary},
      {nullptr, nullptr, "", "", TeethChartHuman},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.itemCode ? c.itemCode : "no item") << " / " << c.description);
    Dataset dataset;
    // A null code leaves the sequence out, which is what lets the description be used.
    if (c.itemCode) AddItem(dataset, DicomTag::PatientSpeciesCodeSequence, c.itemCode, c.itemMeaning);
    if (*c.description) {
      ASSERT_TRUE(SetElementString(dataset, DicomTag::PatientSpeciesDescription, c.description, true));
    }
    const CodeRow* row = FindDatasetSpecies(dataset);
    EXPECT_STREQ(row ? row->code : "", c.found);
    EXPECT_STREQ(GetDatasetSpeciesCode(dataset), c.found);
    EXPECT_EQ(GetDatasetTeethSpecies(dataset), c.chart);
  }
  EXPECT_EQ(FindDatasetSpecies(Dataset(nullptr)), nullptr);
  EXPECT_EQ(GetDatasetTeethSpecies(Dataset(nullptr)), TeethChartHuman);
}

TEST(PatientSpecies, DescriptionFoundInsideASequenceItem) {
  Dataset dataset;
  // The description sits in an item of the anatomic region sequence instead of the top level, so
  // the search has to go into nested datasets to find it.
  Element sequence = dataset.AddElement(DicomTag::AnatomicRegionSequence);
  ASSERT_TRUE(sequence.SetCount(1));
  ASSERT_TRUE(SetElementString(sequence.GetDataset(0), DicomTag::PatientSpeciesDescription, "Feline species", true));
  EXPECT_STREQ(GetDatasetSpeciesCode(dataset), "L-80A00");
}

}  // namespace
