// The filter list file byte for byte, its older versions, and what damaged
// or hostile files load as.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "FilterBytes.h"
#include "dicom/KxDicomModalityManager.h"
#include "filters/Filters.h"
#include "support/Translator.h"

namespace {

// Describe fills both strings and the name is dropped. GetAt gives null for an index past the end
// and the result is used unchecked here, so tests assert the count before they call this.
CString ParametersOf(const FilterList& list, int index) {
  CString name, parameters;
  list.GetAt(index)->Describe(&name, &parameters);
  return parameters;
}

// The default list is one adaptive normalization at 1% and 1%, which differs from the class
// defaults of 2% and so tells the two apart. The dynamic_cast gives null for another filter class,
// so the type is checked before the fields are read. A failing ASSERT leaves this helper, not the
// test that called it.
void ExpectDefaultList(const FilterList& list) {
  ASSERT_EQ(list.GetCount(), 1);
  auto* filter = dynamic_cast<CFilter_NormalizeAdaptive*>(list.GetAt(0));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->lowPercent, 1u);
  EXPECT_EQ(filter->highPercent, 1u);
}

// Every kind once, with values that are not the class defaults.
struct KindRecord {
  // The kind number as stored at the start of a record. The loaded filter must report the same
  // number.
  uint32_t kind;
  // The bytes that follow the texts of the record, in file order. They are empty for kinds that
  // store no parameters.
  Bytes parameters;
  const char* text;
};
// Entry i holds kind i + 1, and the round trip test compares the filter at index i with entry i,
// so the order matters. The values lie inside the allowed ranges; a clamped one would be saved
// with other bytes than it was loaded from.
const KindRecord kEveryKind[] = {
    {1, {}, ""},
    {2, {}, ""},
    {3, {}, ""},
    {4, {}, ""},
    {5, U32(7), "Mask size = (7 x 7)"},
    {6, {}, ""},
    {7, U32(1) + U32(3), "Discard percentage low = 1%; Discard percentage high = 3%"},
    {8, {}, ""},
    {9, {}, ""},
    {10, {}, ""},
    {11, {}, ""},
    {12, U32(5) + U32(40), "Mask size = (5 x 5); Level = 40"},
    {13, F64(2.5), "Factor = 2.50"},
    {14, U32(9) + U32(60), "Mask size = (9 x 9); Level = 60"},
    {15, U32(10) + U32(100) + U32(200), "Min Value = 10; Pivot Value = 100; Max Value = 200"},
    {16, I32(-30), "Level = -30"},
    {17, I32(45), "Level = 45"},
    {18, U32(20), "Level = 20"},
    {19, U32(30), "Level = 30"},
    {20, U32(128) + U32(5), "Gray 50%; Tolerance = 5"},
    {21, F64(0.5), "Factor = 0.50"},
    {22, U32(11) + U32(70), "Mask size = (11 x 11); Level = 70"},
    {23, U32(13), "Mask size = (13 x 13)"},
    {24, U32(15) + U32(150), "Mask size = (15 x 15); Level = 150"},
    {25, U32(5), "Mask size = (5 x 5)"},
};

// Builds a version 4 file from the table. The id has to be the one the list works out itself, or
// the saved copy would differ: the letters give 43 6C 69 6E 69 63 and the count 25 gives the last
// byte, 19.
Bytes EveryKindFile() {
  // id = "Clinic" shifted in byte by byte, then the count 25.
  Bytes bytes = Header(4, "Clinic", 0x436C696E696319ull) + U32(25);
  for (const KindRecord& r : kEveryKind) {
    // A version 4 record has three texts: modality, apply-to keywords and excluded keywords. The
    // first record fills them with different values so that a swap would show; the others cover
    // empty texts.
    const Bytes texts = r.kind == 1 ? Text("DX") + Text("Sample1; Sample2") + Text("Sample3") : NoTexts();
    bytes = bytes + U32(r.kind) + texts + r.parameters;
  }
  return bytes;
}

