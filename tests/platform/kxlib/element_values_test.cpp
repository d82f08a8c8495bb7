/*
 * Checks how dataset elements convert values on the way in and out: text, integers and reals are
 * written and read back, or refused with E_INVALIDARG. Each test adds elements by tag to a dataset
 * of its own, and the tag decides the VR and with it the rules that apply. A table covers single
 * text values; the tests after it cover numbers, several values in one element, and binary
 * elements counted in their own units. A refused write must leave the element as it was, which
 * some checks confirm through the count.
 */
#include "KxTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kxtest;

namespace {

// One value written as text and read back as text; "" as expected marks a refusal.
struct TextCase {
  uint32_t tag;
  // Used only in failure messages. Add gets just the tag, so changing this text does not change
  // which VR is tested.
  const char* vr;
  std::string input;
  const char* expected;
};

// The expected field is a bare pointer, so this text needs static storage; c_str() of a temporary
// std::string would dangle by the time the test runs.
const char* const kSixtyFourX = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

class TextConversion : public testing::TestWithParam<TextCase> {};

TEST_P(TextConversion, StoresByVrOrRefuses) {
  const TextCase& c = GetParam();
  Dataset ds = NewDataset();
  Element e = Add(ds, c.tag);
  HRESULT hr = SetText(e, 0, c.input);
  if (*c.expected == '\0') {
    EXPECT_EQ(hr, E_INVALIDARG) << c.vr << " \"" << c.input << "\"";
    // The element started empty, so a count of 0 shows that the refused write did not append an
    // empty value first.
    EXPECT_EQ(e->GetCount(), 0u);
    EXPECT_FALSE(ErrorText().empty());
  } else {
    EXPECT_EQ(hr, S_OK) << c.vr << " \"" << c.input << "\": " << ErrorText();
    EXPECT_EQ(Text(e), c.expected) << c.vr;
  }
}

// Many refusals sit just past a limit: DS allows 16 characters and gets 17, CS and SH allow 16 and
// get 17, UI and LO allow 64 and get 65, US ends at 65535 and gets 65536. Others have the right
// shape but an impossible value, such as month 13 in 20261301 or hour 25 in 256000. An accepted
// empty value cannot be listed here, because "" in the last column means refusal.
INSTANTIATE_TEST_SUITE_P(
    PerVr, TextConversion,
    testing::Values(
        TextCase{0x00281053, "DS", "1.0", "1"}, TextCase{0x00281053, "DS", " 2.5 ", "2.5"},
        TextCase{0x00281053, "DS", "1e3", "1000"}, TextCase{0x00281053, "DS", "-0.125", "-0.125"},
        TextCase{0x00281053, "DS", "abc", ""}, TextCase{0x00281053, "DS", "1.5x", ""},
        TextCase{0x00281053, "DS", "", ""}, TextCase{0x00281053, "DS", "0x10", ""},
        TextCase{0x00281053, "DS", "12345678901234567", ""},
        TextCase{0x00200013, "IS", "12", "12"}, TextCase{0x00200013, "IS", "+7", "7"},
        TextCase{0x00200013, "IS", "-5", "-5"}, TextCase{0x00200013, "IS", "12.5", ""},
        TextCase{0x00200013, "IS", "3000000000", ""}, TextCase{0x00200013, "IS", "seven", ""},
        TextCase{0x00281041, "SS", "-1", "-1"}, TextCase{0x00281041, "SS", "40000", ""},
        TextCase{0x00281041, "SS", "one", ""}, TextCase{0x00280010, "US", "2500", "2500"},
        TextCase{0x00280010, "US", "-1", ""}, TextCase{0x00280010, "US", "65536", ""},
        TextCase{0x00080060, "CS", "IO", "IO"}, TextCase{0x00080068, "CS", "FOR PRESENTATION", "FOR PRESENTATION"},
        TextCase{0x00080060, "CS", "io", ""}, TextCase{0x00080060, "CS", "A\\B", ""},
        TextCase{0x00080060, "CS", "SEVENTEEN LETTERS", ""},
        TextCase{0x00080018, "UI", "1.2.840.10008.1", "1.2.840.10008.1"},
        TextCase{0x00080018, "UI", "1.2.x", ""}, TextCase{0x00080018, "UI", "1..2", ""},
        TextCase{0x00080018, "UI", std::string(65, '1'), ""},
        TextCase{0x00080020, "DA", "20261226", "20261226"}, TextCase{0x00080020, "DA", "2026-12-26", ""},
        TextCase{0x00080020, "DA", "20261301", ""}, TextCase{0x00080030, "TM", "074501.25", "074501.25"},
        TextCase{0x00080030, "TM", "0745", "0745"}, TextCase{0x00080030, "TM", "256000", ""},
        TextCase{0x0008002A, "DT", "20261226074501.5+0100", "20261226074501.5+0100"},
        TextCase{0x0008002A, "DT", "2026122607x", ""},
        TextCase{0x00081030, "LO", std::string(64, 'x'), kSixtyFourX},
        TextCase{0x00081030, "LO", std::string(65, 'x'), ""},
        TextCase{0x00081030, "LO", "line\nbreak", ""},
        TextCase{0x00204000, "LT", "line\r\nbreak\\kept", "line\r\nbreak\\kept"},
        TextCase{0x00100010, "PN", "Doe^Jane", "Doe^Jane"},
        TextCase{0x00100010, "PN", std::string(65, 'x'), ""},
        TextCase{0x00081010, "SH", "STATION1", "STATION1"}, TextCase{0x00081010, "SH", std::string(17, 's'), ""},
        TextCase{0x00101010, "AS", "034Y", "034Y"}, TextCase{0x00101010, "AS", "34Y", ""}));

TEST(NumberConversion, IntegersGoIntoEveryNumericAndTextVr) {
  Dataset ds = NewDataset();
  struct { uint32_t tag; int64_t value; const char* expected; } cases[] = {
      {0x00081030, 42, "42"},      // LO
      {0x00281050, 2048, "2048"},  // DS
      {0x00281041, -1, "-1"},      // SS
      {0x00280106, 0, "0"},        // US
      {0x00200013, -12, "-12"},    // IS
      {0x00041400, 4000000000, "4000000000"},  // UL
  };
  for (auto& c : cases) {
    Element e = Add(ds, c.tag);
    ASSERT_EQ(e->SetInt64(0, c.value), S_OK) << std::hex << c.tag << ErrorText();
    EXPECT_EQ(Text(e), c.expected);
    int64_t back = 0;
    EXPECT_EQ(e->GetInt64(0, &back), S_OK);
    EXPECT_EQ(back, c.value);
  }
  // Each value lies just outside or well outside its VR: 32768 is one above the SS maximum, and
  // 1ll << 31 is 2147483648, one above the largest IS value.
  struct { uint32_t tag; int64_t value; } refused[] = {
      {0x00280010, 70000}, {0x00280010, -1}, {0x00281041, 32768}, {0x00200013, 1ll << 31},
      {0x00080060, -1},  // CS takes no minus sign
  };
  for (auto& r : refused) {
    Element e = Add(ds, r.tag);
    // The SS and IS tags were already filled by the first loop in this same dataset, so the
    // element is emptied before the refused write.
    e->Clear();
    EXPECT_EQ(e->SetInt64(0, r.value), E_INVALIDARG) << std::hex << r.tag;
  }
}

TEST(NumberConversion, RealsAreKeptWithinTheirVr) {
  Dataset ds = NewDataset();
  Element spacing = Add(ds, 0x00280030);
  ASSERT_EQ(spacing->SetDouble(0, 0.1), S_OK);
  ASSERT_EQ(spacing->SetDouble(1, 1.0 / 3.0), S_OK);
  EXPECT_EQ(Text(spacing, 0), "0.1");
  std::string third = Text(spacing, 1);
  // DS holds at most 16 characters, so 1/3 has to be rounded. Fourteen digits after "0." fill that
  // space and are off by about 3e-15, well inside the 1e-13 allowed below.
  EXPECT_LE(third.size(), 16u);
  double back = 0;
  ASSERT_EQ(spacing->GetDouble(1, &back), S_OK);
  EXPECT_EQ(back, std::stod(third));  // what is read is what a file holds
  EXPECT_NEAR(back, 1.0 / 3.0, 1e-13);

  Element number = Add(ds, 0x00200013);
  EXPECT_EQ(number->SetDouble(0, 3.0), S_OK);
  EXPECT_EQ(Text(number), "3");
  // A fraction is refused in an integer VR, not rounded: 3.0 is stored as "3", 3.5 is an error.
  EXPECT_EQ(number->SetDouble(0, 3.5), E_INVALIDARG);
  Element text = Add(ds, 0x00081030);
  EXPECT_EQ(text->SetDouble(0, 2.5), S_OK);
  EXPECT_EQ(Text(text), "2.5");
  EXPECT_EQ(spacing->SetDouble(0, NAN), E_INVALIDARG);
}

TEST(NumberConversion, ReadingIntegersFromRealsAndTexts) {
  Dataset ds = NewDataset();
  Element center = Add(ds, 0x00281050);
  SetText(center, 0, "2048");
  SetText(center, 1, "2047.5");
  int64_t v = 0;
  EXPECT_EQ(center->GetInt64(0, &v), S_OK);
  EXPECT_EQ(v, 2048);
  // Reading follows the same rule as writing: 2047.5 has no exact integer, so the caller gets an
  // error and not 2047 or 2048.
  EXPECT_EQ(center->GetInt64(1, &v), E_INVALIDARG);
  Element lo = Add(ds, 0x00081030);
  SetText(lo, 0, "12");
  SetText(lo, 1, "twelve");
  EXPECT_EQ(lo->GetInt64(0, &v), S_OK);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(lo->GetInt64(1, &v), E_INVALIDARG);
  double d = 0;
  EXPECT_EQ(lo->GetDouble(1, &d), E_INVALIDARG);
  Element sq = Add(ds, 0x00082218);
  // One item makes index 0 valid, so the refusal comes from the sequence having no number and not
  // from the index.
  sq->SetCount(1);
  EXPECT_EQ(sq->GetInt64(0, &v), E_INVALIDARG);
}

TEST(MultipleValues, IndexedWritesAppendReplaceAndRefuseGaps) {
  Dataset ds = NewDataset();
  Element type = Add(ds, 0x00080008);
  ASSERT_EQ(SetText(type, 0, "ORIGINAL"), S_OK);
  ASSERT_EQ(SetText(type, 1, "PRIMARY"), S_OK);
  // An empty text is a value in its own right here and raises the count to 3, whereas the table
  // above refuses it for DS.
  ASSERT_EQ(SetText(type, 2, ""), S_OK);
  EXPECT_EQ(type->GetCount(), 3u);
  EXPECT_EQ(SetText(type, 1, "SECONDARY"), S_OK);
  EXPECT_EQ(Text(type, 1), "SECONDARY");
  // Only an index up to the count can be written, and index == count appends. With three values,
  // index 5 would leave 3 and 4 undefined.
  EXPECT_EQ(SetText(type, 5, "GHOSTED"), E_INVALIDARG);
  EXPECT_EQ(Text(type, 3), "<error>");
  EXPECT_EQ(type->SetCount(2), S_OK);
  EXPECT_EQ(type->GetCount(), 2u);
  EXPECT_EQ(type->Clear(), S_OK);
  EXPECT_EQ(type->GetCount(), 0u);

  Element spacing = Add(ds, 0x00181164);
  spacing->SetCount(2);
  // Values that SetCount creates in this numeric element read as 0, not as empty text.
  EXPECT_EQ(Text(spacing, 1), "0");
}

TEST(BinaryValues, CountedInUnitsOfTheirVr) {
  Dataset ds = NewDataset();
  Element version = Add(ds, 0x00020001);  // OB
  ASSERT_EQ(version->SetCount(2), S_OK);
  ASSERT_EQ(version->SetInt64(1, 1), S_OK);
  // An OB unit is one byte, so 255 is the largest value and 256 is refused.
  EXPECT_EQ(version->SetInt64(0, 256), E_INVALIDARG);
  int64_t v = 0;
  version->GetInt64(1, &v);
  EXPECT_EQ(v, 1);
  Element lut = Add(ds, 0x00281201);  // OW
  // An OW unit is a 16-bit word: a count of 3 means six bytes, and 65535 still fits in one unit.
  ASSERT_EQ(lut->SetCount(3), S_OK);
  EXPECT_EQ(lut->SetInt64(2, 65535), S_OK);
  EXPECT_EQ(lut->SetInt64(2, 65536), E_INVALIDARG);
  EXPECT_EQ(lut->GetCount(), 3u);
  EXPECT_EQ(Text(lut), "<error>");
}

}  // namespace
