/*
 * Writes progression files byte by byte, loads them and compares the fields or the last error
 * text, then works on progressions held only in memory. The file tests share a fixture whose
 * scratch folder holds the files; the others fill m_entries directly with MakeEntry. A refused
 * load is judged by three things together: the false result, what is left in the object, and the
 * error text naming the path. The last error text outlives a single call, so it is read right
 * after the load it belongs to.
 */
#include <gtest/gtest.h>

#include "dental/ProgressionBytes.h"
#include "common/ScratchFolder.h"
#include "dental/KSPToothProgression.h"
#include "support/KSPItemCounter.h"
#include "support/Translator.h"

namespace {

// Tooth number t becomes bit t - 1, so {3, 4} gives binary 1100, which is 12. Numbers must lie in
// 1 to 64, because 0 would shift by a negative count. An empty list gives an empty mask.
std::uint64_t Teeth(std::initializer_list<int> universal) {
  std::uint64_t mask = 0;
  for (int t : universal) mask |= std::uint64_t{1} << (t - 1);
  return mask;
}

class ProgressionFile : public testing::Test {
protected:
  // Calls that leave out the name share one path in the fixture's folder, so a test that needs two
  // files at once must pass its own names.
  std::string Write(const std::vector<unsigned char>& bytes, const char* name = "test.Progression") {
    std::string path = m_folder.File(name);
    ScratchFolder::Write(path, bytes);
    return path;
  }
  // Loading fails with an empty progression and the given text.
  void ExpectRefused(const std::vector<unsigned char>& bytes, const char* text) {
    std::string path = Write(bytes);
    CKSPToothProgression progression;
    // A new object could have an empty name anyway. The old value makes the check below show that
    // a failed load clears what was there before.
    progression.m_name = "stale";
    EXPECT_FALSE(progression.LoadFromFile(path.c_str()));
    EXPECT_EQ(progression.m_entries.GetSize(), 0);
    EXPECT_TRUE(progression.m_name.IsEmpty());
    EXPECT_TRUE(progression.m_fileName.IsEmpty());
    // The text must hold exactly one %s, which takes the same path that was given to the load.
    CString expected;
    expected.Format(text, path.c_str());
    EXPECT_STREQ(GetLastErrorText(), expected);
  }

  ScratchFolder m_folder;
};

const char kInvalid[] = "An invalid progression file was detected.  The file could not be read: '%s'";

}  // namespace

TEST_F(ProgressionFile, LoadsEveryVersion) {
  for (std::uint32_t version : {0u, 1u, 2u}) {
    SCOPED_TRACE(version);
    ProgressionBytes file;
    // MakeEntry takes the capture type, the permanent mask, the deciduous mask, the orientation
    // and then the flags. The header's last number is the count of entries that follow.
    file.Header(version, "Bite-wings", "Four shots", 2)
        .Entry(MakeEntry(0, Teeth({3, 4}), 0, 3))
        .Entry(MakeEntry(2, 0, 1, 1, EntryFlagAlwaysPrompt));
    // Only version 2 carries text associations: a count, then a 64-bit key and a text for each.
    // Two pairs are written but one is expected after the load, since the pair with the empty text
    // does not stay in the map.
    if (version == 2) file.U32(2).U64(7).Text("seven").U64(8).Text("");
    std::string path = Write(file.Bytes());
    // The marker text shows that a successful load leaves the last error alone instead of clearing
    // it.
    AssignLastErrorText("untouched");
    CKSPToothProgression p;
    ASSERT_TRUE(p.LoadFromFile(path.c_str()));
    EXPECT_STREQ(p.m_fileName, path.c_str());
    EXPECT_STREQ(p.m_name, "Bite-wings");
    EXPECT_STREQ(p.m_description, "Four shots");
    ASSERT_EQ(p.m_entries.GetSize(), 2);
    EXPECT_EQ(p.m_entries[0].teeth.permanentMask, Teeth({3, 4}));
    EXPECT_EQ(p.m_entries[1].flags, EntryFlagAlwaysPrompt);
    EXPECT_EQ(p.m_textAssociations.GetCount(), version == 2 ? 1 : 0);
    if (version == 2) {
      EXPECT_STREQ(p.m_textAssociations.GetText(7), "seven");
    }
    EXPECT_STREQ(GetLastErrorText(), "untouched");
  }
}

TEST_F(ProgressionFile, IgnoresBytesAfterTheData) {
  ProgressionBytes file;
  // The header counts one entry and version 1 has no associations, so reading ends before the last
  // four bytes. They must not turn the load into a failure.
  file.Header(1, "n", "", 1).Entry(MakeEntry(0, 1, 0, 1)).U32(0xDEADBEEF);
  CKSPToothProgression p;
  EXPECT_TRUE(p.LoadFromFile(Write(file.Bytes()).c_str()));
  EXPECT_EQ(p.m_entries.GetSize(), 1);
}