// Checks both directions with one fixture: the getters show what was read, then a save to a second
// file must give back the same bytes.
TEST(FilterListFile, EveryKindRoundTripsByteForByte) {
  ScratchFolder folder;
  const Bytes fixture = EveryKindFile();
  FilterList list;
  ASSERT_TRUE(LoadBytes(list, folder, fixture));
  ASSERT_EQ(list.GetCount(), 25);
  EXPECT_STREQ(list.GetName(), "Clinic");
  EXPECT_EQ(list.GetId(), 0x436C696E696319ull);
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.GetAt(i)->GetKind(), kEveryKind[i].kind);
    EXPECT_STREQ(ParametersOf(list, i), kEveryKind[i].text);
  }
  EXPECT_STREQ(list.GetAt(0)->GetModality(), "DX");
  EXPECT_STREQ(list.GetAt(0)->GetApplyToKeywords(), "Sample1; Sample2");
  EXPECT_STREQ(list.GetAt(0)->GetExcludedKeywords(), "Sample3");

  const std::string saved = folder.File("saved.DAT");
  ASSERT_TRUE(list.SaveToFile(saved.c_str()));
  // Comparing whole files also catches what the getters cannot show, such as the order of the
  // fields or extra bytes at the end.
  EXPECT_EQ(ScratchFolder::Read(saved), fixture);
}

// The id stored in a file is read past but not kept. After loading, the list has the id made from
// its name and its number of filters.
TEST(FilterListFile, TheIdIsComputedAfreshFromNameAndCount) {
  ScratchFolder folder;
  // With an empty name nothing but the count is left, so the id must become 3 instead of the
  // stored 999.
  const Bytes bytes = Header(4, "", 999) + U32(3) + U32(1) + NoTexts() + U32(2) + NoTexts() + U32(3) + NoTexts();
  FilterList list;
  ASSERT_TRUE(LoadBytes(list, folder, bytes));
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetId(), 3u);
  const std::string saved = folder.File("saved.DAT");
  ASSERT_TRUE(list.SaveToFile(saved.c_str()));
  // The saved file equals the loaded one except for the id, which is now 3.
  EXPECT_EQ(ScratchFolder::Read(saved), Header(4, "", 3) + U32(3) + U32(1) + NoTexts() + U32(2) + NoTexts() +
                                            U32(3) + NoTexts());

  FilterList named;
  // These two filters must be gone after the load. If they were still counted, the id would end in
  // 04 for four filters instead of 02.
  ASSERT_EQ(named.CreateFilter(kFilterInvert), 0);
  ASSERT_EQ(named.CreateFilter(kFilterInvert), 1);
  ASSERT_TRUE(LoadBytes(named, folder, Header(4, "AB", 7) + U32(2) + U32(1) + NoTexts() + U32(1) + NoTexts()));
  // 'A' is 41 and 'B' is 42, followed by the count 02. The stored 7 plays no part.
  EXPECT_EQ(named.GetId(), 0x414202u);
}

// Each layout is loaded into a fresh list, so nothing seen afterwards can come from the load
// before it.
TEST(FilterListFile, OlderVersionsReadTheirOwnLayout) {
  ScratchFolder folder;
  // No magic: the count first, version 2 records (modality and parameters).
  FilterList headerless;
  // The first number is 1 and not the magic, so it is taken as the count. One record follows: kind
  // 7, modality IO, then 4 and 6 as the low and high percentages.
  ASSERT_TRUE(LoadBytes(headerless, folder, U32(1) + U32(7) + Text("IO") + U32(4) + U32(6)));
  ASSERT_EQ(headerless.GetCount(), 1);
  EXPECT_STREQ(ParametersOf(headerless, 0), "Discard percentage low = 4%; Discard percentage high = 6%");
  EXPECT_STREQ(headerless.GetAt(0)->GetModality(), "IO");
  EXPECT_TRUE(headerless.GetAt(0)->GetApplyToKeywords().IsEmpty());

  // Version 2: the id is read, the records carry no keyword texts.
  FilterList version2;
  // Kind 13 is followed by its modality and its factor at once, and then by kind 1 with an empty
  // modality. A reader that expected keyword texts here would take the bytes of the factor for a
  // text length.
  ASSERT_TRUE(LoadBytes(version2, folder,
                        Header(2, "", 5) + U32(2) + U32(13) + Text("DX") + F64(0.75) + U32(1) + Text("")));
  ASSERT_EQ(version2.GetCount(), 2);
  EXPECT_STREQ(ParametersOf(version2, 0), "Factor = 0.75");
  // The stored 5 is replaced, as in version 4: an empty name and two filters give 2.
  EXPECT_EQ(version2.GetId(), 2u);

  // Version 1: no id at all; the list keeps the one it had.
  FilterList version1;
  // Taken before the load, because the list must still have this id afterwards.
  const uint64_t ownId = version1.GetId();
  // The layout is magic, version, name and count, then the kind, the modality and a signed level.
  const Bytes v1 = U32(kFilterListMagic) + U32(1) + Text("Old") + U32(1) + U32(16) + Text("") + I32(-7);
  ASSERT_TRUE(LoadBytes(version1, folder, v1));
  ASSERT_EQ(version1.GetCount(), 1);
  EXPECT_STREQ(ParametersOf(version1, 0), "Level = -7");
  EXPECT_STREQ(version1.GetName(), "Old");
  // An id computed from the name and count would be 0x4F6C6401, so this also shows that none is
  // computed for version 1.
  EXPECT_EQ(version1.GetId(), ownId);
}

