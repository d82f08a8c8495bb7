/*
 * Tests the list of imaging modalities a user can switch on or off, from the fixed table behind it
 * to its stored form and its check-box list. Entries are added by code with SetModalityEnabled and
 * keep their order, which the joined texts, the file and the rows follow. For the file tests, U32
 * and Entry build the expected or damaged bytes by hand, independently of the manager's own Write.
 * The ModalityList fixture creates real windows and fills a manager whose entries and visible rows
 * deliberately do not line up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "dicom/KxDicomModalityManager.h"
#include "dicom/ModalityTable.h"
#include "framework/CommonControls.h"
#include "support/Translator.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first: 68 becomes 44 00 00 00 in hexadecimal.
Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// A stored entry: the block size, then as much of the code field and the
// flag as the block holds.
Bytes Entry(const char* code, uint32_t enabled, uint32_t blockSize = 68) {
  // The field is zero-filled, so a shorter code is terminated by the rest of it. A code of 64
  // characters fills it completely and has no terminator.
  Bytes field(64, 0);
  std::memcpy(field.data(), code, std::min<size_t>(std::strlen(code), 64));
  Bytes body = field + U32(enabled);
  // A full body is 64 + 4 = 68 bytes. A block size of 8 keeps just the first 8 bytes of the code
  // field and drops the flag.
  body.resize(std::min<uint32_t>(blockSize, 68), 0);
  return U32(blockSize) + body;
}

const char kDxClass[] = "1.2.840.10008.5.1.4.1.1.1.1";
const char kIoClass[] = "1.2.840.10008.5.1.4.1.1.1.3";
const char kCtClass[] = "1.2.840.10008.5.1.4.1.1.2";

TEST(ModalityTable, LookupsAndRows) {
  // The lookup ignores letter case, and the row returned keeps the table's own text.
  ASSERT_NE(LookupModalityByCode("dxpa"), nullptr);
  EXPECT_STREQ(LookupModalityByCode("dxpa")->description, "Cephalometric PA X-ray");
  // Rows run from 0 to 61; an index on either side of that gives null.
  EXPECT_EQ(GetModalityRow(62), nullptr);
  EXPECT_EQ(GetModalityRow(-1), nullptr);
  EXPECT_STREQ(GetModalityRow(0)->code, "CR");
  EXPECT_STREQ(GetModalityRow(61)->code, "VA");
  EXPECT_STREQ(GetModalityRow(11)->code, "IO");
  EXPECT_EQ(GetModalityDescription("CD"), "Color Flow Doppler (retired)");
  EXPECT_EQ(GetModalityDescription("RT"), "Radio Fluoroscopy");
  EXPECT_EQ(GetModalityDescription("DX"), "Cephalometric X-ray");
  // A code the table does not know gives an empty description, not an error.
  EXPECT_EQ(GetModalityDescription("RF"), "");
  EXPECT_EQ(LookupModalityByCode(nullptr), nullptr);
  // Compares row pointers, so a code listed twice would fail here: the lookup could return just
  // one of the two rows.
  for (int i = 0; i < kListedModalityCount; ++i)
    EXPECT_EQ(LookupModalityByCode(GetModalityRow(i)->code), GetModalityRow(i));
}

TEST(ModalityManager, EntriesByCodeIgnoringCase) {
  CKxDicomModalityManager m;
  // An empty or null code is refused with 0 and adds no entry.
  EXPECT_EQ(m.SetModalityEnabled("", 1), 0);
  EXPECT_EQ(m.SetModalityEnabled(nullptr, 1), 0);
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_EQ(m.SetModalityEnabled("IO", 1), 1);
  EXPECT_EQ(m.SetModalityEnabled("io", 5), 1);  // the same entry, the value kept as given
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_EQ(m.IsModalityEnabled("Io"), 5u);
  EXPECT_EQ(m.IsModalityEnabled("XX"), 0u);
  EXPECT_EQ(m.FindEntry(""), -1);
  std::string longCode(80, 'Z');
  m.SetModalityEnabled(longCode.c_str(), 0);
  // The code field holds 63 characters and a terminator, so the 80 characters are cut. The first
  // 63 are enough to find the entry again.
  EXPECT_EQ(std::strlen(m.GetEntry(1).code), 63u);
  EXPECT_TRUE(m.HasModality(longCode.substr(0, 63).c_str()));
  int total = 0;
  // Any value other than 0 counts as enabled, here the 5 of IO. The total also includes the long
  // code, which is off.
  EXPECT_EQ(m.CountEnabled(&total), 1);
  EXPECT_EQ(total, 2);
  EXPECT_TRUE(m.HasSingleEnabledModality());
  EXPECT_EQ(m.GetFirstEnabledModality(), "IO");
}

TEST(ModalityManager, AnswersForTheHost) {
  CKxDicomModalityManager m;
  m.SetModalityEnabled("PX", 1);
  m.SetModalityEnabled("CR", 0);
  m.SetModalityEnabled("IO", 1);
  m.SetModalityEnabled("CT", 1);
  CString text;
  EXPECT_EQ(m.JoinEnabledModalities(text, "; "), 3);
  // The order is that in which the entries were added, not alphabetical, and CR is missing because
  // it is off.
  EXPECT_EQ(text, "PX; IO; CT");
  EXPECT_EQ(m.JoinSupportedClassUIDs(text, "; "), 3);
  // The class UIDs follow the same order. PX has no class of its own here and is answered with the
  // one in kDxClass.
  EXPECT_EQ(text, CString(kDxClass) + "; " + kIoClass + "; " + kCtClass);
  CStringArray codes;
  EXPECT_EQ(m.GetEnabledModalities(codes), 3);
  EXPECT_EQ(codes[2], "CT");
  // Without a class UID there is nothing to refuse, so null and empty text are accepted.
  EXPECT_TRUE(m.SupportsClassUID(nullptr));
  EXPECT_TRUE(m.SupportsClassUID(""));
  EXPECT_TRUE(m.SupportsClassUID("1.2.840.10008.5.1.4.1.1.1.3"));
  EXPECT_FALSE(m.SupportsClassUID("1.2.840.10008.5.1.4.1.1.1"));  // CR is off
  EXPECT_FALSE(m.SupportsClassUID("1.2.3"));

  CKxDicomModalityManager other;
  other.SetModalityEnabled("OT", 1);
  EXPECT_TRUE(other.SupportsClassUID("1.2.840.10008.5.1.4.1.1.77.1.4"));
  EXPECT_TRUE(other.SupportsClassUID("1.2.840.10008.5.1.4.1.1.7"));
  // One modality can stand for several classes: the single entry OT yields two UIDs.
  EXPECT_EQ(other.JoinSupportedClassUIDs(text, ", "), 2);
  EXPECT_EQ(text, "1.2.840.10008.5.1.4.1.1.77.1.4, 1.2.840.10008.5.1.4.1.1.7");
}

TEST(ModalityManager, StoredFormRoundTrips) {
  ScratchFolder folder;
  std::string path = folder.File("m.dat");
  CKxDicomModalityManager m;
  m.SetModalityEnabled("IO", 1);
  m.SetModalityEnabled("CR", 0);
  {
    // The inner scope destroys the writing file before the test reads the bytes back from disk.
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    EXPECT_EQ(m.Write(&file), 1);
  }
  // The stored form is the entry count followed by one block per entry, with disabled entries
  // included.
  EXPECT_EQ(ScratchFolder::Read(path), U32(2) + Entry("IO", 1) + Entry("CR", 0));
  CKxDicomModalityManager back;
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  EXPECT_EQ(back.Write(&file), 0);  // not open for writing
  EXPECT_EQ(back.Read(&file), 1);
  EXPECT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.IsModalityEnabled("CR"), 0u);
  // IsModalityEnabled gives 0 for an entry that is off and for one that is absent; HasModality
  // tells them apart.
  EXPECT_TRUE(back.HasModality("CR"));
  EXPECT_EQ(back.Read(nullptr), 0);
}

TEST(ModalityManager, DamagedStoredLists) {
  ScratchFolder folder;
  std::string code64(64, 'Q');
  struct Case { const char* what; Bytes bytes; int result; int count; };
  // A failed read returns 0 but keeps the entries completed before the break: with three announced
  // and two present, two remain. The block size moves the reader on to the next entry. In the
  // longer block, 72 is 64 + 4 and 4 further bytes, which are skipped so that IO is still read
  // correctly.
  const Case cases[] = {
      {"no count", Bytes{2, 0}, 0, 0},
      {"count 0", U32(0), 1, 0},
      {"three announced, two present", U32(3) + Entry("IO", 1) + Entry("CR", 1), 0, 2},
      {"count far beyond the data", U32(0xFFFFFFFF) + Entry("IO", 1), 0, 1},
      {"short block", U32(1) + Entry("PX", 1, 8), 1, 1},
      {"longer block", U32(2) + U32(72) + Bytes(64, 'L') + U32(1) + U32(0xAB) + Entry("IO", 1), 1, 2},
      {"block size beyond the file", U32(1) + U32(0x7FFFFFF0) + Bytes(68, 'a'), 0, 0},
      {"code without terminator", U32(1) + Entry(code64.c_str(), 1), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder.File("bad.dat");
    ScratchFolder::Write(path, c.bytes);
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    CKxDicomModalityManager m;
    // Read replaces the list even when it fails: this entry is gone in each case, including the
    // one where not even the count can be read.
    m.SetModalityEnabled("OLD", 1);
    EXPECT_EQ(m.Read(&file), c.result);
    EXPECT_EQ(m.GetCount(), c.count);
    // The stored code may lack a terminator, but the one in memory must have it, or later string
    // calls would run past the field.
    for (int i = 0; i < m.GetCount(); ++i) EXPECT_LT(strnlen(m.GetEntry(i).code, 64), 64u);
  }
  std::string path = folder.File("short.dat");
  ScratchFolder::Write(path, U32(1) + Entry("PX", 1, 8));
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  CKxDicomModalityManager m;
  m.Read(&file);
  EXPECT_STREQ(m.GetEntry(0).code, "PX");
  EXPECT_EQ(m.GetEntry(0).enabled, 0u);  // beyond the short block
}

// The preferences page's check-box list in a real list view.
class ModalityList : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on both
    // windows.
    ASSERT_TRUE(owner.CreateEx(0, "STATIC", "", WS_POPUP, 620, 600, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 380, 280), &owner, 1));
    // ZZZ sits in the middle on purpose: it gets no row, so row 1 belongs to entry 2 and row
    // numbers cannot be used as entry indexes.
    manager.SetModalityEnabled("IO", 1);
    manager.SetModalityEnabled("ZZZ", 1);  // not in the table
    manager.SetModalityEnabled("CR", 0);
  }
  std::string Heading(int column) const {
    char text[128] = {};
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    // The message returns 0 for a column that does not exist, which lets a test check that there
    // is no further one.
    if (!list.SendMessage(LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info))) return "(none)";
    return text;
  }

  CWnd owner;
  CListCtrl list;
  CKxDicomModalityManager manager;
};

TEST_F(ModalityList, RowsShowTheKnownEntriesAndTheirChecks) {
  manager.FillListControl(&list, false);
  // The second fill must remove the old columns and rows first. Otherwise a third column or
  // doubled rows would show up below.
  manager.FillListControl(&list, true);  // filled afresh
  EXPECT_EQ(Heading(0), "Modality");
  EXPECT_EQ(Heading(1), "DICOM Modality Designation");
  EXPECT_EQ(Heading(2), "(none)");
  ASSERT_EQ(list.GetItemCount(), 2) << "the entry without a table row is not shown";
  EXPECT_EQ(list.GetItemText(0, 0), "Intra-oral X-ray");
  EXPECT_EQ(list.GetItemText(0, 1), "IO");
  EXPECT_EQ(list.GetItemData(1), 2u) << "the entry's index";
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
  EXPECT_GE(list.GetColumnWidth(0), 30);

  list.SetCheck(0, FALSE);
  list.SetCheck(1, TRUE);
  // Each row's item data leads back to its entry, so the check of row 1 reaches CR at index 2 and
  // ZZZ is left alone.
  manager.ReadListControlChecks(&list);
  EXPECT_EQ(manager.IsModalityEnabled("IO"), 0u);
  EXPECT_EQ(manager.IsModalityEnabled("CR"), 1u);
  EXPECT_EQ(manager.IsModalityEnabled("ZZZ"), 1u) << "an entry without a row keeps its flag";
  // A null control is ignored by both calls.
  manager.ReadListControlChecks(nullptr);
  manager.FillListControl(nullptr, true);
}

// Stands in for a translation: the brackets show which texts went through the translator.
void __stdcall Bracketed(const char* text, char* out, UINT size) {
  std::string bracketed = std::string("[") + text + "]";
  strncpy(out, bracketed.c_str(), size - 1);
}

TEST_F(ModalityList, WithoutDesignationsTheCodeComesFirstAndTextsAreTranslated) {
  TheTextTranslator.SetCallback(Bracketed);
  manager.FillListControl(&list, false);
  // The translator is global, so the callback is taken out before the checks and cannot affect
  // later tests.
  TheTextTranslator.SetCallback(nullptr);
  EXPECT_EQ(Heading(0), "[Modality]");
  EXPECT_EQ(Heading(1), "[Description]");
  // The code is shown as it is, without brackets, because it is an identifier; the description
  // next to it is translated.
  EXPECT_EQ(list.GetItemText(1, 0), "CR");
  EXPECT_EQ(list.GetItemText(1, 1), "[Computed Radiography]");
}

}  // namespace