TEST_F(ProgressionFile, RefusesDamagedFiles) {
  ProgressionBytes good;
  good.Header(1, "name", "description", 2).Entry(MakeEntry(0, 1, 0, 1)).Entry(MakeEntry(0, 2, 0, 2));
  ExpectRefused({}, kInvalid);
  // The leading value is right, but the data ends before the version.
  ExpectRefused(ProgressionBytes().U32(0x29859BBD).Bytes(), kInvalid);
  // The leading value is one less than the accepted 0x29859BBD. The rest forms a complete file
  // without entries, so this value alone causes the refusal.
  ExpectRefused(ProgressionBytes().U32(0x29859BBC).U32(1).Text("").Text("").U32(0).Bytes(), kInvalid);
  ExpectRefused(good.Cut(1), kInvalid);  // last entry short by one byte
  // The count promises far more entries than the bytes hold. The load must fail, and the single
  // whole entry must not remain in the list.
  ExpectRefused(ProgressionBytes().Header(1, "name", "", 0x7FFFFFFF).Entry(MakeEntry(0, 1, 0, 1)).Bytes(),
                kInvalid);
  // The text claims 100 bytes and only 3 follow.
  ExpectRefused(ProgressionBytes().U32(0x29859BBD).U32(1).U32(100).Raw("abc", 3).Bytes(), kInvalid);
  // A text length of 0x10000 with no text bytes behind it is refused as well.
  ExpectRefused(ProgressionBytes().U32(0x29859BBD).U32(1).U32(0x10000).Bytes(), kInvalid);

  CString unsupported;
  unsupported = "An unsupported version 3 was detected in the progression file: '%s'";
  ExpectRefused(ProgressionBytes().Header(3, "", "", 0).Bytes(), unsupported);
  // The version is printed as an unsigned number: with the top bit set a signed format would show
  // -2147483648.
  ExpectRefused(ProgressionBytes().Header(0x80000000, "", "", 0).Bytes(),
                "An unsupported version 2147483648 was detected in the progression file: '%s'");
}

TEST_F(ProgressionFile, CutTextAssociationsKeepTheEntries) {
  ProgressionBytes file;
  file.Header(2, "map", "", 1).Entry(MakeEntry(0, 1, 0, 4)).U32(2).U64(1).Text("one").U64(2).Text("two");
  // The cut falls inside the text "two", after the entry and the first pair are complete. Unlike
  // damage among the entries, this returns false but leaves the name and the entries loaded, so a
  // false result does not mean an empty progression.
  std::string path = Write(file.Cut(2));
  CKSPToothProgression p;
  EXPECT_FALSE(p.LoadFromFile(path.c_str()));
  EXPECT_EQ(p.m_entries.GetSize(), 1);
  EXPECT_STREQ(p.m_name, "map");
  CString expected;
  expected.Format(kInvalid, path.c_str());
  EXPECT_STREQ(GetLastErrorText(), expected);
}

TEST_F(ProgressionFile, MissingFileAndNames) {
  std::string missing = m_folder.File("none.Progression");
  CKSPToothProgression p;
  EXPECT_FALSE(p.LoadFromFile(missing.c_str()));
  CString expected;
  expected.Format("Unable to open the tooth progression file: '%s'", missing.c_str());
  EXPECT_STREQ(GetLastErrorText(), expected);
  EXPECT_FALSE(p.LoadFromFile(nullptr));

  CString name = "old", description = "old";
  // On failure this function leaves both outputs as they were, while ReadProgressionName below
  // empties its output. Callers cannot treat the two alike.
  EXPECT_FALSE(ReadProgressionNameAndDescription(missing.c_str(), &name, &description));
  EXPECT_STREQ(name, "old");
  ReadProgressionName(&name, missing.c_str());
  EXPECT_STREQ(name, "");

  // A version 0 header without entries is enough to read the two texts.
  std::string path = Write(ProgressionBytes().Header(0, "Full mouth", "Eighteen", 0).Bytes());
  EXPECT_TRUE(ReadProgressionNameAndDescription(path.c_str(), &name, &description));
  EXPECT_STREQ(name, "Full mouth");
  EXPECT_STREQ(description, "Eighteen");
  // The name still holds "Full mouth" here, so the empty result shows that an empty path also
  // clears the output.
  ReadProgressionName(&name, "");
  EXPECT_STREQ(name, "");
}