// All these files end in the default list, but the results differ: a missing or locked file still
// returns TRUE, while a damaged or newer one returns FALSE.
TEST(FilterListFile, MissingUnreadableAndNewerFilesGiveTheDefaultList) {
  ScratchFolder folder;
  FilterList missing;
  ASSERT_TRUE(missing.LoadFromFile(folder.File("none.DAT").c_str()));
  ExpectDefaultList(missing);
  // A filter added by hand gets the class defaults instead.
  auto* added = static_cast<CFilter_NormalizeAdaptive*>(missing.GetAt(missing.CreateFilter(kFilterNormalizeAdaptive)));
  EXPECT_EQ(added->lowPercent, 2u);

  // A file another program holds shut is said to be unreadable.
  const std::string held = folder.File("held.DAT");
  // The content is valid and holds one invert filter. If the file were read after all, the list
  // would not be the default one.
  ScratchFolder::Write(held, Header(4, "", 0) + U32(1) + U32(1) + NoTexts());
  // A share mode of 0 makes further opens fail while this handle is open, even from the same
  // process.
  HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // Cleared first, so that the message found below was set by this load and not by an earlier one.
  AssignLastErrorText("");
  FilterList locked;
  EXPECT_TRUE(locked.LoadFromFile(held.c_str()));
  CloseHandle(handle);
  ExpectDefaultList(locked);
  EXPECT_NE(std::string(GetLastErrorText()).find("could not be read"), std::string::npos);

  // Each case stops the reader before the first record, so there are no filters to keep and the
  // default list takes their place.
  const Bytes cases[] = {
      {},                                                     // too short for the first u32
      {0x73, 0x89},                                           // likewise
      Header(5, "", 0) + U32(1) + U32(1) + NoTexts(),          // a version this program does not know
      U32(kFilterListMagic) + U32(4) + U32(100) + Bytes{'a'},  // the name runs past the end
      U32(kFilterListMagic) + U32(4) + Text("x") + U32(1),     // the id runs past the end
      Header(4, "", 0),                                       // no count
  };
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    AssignLastErrorText("");
    FilterList list;
    // Gives the list something to lose: the invert filter must be replaced by the default list,
    // not kept beside it.
    list.CreateFilter(kFilterInvert);
    EXPECT_FALSE(LoadBytes(list, folder, bytes));
    ExpectDefaultList(list);
    EXPECT_NE(std::string(GetLastErrorText()).find("could not be read"), std::string::npos);
  }
}

// An empty list is a valid wish to run no filter, so it is not replaced by the default list. The
// load still returns FALSE, and the filter added before must be gone.
TEST(FilterListFile, ACountOfZeroRunsNoFilter) {
  ScratchFolder folder;
  FilterList list;
  list.CreateFilter(kFilterInvert);
  EXPECT_FALSE(LoadBytes(list, folder, Header(4, "", 0) + U32(0)));
  EXPECT_EQ(list.GetCount(), 0);
}

// The reader skips just the four bytes of the unknown number and takes the next four as a kind
// again. Here 26 stands alone and a whole record of kind 1 follows. The unknown kind uses up one
// of the two counted records, and the load still succeeds.
TEST(FilterListFile, UnknownKindsAreSkippedOnTheirOwnAndReported) {
  ScratchFolder folder;
  AssignLastErrorText("");
  FilterList list;
  ASSERT_TRUE(LoadBytes(list, folder, Header(4, "", 0) + U32(2) + U32(26) + U32(1) + NoTexts()));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetKind(), 1u);
  EXPECT_NE(std::string(GetLastErrorText()).find("unknown kind 26"), std::string::npos);
}

