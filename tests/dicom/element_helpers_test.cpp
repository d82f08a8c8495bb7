/*
 * Exercises the helpers that write, read and search dataset elements as text, dates and numbers. A
 * typical test writes through a SetElement function, then reads back through GetElementText or
 * looks at the element itself. The difference between an absent element and one that is present
 * without a value runs through many of the checks. The last tests cover helpers that sort image
 * type words and format library strings.
 */
#include <gtest/gtest.h>

#include "dicom/KxElementHelpers.h"

namespace {

using Kx::DateTime;
using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

// A tag holds the group in its upper 16 bits and the element number in its lower 16: 0x00100010 is
// (0010,0010).
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kImageType = 0x00080008;
constexpr uint32_t kAcquisitionDate = 0x00080022;
constexpr uint32_t kAcquisitionTime = 0x00080032;
constexpr uint32_t kSourceImageSequence = 0x00082112;
constexpr uint32_t kReferencedSopInstance = 0x00081155;

// Fills a; CStringArray cannot be returned by value.
const CStringArray& Strings(CStringArray& a, std::initializer_list<const char*> values) {
  // Clearing first lets one array serve several calls within a test.
  a.RemoveAll();
  for (const char* v : values) a.Add(v);
  return a;
}

TEST(ElementHelpers, WritesWithAndWithoutCreate) {
  Dataset ds;
  // Without the create flag a missing element is not added: the call returns false and the dataset
  // stays as it was.
  EXPECT_FALSE(SetElementString(ds, kPatientName, "Doe^Jane", false));
  EXPECT_TRUE(ds.GetElement(kPatientName).IsEmpty());
  EXPECT_TRUE(SetElementString(ds, kPatientName, "Doe^Jane", true));
  EXPECT_EQ(GetElementText(ds, kPatientName), "Doe^Jane");

  CStringArray values;
  // An empty list still creates the element. It is then present with a count of 0, which differs
  // from the empty handle an absent element gives.
  EXPECT_TRUE(SetElementStrings(ds, kImageType, Strings(values, {}), true));
  Element e = ds.GetElement(kImageType);
  ASSERT_FALSE(e.IsEmpty());
  EXPECT_EQ(e.GetCount(), 0u);
  EXPECT_FALSE(e.HasValue());

  EXPECT_TRUE(SetElementStrings(ds, kImageType, Strings(values, {"ORIGINAL", "PRIMARY"}), true));
  // With the flag set the values are joined by the separator; without it just the first one is
  // returned.
  EXPECT_EQ(GetElementText(ds, kImageType, true, "\\"), "ORIGINAL\\PRIMARY");
  EXPECT_EQ(GetElementText(ds, kImageType), "ORIGINAL");
  EXPECT_TRUE(SetElementStrings(ds, kImageType, Strings(values, {"", "B"}), true));
  // Empty values are left out together with their separator, so {"", "B"} joined with "S" gives
  // "B" and not "SB".
  EXPECT_EQ(GetElementText(ds, kImageType, true, "S"), "B");
}

TEST(ElementHelpers, InvalidOrZeroDateLeavesTheElementEmpty) {
  Dataset ds;
  COleDateTime invalid;
  invalid.SetStatus(COleDateTime::invalid);
  // A COleDateTime of 0.0 is a valid date (30 December 1899), but it is treated as no date, just
  // like one with invalid status.
  for (const COleDateTime& d : {COleDateTime(0.0), invalid}) {
    EXPECT_TRUE(SetElementDate(ds, kAcquisitionDate, d, true));
    Element e = ds.GetElement(kAcquisitionDate);
    ASSERT_FALSE(e.IsEmpty());
    EXPECT_EQ(e.GetCount(), 0u);
  }
}

TEST(ElementHelpers, DatesAndTimesRoundTrip) {
  Dataset ds;
  COleDateTime when(2024, 3, 5, 9, 7, 3);
  ASSERT_TRUE(SetElementDate(ds, kAcquisitionDate, when, true));
  ASSERT_TRUE(SetElementTime(ds, kAcquisitionTime, when, true));
  EXPECT_EQ(GetElementText(ds, kAcquisitionDate), "20240305");
  // Comparing six digits leaves room for a fraction of a second after them.
  EXPECT_EQ(GetElementText(ds, kAcquisitionTime).Left(6), "090703");
  EXPECT_DOUBLE_EQ(GetOleDateFromElements(ds, kAcquisitionDate, kAcquisitionTime), static_cast<double>(when));
  ds.RemoveElement(kAcquisitionTime);
  // A date without a time reads as midnight. With both elements missing the result is 0.0, the
  // value the setters treat as no date.
  EXPECT_DOUBLE_EQ(GetOleDateFromElements(ds, kAcquisitionDate, kAcquisitionTime),
                   static_cast<double>(COleDateTime(2024, 3, 5, 0, 0, 0)));
  EXPECT_EQ(GetOleDateFromElements(ds, 0x00080021, 0x00080031), 0.0);
}

TEST(ElementHelpers, DateTimeArithmetic) {
  using D = DateTime;
  // The extra 9000000 is less than a second and must be cut off: GetSecond gives 4 and does not
  // round up to 5.
  uint64_t v = D::kDay + 2 * D::kHour + 3 * D::kMinute + 4 * D::kSecond + 9000000;
  DateTime t(v);
  EXPECT_EQ(t.GetSecond(), 4);
  EXPECT_EQ(t.GetHour(), 2);
  EXPECT_EQ(t.GetMinute(), 3);
  EXPECT_EQ(t.GetDate().GetValue(), D::kDay);
  // The two top bits are not part of the point in time, so setting them must not change the date.
  EXPECT_EQ(DateTime(v | (3ull << 62)).GetDate().GetValue(), D::kDay);
  EXPECT_TRUE(DateTime().GetDate().IsNull());
  EXPECT_EQ(DateTime().GetHour(), 0);
}

TEST(ElementHelpers, FindElementDeepSearchesItemsAfterTheTopLevel) {
  Dataset ds;
  Element seq = ds.AddElement(kSourceImageSequence);
  ASSERT_TRUE(seq.SetCount(2));
  Dataset first, second;
  ASSERT_TRUE(seq.SetDataset(0, first));
  ASSERT_TRUE(seq.SetDataset(1, second));
  // GetDataset returns a handle to the item held by the sequence, so a write through it changes
  // the sequence itself.
  ASSERT_TRUE(SetElementString(seq.GetDataset(1), kReferencedSopInstance, "1.2.3", true));
  // The tag exists in the second item alone, so GetElementText has to look inside sequences. Once
  // the top level has the tag as well, that value wins over the nested one.
  EXPECT_EQ(GetElementText(ds, kReferencedSopInstance), "1.2.3");
  ASSERT_TRUE(SetElementString(ds, kReferencedSopInstance, "9.9", true));
  EXPECT_EQ(GetElementText(ds, kReferencedSopInstance), "9.9");
  EXPECT_TRUE(FindElementDeep(ds, kPatientName).IsEmpty());
}

TEST(ElementHelpers, EmptinessByValueKind) {
  Dataset ds;
  SetElementString(ds, kPatientName, "", true);
  EXPECT_TRUE(IsElementValueEmpty(ds.GetElement(kPatientName)));
  SetElementInt32(ds, 0x00280010, 0, true);
  // A number counts as empty when it is 0, even though the element has a value.
  EXPECT_TRUE(IsElementValueEmpty(ds.GetElement(0x00280010)));
  SetElementInt32(ds, 0x00280010, 7, true);
  EXPECT_FALSE(IsElementValueEmpty(ds.GetElement(0x00280010)));
  Element seq = ds.AddElement(kSourceImageSequence);
  seq.SetCount(1);
  seq.SetDataset(0, Dataset());
  // A sequence is judged by its items: one item that is itself an empty dataset leaves it empty.
  EXPECT_TRUE(IsElementValueEmpty(seq));
  EXPECT_TRUE(IsElementValueEmpty(Element()));
  EXPECT_FALSE(IsDatasetEmpty(ds));
  EXPECT_TRUE(IsDatasetEmpty(Dataset(nullptr)));
}

TEST(ElementHelpers, ImageTypeValuesSortIntoTheirPlaces) {
  CString v1, v2;
  CStringArray others;
  SortImageTypeValue("derived", v1, v2, others);
  SortImageTypeValue("secondary", v1, v2, others);
  SortImageTypeValue("ghosted", v1, v2, others);
  // Words are upper-cased first. DERIVED goes to the first place, SECONDARY to the second, and a
  // word that fits neither is appended to the list.
  EXPECT_EQ(v1, "DERIVED");
  EXPECT_EQ(v2, "SECONDARY");
  ASSERT_EQ(others.GetSize(), 1);
  EXPECT_EQ(others[0], "GHOSTED");
}

TEST(ElementHelpers, FormatKxStringOfEmptyTextIsNoString) {
  Kx::String empty = FormatKxString("%s", "");
  // Get returns a null pointer here, not a pointer to "", so code that passes it on must cope with
  // null.
  EXPECT_EQ(empty.Get(), nullptr);
  Kx::String text = FormatKxString("%s-%d", "a", 12);
  EXPECT_EQ(text.ToCString(), "a-12");
  EXPECT_EQ(text.GetLength(), 4u);
}

}  // namespace