TEST_F(ProgressionFile, OutOfRangeValuesLoadAndDescribeAsUnknown) {
  // The type and the orientation lie outside the values used elsewhere, and the mask sets bits 32
  // to 63 but none below.
  _KSPToothProgressionEntry odd = MakeEntry(9, 0xFFFFFFFF00000000ull, 0, 77);
  // The load does not depend on this field: 12 is less than the two 64-bit masks alone take up,
  // yet the entry is read whole.
  odd.cbSize = 12;
  odd.teeth.chartType = 40;
  odd.reservedTail[10] = 0xABCDEF;
  std::string path = Write(ProgressionBytes().Header(1, "", "", 1).Entry(odd).Bytes());
  CKSPToothProgression p;
  ASSERT_TRUE(p.LoadFromFile(path.c_str()));
  EXPECT_EQ(p.m_entries[0].reservedTail[10], 0xABCDEFu);  // carried along unread
  CString text;
  DescribeProgressionEntry(&text, &p.m_entries[0]);
  EXPECT_STREQ(text, "<Unknown>");
  // Teeth above the chart are ignored by the lookup.
  EXPECT_EQ(p.GetOrientationForMasks(1ull << 40, 0), 0u);
}

TEST(ToothProgression, EntryOperations) {
  CKSPToothProgression p;
  // Each number serves as type, permanent mask and orientation. Type 0 therefore has no teeth, the
  // others have some, and the deciduous masks stay empty. Removing the two entries of type 4
  // leaves the types 0, 1, 5.
  for (std::uint32_t type : {0u, 4u, 1u, 4u, 5u}) p.m_entries.Add(MakeEntry(type, type, 0, type));
  EXPECT_TRUE(p.HasPromptedEntries());
  EXPECT_TRUE(p.HasContinuousEntries());
  EXPECT_TRUE(p.HasShotPromptEntries());
  EXPECT_TRUE(p.HasPermanentTeeth());
  EXPECT_FALSE(p.HasDeciduousTeeth());
  p.RemoveShotPromptEntries();
  ASSERT_EQ(p.m_entries.GetSize(), 3);
  EXPECT_EQ(p.m_entries[1].captureType, 1u);
  EXPECT_FALSE(p.HasShotPromptEntries());

  // A move returns the entry's new index, or the index it was given when no move is possible: at
  // the end of the list, or outside it as with 3 and -1.
  EXPECT_EQ(p.MoveEntryUp(0), 0);
  EXPECT_EQ(p.MoveEntryUp(3), 3);
  // The types 0, 1, 5 become 0, 5, 1 here, and 5, 0, 1 after the last move down.
  EXPECT_EQ(p.MoveEntryUp(2), 1);
  EXPECT_EQ(p.m_entries[1].captureType, 5u);
  EXPECT_EQ(p.MoveEntryDown(2), 2);
  EXPECT_EQ(p.MoveEntryDown(-1), -1);
  EXPECT_EQ(p.MoveEntryDown(0), 1);
  EXPECT_EQ(p.m_entries[0].captureType, 5u);

  p.SetEntryFlags(0, 3, true);
  p.SetEntryFlags(1, 2, true);
  // Index 3 is past the last entry and must be ignored.
  p.SetEntryFlags(3, 2, true);
  // The argument is a set of flag bits, not an index, and applies to the whole list: 3 becomes 2
  // in entry 0, and the 2 in entry 1 stays.
  p.ClearEntryFlags(1);
  EXPECT_EQ(p.m_entries[0].flags, 2u);
  EXPECT_EQ(p.m_entries[1].flags, 2u);
  p.SetEntryFlags(0, 2, false);
  EXPECT_EQ(p.m_entries[0].flags, 0u);

  p.SetChartType(TeethChartEquine);
  EXPECT_EQ(p.m_entries[2].teeth.chartType, TeethChartEquine);

  p.m_value = 42;
  p.m_textAssociations.SetText(1, "one");
  CKSPToothProgression copy;
  // The entry already in the target shows that assignment replaces the list: the size becomes 3,
  // not 4.
  copy.m_entries.Add(MakeEntry(0, 0, 0, 0));
  copy = p;
  EXPECT_EQ(copy.m_entries.GetSize(), 3);
  EXPECT_EQ(copy.m_value, 42u);
  EXPECT_STREQ(copy.m_textAssociations.GetText(1), "one");
  p.Clear();
  EXPECT_EQ(p.m_value, 0u);
  EXPECT_EQ(p.m_textAssociations.GetCount(), 0);
}