// Once records have been read, damage no longer leads to the default list: the filters before it
// stay and the load returns FALSE.
TEST(FilterListFile, ADamagedRecordEndsTheReadingWithTheFiltersBeforeIt) {
  ScratchFolder folder;
  // A whole record of kind 5 with mask size 5, which has to survive in each case.
  const Bytes first = U32(5) + NoTexts() + U32(5);
  struct Case {
    const char* what;
    Bytes rest;
  } cases[] = {
      {"ends inside the parameters", U32(12) + NoTexts() + U32(5)},
      {"ends inside a text", U32(12) + Text("") + U32(10) + Bytes{'D'}},
      {"ends before a kind", {}},
      // Whatever follows could only be misread bytes turned into filters.
      {"a text longer than a file may hold", U32(12) + U32(0xFFFFFFF0) + Bytes(8, 0) + U32(1) + NoTexts()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssignLastErrorText("");
    FilterList list;
    // The count promises three records. That makes the empty rest an error too, since a second
    // kind is still expected after the first record.
    EXPECT_FALSE(LoadBytes(list, folder, Header(4, "", 0) + U32(3) + first + c.rest));
    // In the last case a complete record of kind 1 follows the bad text. A count of 1 shows that
    // it was not picked up.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(ParametersOf(list, 0), "Mask size = (5 x 5)");
    EXPECT_NE(std::string(GetLastErrorText()).find("is damaged"), std::string::npos);
  }
}

// The count is not believed beyond the data: one record is there, so one filter is loaded and the
// missing rest makes the load return FALSE. Taken as a signed number the count would be -1, and a
// loop over it would read nothing.
TEST(FilterListFile, AnAbsurdCountReadsOnlyWhatIsThere) {
  ScratchFolder folder;
  FilterList list;
  EXPECT_FALSE(LoadBytes(list, folder, Header(4, "", 0) + U32(0xFFFFFFFF) + U32(1) + NoTexts()));
  EXPECT_EQ(list.GetCount(), 1);
}

// Values out of range do not cost the filter or the load. The mask size 1000000 becomes 15, mask
// size 4 and level 0 become 5 and 1, and the factor 1e9 becomes 10.
TEST(FilterListFile, ParametersOutOfRangeAreClampedAndReported) {
  ScratchFolder folder;
  AssignLastErrorText("");
  FilterList list;
  const Bytes bytes = Header(4, "", 0) + U32(3) + U32(25) + NoTexts() + U32(1000000) + U32(12) + NoTexts() +
                      U32(4) + U32(0) + U32(21) + NoTexts() + F64(1e9);
  ASSERT_TRUE(LoadBytes(list, folder, bytes));
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(ParametersOf(list, 0), "Mask size = (15 x 15)");
  EXPECT_STREQ(ParametersOf(list, 1), "Mask size = (5 x 5); Level = 1");
  EXPECT_STREQ(ParametersOf(list, 2), "Factor = 10.00");
  EXPECT_NE(std::string(GetLastErrorText()).find("outside the allowed ranges"), std::string::npos);
}

// A value that is not finite has no nearest allowed one, so the filter is dropped. Its bytes are
// still consumed, which is why the record of kind 9 behind the two bad ones is read properly and
// the load returns TRUE.
TEST(FilterListFile, AFactorThatIsNoNumberLeavesItsFilterOut) {
  ScratchFolder folder;
  AssignLastErrorText("");
  FilterList list;
  const Bytes bytes = Header(4, "", 0) + U32(3) + U32(13) + NoTexts() +
                      F64(std::numeric_limits<double>::quiet_NaN()) + U32(21) + NoTexts() +
                      F64(-std::numeric_limits<double>::infinity()) + U32(9) + NoTexts();
  ASSERT_TRUE(LoadBytes(list, folder, bytes));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetKind(), 9u);
  EXPECT_NE(std::string(GetLastErrorText()).find("unusable parameters"), std::string::npos);
}

// A save must either replace the file completely or leave it untouched, without leftovers in the
// folder.
TEST(FilterListFile, AFailedSaveLeavesTheLastGoodFileWhole) {
  ScratchFolder folder;
  const std::string path = folder.File("list.DAT");
  FilterList good;
  good.CreateFilter(kFilterInvert);
  ASSERT_TRUE(good.SaveToFile(path.c_str()));
  const Bytes before = ScratchFolder::Read(path);

  FilterList changed;
  // A different kind, so that even a partly written file would differ from the bytes kept in
  // before.
  changed.CreateFilter(kFilterGamma);
  {
    // Another program holds the file without letting it be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    AssignLastErrorText("");
    // The handle shares reading alone, so the file can be neither written, deleted nor replaced
    // while it is open.
    EXPECT_FALSE(changed.SaveToFile(path.c_str()));
    CloseHandle(held);
  }
  EXPECT_EQ(ScratchFolder::Read(path), before);
  EXPECT_NE(std::string(GetLastErrorText()).find("Unable to save the file"), std::string::npos);
  EXPECT_EQ(folder.List().size(), 1u);  // no temporary file left behind

  // A folder that does not exist and a null path must fail with FALSE as well.
  EXPECT_FALSE(changed.SaveToFile(folder.File("missing\\list.DAT").c_str()));
  EXPECT_FALSE(changed.SaveToFile(nullptr));
}

// A null pointer and a file object that was never opened are turned down with FALSE, for loading
// and for saving.
TEST(FilterListFile, StreamsNotOpenTheRightWayAreRefused) {
  ScratchFolder folder;
  FilterList list;
  list.CreateFilter(kFilterInvert);
  EXPECT_FALSE(list.LoadFromStream(nullptr));
  CKSPBufferedFile closed;
  EXPECT_FALSE(list.LoadFromStream(&closed));
  EXPECT_FALSE(list.SaveToStream(&closed));
  EXPECT_EQ(list.GetCount(), 1);
}

// A move returns the index where the filter ends up, so that a caller can keep it selected. The
// kinds go from 1, 2, 3 to 1, 3, 2 by MoveUp(2), then to 3, 1, 2 by MoveDown(0), then to 1, 2 by
// RemoveAt(0).
TEST(FilterListEditing, MoveRemoveAndCreate) {
  FilterList list;
  EXPECT_EQ(list.MoveUp(0), 0);
  // Kinds run from 1 to 25. The numbers just outside are refused with -1 and add nothing.
  EXPECT_EQ(list.CreateFilter(0), -1);
  EXPECT_EQ(list.CreateFilter(26), -1);
  for (uint32_t kind : {1u, 2u, 3u}) list.CreateFilter(kind);
  // A move that is not possible returns the index it was given, both at the ends of the list and
  // for indexes outside it.
  EXPECT_EQ(list.MoveUp(0), 0);
  EXPECT_EQ(list.MoveDown(2), 2);
  EXPECT_EQ(list.MoveDown(5), 5);
  EXPECT_EQ(list.MoveUp(-1), -1);
  EXPECT_EQ(list.GetAt(0)->GetKind(), 1u);
  EXPECT_EQ(list.MoveUp(2), 1);
  EXPECT_EQ(list.GetAt(1)->GetKind(), 3u);
  EXPECT_EQ(list.MoveDown(0), 1);
  EXPECT_EQ(list.GetAt(0)->GetKind(), 3u);
  EXPECT_EQ(list.GetAt(1)->GetKind(), 1u);
  // Index 3 is one past the end and -1 lies before the start; both are ignored.
  list.RemoveAt(3);
  list.RemoveAt(-1);
  EXPECT_EQ(list.GetCount(), 3);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetAt(0)->GetKind(), 1u);
  EXPECT_EQ(list.GetAt(5), nullptr);
  list.ResetToDefaults();
  ExpectDefaultList(list);

  FilterList other;
  // Two lists must not share an id, even when nothing was loaded into either.
  EXPECT_NE(other.GetId(), list.GetId());
  EXPECT_TRUE(GetHardwareKeywordList().IsEmpty());
}

TEST(FilterListEditing, EnabledModalitiesInTheManagersOrder) {
  CKxDicomModalityManager manager;
  manager.SetModalityEnabled("IO", 1);
  manager.SetModalityEnabled("PX", 0);
  manager.SetModalityEnabled("DX", 1);
  CStringArray codes;
  // An entry from earlier use. It must be gone afterwards, because the function replaces the
  // content of the array instead of adding to it.
  codes.Add("stale");
  ListEnabledModalities(manager, &codes);
  ASSERT_EQ(codes.GetSize(), 2);
  EXPECT_STREQ(codes[0], "IO");
  EXPECT_STREQ(codes[1], "DX");
}

}  // namespace