TEST(ToothProgression, OrientationLookup) {
  CKSPToothProgression p;
  p.m_entries.Add(MakeEntry(0, Teeth({1, 2, 3}), 0, 4));
  p.m_entries.Add(MakeEntry(0, Teeth({3, 4, 5}), 0, 3));
  p.m_entries.Add(MakeEntry(0, 0, 0b11, 2));
  p.m_entries.Add(MakeEntry(0, Teeth({3, 4, 5}), 0, 1));

  EXPECT_EQ(p.GetOrientationForMasks(Teeth({3, 4, 5}), 0), 3u);  // the first exact match
  // Tooth 9 is in no entry, so the answer comes from the deciduous mask alone.
  EXPECT_EQ(p.GetOrientationForMasks(Teeth({9}), 0b11), 2u);
  // Votes 4, 4 3 1, 3 1: 3 and 1 tie with 2 votes each after 4 has 2; 1 entered last.
  EXPECT_EQ(p.GetOrientationForMasks(Teeth({2, 3, 4}), 0), 1u);
  // No entry has exactly these two teeth, so each tooth votes. Both occur only in the first entry,
  // which gives orientation 4 two votes.
  EXPECT_EQ(p.GetOrientationForMasks(Teeth({1, 2}), 0), 4u);
  // An empty selection gives 0, even though the list has entries whose permanent or deciduous mask
  // is empty.
  EXPECT_EQ(p.GetOrientationForMasks(0, 0), 0u);
  EXPECT_EQ(p.GetOrientationForTeeth(nullptr), 0u);

  CKSPToothProgression example;  // the two-entry vote: 3 entered after 4
  example.m_entries.Add(MakeEntry(0, Teeth({1, 2, 3}), 0, 4));
  example.m_entries.Add(MakeEntry(0, Teeth({3, 4, 5}), 0, 3));
  // Tooth 2 votes 4, tooth 3 votes 4 and 3, tooth 4 votes 3. The tie at two votes goes to 3, which
  // entered the count later.
  EXPECT_EQ(example.GetOrientationForMasks(Teeth({2, 3, 4}), 0), 3u);

  // Counting uses each entry's own chart: tooth 25 of a human deciduous chart does not exist.
  CKSPItemCounter counter;
  _KSPToothProgressionEntry vet = MakeEntry(0, 0, 1ull << 25, 2);
  vet.teeth.chartType = TeethChartCanine;
  example.m_entries.Add(vet);
  example.m_entries.Add(MakeEntry(0, 0, 1ull << 25, 1));
  // The index is a bit position here, not the one-based number that Teeth takes, and false selects
  // the deciduous mask. The canine entry adds its orientation 2; the entry after it has the same
  // bit but adds nothing, so the total is 1.
  example.CountOrientationsForTooth(&counter, 25, false);
  std::uint64_t count = 0;
  EXPECT_EQ(counter.GetMostFrequent(&count), 2u);
  EXPECT_EQ(count, 1u);
  example.CountOrientationsForTooth(nullptr, 25, false);
}

TEST(ToothProgressionEntry, Descriptions) {
  struct Case { std::uint32_t type, flags; const char* text; const char* brief; };
  // Only flag bit 2 adds the "Always Prompt" ending, as the case with flag 1 shows, and the brief
  // text leaves it out. All cases get teeth 3 and 4, but only type 0 lists them.
  const Case cases[] = {
      {0, 0, "Capture for teeth: 3, 4", "Teeth: 3, 4"},
      {1, 2, "Prompt user for teeth; Always Prompt", "Prompt user for teeth"},
      {2, 0, "Continuous capture with no prompts", "Continuous capture"},
      {3, 1, "Continuous capture prompting before image acqusition", "Continuous preprompt capture"},
      {4, 0, "Prompt user for shots to be taken", "Multiple shot prompt"},
      {5, 0, "Continuous capture prompting after image acqusition", "Continuous postprompt capture"},
      {6, 2, "<Unknown>; Always Prompt", "<Unknown>"},
  };
  for (const Case& c : cases) {
    _KSPToothProgressionEntry e = MakeEntry(c.type, Teeth({3, 4}), 0, 0, c.flags);
    CString text, brief;
    DescribeProgressionEntry(&text, &e);
    DescribeProgressionEntryBrief(&brief, &e);
    EXPECT_STREQ(text, c.text);
    EXPECT_STREQ(brief, c.brief);
    EXPECT_EQ(IsContinuousEntry(&e), c.type == 2 || c.type == 3 || c.type == 5);
  }
  _KSPToothProgressionEntry none = MakeEntry(0, 0, 0, 0);
  CString text = "old";
  DescribeProgressionEntry(&text, &none);
  EXPECT_STREQ(text, "Capture for teeth: <No Associations>");
  // The text still holds the previous description, so the empty result shows that a null entry
  // clears it.
  DescribeProgressionEntry(&text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(IsContinuousEntry(nullptr));
}
