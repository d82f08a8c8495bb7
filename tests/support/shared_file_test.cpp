/*
 * Runs the safe save, the shared file base, the recent-entries list and the text associations
 * against real files in a scratch folder. Small byte builders put file contents together by hand,
 * so the stored layout is checked apart from the code that reads and writes it. NumberFile gives
 * the shared file base a one-number payload and notes how it was called. Failure tests look past
 * the return value to what stayed behind: the old contents, the folder listing, the remembered
 * time, the entries read so far or the last error text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/ScratchFolder.h"
#include "support/KSPMRUTracker.h"
#include "support/KSPSafeSave.h"
#include "support/KSPSharedFile.h"
#include "support/KSPTextAssociationManager.h"
#include "support/Translator.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The lowest byte goes first whatever the machine's own order, so U32(9) is 09 00 00 00. The casts
// cut each shifted value down to its low byte.
Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
// The low half comes before the high half, which keeps the eight bytes in rising order: U64(2) is
// 02 and then seven zeros.
Bytes U64(uint64_t v) { Bytes b = U32(uint32_t(v)), h = U32(uint32_t(v >> 32)); b.insert(b.end(), h.begin(), h.end()); return b; }
// A text is stored as a four-byte length and its characters without a terminator, so Str("one")
// has seven bytes and Str("") is four zero bytes.
Bytes Str(const char* s) { Bytes b = U32(uint32_t(std::strlen(s))); b.insert(b.end(), s, s + std::strlen(s)); return b; }
// The left side is taken by value and extended, so the operands stay as they were and a record can
// be written as a chain from count to last text.
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }

// A shared file holding one number.
class NumberFile : public CKSPSharedFile {
public:
  explicit NumberFile(std::string path) : m_path(std::move(path)) {}
  uint32_t value = 0;
  int reads = 0;
  bool sawClosedFile = false;
  bool failWrite = false;
  CString GetFileName() const override { return m_path.c_str(); }

protected:
  // The base also calls this with a closed file when the file is missing. The number cannot be
  // read then and 42 stands in, a value that no test writes, so a default load can be told from a
  // real one.
  bool Read(CKSPBufferedFile& file) override {
    ++reads;
    sawClosedFile = !file.IsOpen();
    if (!file.ReadDWord(&value)) value = 42;
    return true;
  }
  // With failWrite set the callback refuses before it writes anything, which lets a test fail a
  // save without disturbing the disk.
  bool Write(CKSPBufferedFile& file) override { return !failWrite && file.WriteDWord(value); }

private:
  std::string m_path;
};

TEST(SafeSave, ReplacesTheFileOnlyAfterEverythingWasWritten) {
  ScratchFolder folder;
  std::string path = folder.File("X.DAT");
  ScratchFolder::Write(path, {1, 2, 3});
  // A write that fails half way, as a full disk would.
  EXPECT_FALSE(SaveThroughTemporaryFile(path.c_str(), [](CKSPBufferedFile& file) {
    // The callback has already produced 100000 bytes when it reports failure. The three old bytes
    // must still be there, so the output cannot have gone to the target itself.
    file.WriteZeros(100000);
    return false;
  }));
  EXPECT_EQ(ScratchFolder::Read(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to save the file '" + path + "'.").c_str()));
  EXPECT_EQ(folder.List().size(), 1u);  // no temporary file left behind

  EXPECT_TRUE(SaveThroughTemporaryFile(path.c_str(), [](CKSPBufferedFile& file) { return file.WriteDWord(uint32_t(9)); }));
  EXPECT_EQ(ScratchFolder::Read(path), U32(9));
  EXPECT_EQ(folder.List().size(), 1u);
}

TEST(SafeSave, AFileHeldOpenByAnotherProgramStaysWhole) {
  ScratchFolder folder;
  std::string path = folder.File("X.DAT");
  ScratchFolder::Write(path, {1, 2, 3});
  // Share mode 0 shuts out every other open and also a replacement until the handle is closed.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  bool saved = SaveThroughTemporaryFile(path.c_str(), [](CKSPBufferedFile& file) { return file.WriteDWord(uint32_t(9)); });
  // The handle must go before the checks below, because its share mode would keep the test itself
  // from reading the file.
  CloseHandle(held);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ScratchFolder::Read(path), (Bytes{1, 2, 3}));
  EXPECT_EQ(folder.List().size(), 1u);
}

TEST(SafeSave, FolderThatCannotBeWrittenFails) {
  ScratchFolder folder;
  std::string path = folder.File("missing\\X.DAT");
  // The callback reports success, so the failure has to come from the folder "missing", which does
  // not exist and can hold no temporary file.
  EXPECT_FALSE(SaveThroughTemporaryFile(path.c_str(), [](CKSPBufferedFile&) { return true; }));
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to save the file '" + path + "'.").c_str()));
}

TEST(SafeSave, TemporaryNamesNeverMeet) {
  ScratchFolder folder;
  std::string path = folder.File("X.DAT");
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) {
    // The call creates the file as well as naming it. The names are left on disk during the loop,
    // so each later one has to avoid those before it; a repeated name would leave fewer than 50
    // files.
    CString name = CreateTemporaryFileBeside(path.c_str());
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_EQ(name.Right(4), "temp");
    EXPECT_EQ(name.Left(int(path.size())), CString(path.c_str()));
    names.push_back(name.GetString());
  }
  EXPECT_EQ(folder.List().size(), 50u);  // each one a file of its own
}

TEST(SharedFile, ReloadsOnlyWhenAnotherWriterChangedIt) {
  ScratchFolder folder;
  std::string path = folder.File("shared.dat");
  NumberFile file(path);
  EXPECT_TRUE(file.ReloadIfChanged());  // missing: loaded from a closed file
  EXPECT_TRUE(file.sawClosedFile);
  EXPECT_EQ(file.value, 42u);
  file.value = 7;
  ASSERT_TRUE(file.Save());
  // The count is taken after the save, so any read added by the following reload shows up as a
  // difference.
  int reads = file.reads;
  EXPECT_TRUE(file.ReloadIfChanged());
  EXPECT_EQ(file.reads, reads);  // our own save is not read again

  // Another workstation writes, with another time stamp.
  ScratchFolder::Write(path, U32(8));
  // Setting a time needs no more than the right to write attributes; the contents are not touched
  // through this handle.
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
  // File times count in units of 100 nanoseconds, so 50000000 of them make five seconds. Without
  // the shift, this write could carry the same stamp as the save just before it and pass for
  // unchanged.
  t.QuadPart += 50000000ULL;  // five seconds on
  ft.dwLowDateTime = t.LowPart;
  ft.dwHighDateTime = t.HighPart;
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  EXPECT_TRUE(file.ReloadIfChanged());
  EXPECT_EQ(file.value, 8u);

  DeleteFileA(path.c_str());
  // A file that has vanished counts as changed too. The reload before this one read 8 from an open
  // file, so the flag can be true here only through a fresh read.
  EXPECT_TRUE(file.ReloadIfChanged());
  EXPECT_TRUE(file.sawClosedFile);
}

TEST(SharedFile, FailedSavesKeepTheFileAndTheRememberedTime) {
  ScratchFolder folder;
  std::string path = folder.File("shared.dat");
  NumberFile file(path);
  file.value = 1;
  ASSERT_TRUE(file.Save());
  // The time remembered from the good save must survive the failed one. Otherwise the next check
  // for changes would compare with a moment that belongs to no stored contents.
  uint64_t time = file.GetRememberedTime();
  file.failWrite = true;
  file.value = 2;
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(ScratchFolder::Read(path), U32(1));
  EXPECT_EQ(file.GetRememberedTime(), time);
  EXPECT_EQ(folder.List().size(), 1u);

  // A read-only file is replaced all the same.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  file.failWrite = false;
  EXPECT_TRUE(file.Save());
  EXPECT_EQ(ScratchFolder::Read(path), U32(2));
}

TEST(SharedFile, AFileThatCannotBeOpenedIsNotTakenForAMissingOne) {
  ScratchFolder folder;
  std::string path = folder.File("shared.dat");
  ScratchFolder::Write(path, U32(5));
  NumberFile file(path);
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // A locked file must fail the load without calling Read. Treating it as missing would put 42 in
  // place of the stored 5, and a later save could then write that over the real data.
  EXPECT_FALSE(file.Load());
  EXPECT_EQ(file.reads, 0);
  EXPECT_EQ(file.GetRememberedTime(), 0u);
  CloseHandle(held);
  EXPECT_TRUE(file.Load());
  EXPECT_EQ(file.value, 5u);
}

TEST(MRUTracker, OrderTrimAndCase) {
  CKSPMRUTracker mru;
  const char* texts[] = {"a", "b", "c", "d"};
  // Entries are added one after another at the top, so the list reads d, c, b, a and "a" sits at
  // index 3.
  mru.AddMany(texts, 4);
  EXPECT_EQ(mru.GetEntry(0), "d");
  mru.Add("a");  // at index 3, moves to the top
  EXPECT_EQ(mru.GetEntry(0), "a");
  EXPECT_EQ(mru.GetCount(), 4);
  // Case counts: "A" is a new entry beside "a", while the earlier repeat of "a" merely moved it.
  // The empty text that follows is ignored.
  mru.Add("A");
  EXPECT_EQ(mru.GetCount(), 5);
  mru.Add("");
  EXPECT_EQ(mru.GetCount(), 5);
  // Ten new texts fill the list to its limit of ten and push out the five older ones, leaving 9 at
  // the top and 0 at the end.
  for (int i = 0; i < 10; ++i) mru.Add(std::to_string(i).c_str());
  EXPECT_EQ(mru.GetCount(), 10);
  EXPECT_FALSE(mru.Contains("d"));
  mru.AddToEnd("late");  // the list is full: trimmed away at once
  EXPECT_FALSE(mru.Contains("late"));
  // Removing one entry leaves nine, so the text added to the end now fits at index 9.
  mru.Remove("9");
  mru.AddToEnd("late");
  EXPECT_EQ(mru.GetEntry(9), "late");
  EXPECT_FALSE(mru.Contains(""));
}

TEST(MRUTracker, StoredFormRoundTripsAndIsNotCutOnReading) {
  ScratchFolder folder;
  std::string path = folder.File("mru.dat");
  // Twelve entries are two more than adding allows. Loading and saving must keep them; the trim
  // comes with the next Add, which cuts thirteen down to ten.
  Bytes fixture = U32(12);
  for (int i = 0; i < 12; ++i) fixture = fixture + Str(("P" + std::to_string(i)).c_str());
  ScratchFolder::Write(path, fixture);
  CKSPMRUTracker mru;
  ASSERT_TRUE(mru.LoadFile(path.c_str()));
  EXPECT_EQ(mru.GetCount(), 12);
  std::string out = folder.File("out.dat");
  ASSERT_TRUE(mru.SaveFile(out.c_str()));
  EXPECT_EQ(ScratchFolder::Read(out), fixture);
  mru.Add("new");
  EXPECT_EQ(mru.GetCount(), 10);

  CKSPMRUTracker empty;
  ASSERT_TRUE(empty.SaveFile(out.c_str()));
  EXPECT_EQ(ScratchFolder::Read(out), U32(0));
}

TEST(MRUTracker, DamagedListsKeepWhatWasRead) {
  ScratchFolder folder;
  // The count is the number of entries that must remain after the failed load: whole entries
  // before the damage are kept, and a partly read one is not.
  struct Case { Bytes bytes; int count; const char* text; };
  const Case cases[] = {
      {Bytes{1, 0}, 0, "Invalid file detected: unable to read the number of entries."},
      {U32(3) + Str("one") + U32(5) + Bytes{'t'}, 1, "Invalid file detected: unable to read all of the MRU entries."},
      {U32(0xFFFFFFF) + Str("one"), 1, "Invalid file detected: unable to read all of the MRU entries."},
      {U32(2) + U32(0x10000), 0, "Invalid file detected: unable to read all of the MRU entries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = folder.File("bad.dat");
    ScratchFolder::Write(path, c.bytes);
    CKSPMRUTracker mru;
    EXPECT_FALSE(mru.LoadFile(path.c_str()));
    EXPECT_EQ(mru.GetCount(), c.count);
    EXPECT_EQ(GetLastErrorText(), c.text);
  }
  CKSPMRUTracker mru;
  std::string missing = folder.File("none.dat");
  EXPECT_FALSE(mru.LoadFile(missing.c_str()));
  EXPECT_EQ(GetLastErrorText(), CString(("Unable to open the file: " + missing).c_str()));
  EXPECT_FALSE(mru.ReadFrom(nullptr));
  EXPECT_EQ(GetLastErrorText(), "Invalid parameter specified.");
  // A text of 65536 characters is refused on saving, just as a stored length of that size is
  // refused on loading.
  mru.Add(std::string(0x10000, 'x').c_str());
  EXPECT_FALSE(mru.SaveFile(folder.File("long.dat").c_str()));
  EXPECT_EQ(GetLastErrorText(), "Invalid file detected: unable to write all of the MRU entries.");
}

TEST(MRUTracker, MenusFromTheList) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "old");
  CKSPMRUTracker mru;
  mru.FillMenu(menu, true, 0);  // range 0..0: only cleared
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  // The ids 100 to 102 leave room for three entries. The list is still empty, so the first id
  // carries the placeholder text.
  mru.SetMenuRange(100, 102);
  mru.FillMenu(menu, false, 0);
  char text[64] = {};
  GetMenuStringA(menu, 100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "<No MRU Available>");
  const char* texts[] = {"a", "b", "c", "d", "e"};
  mru.AddMany(texts, 5);
  mru.FillMenu(menu, true, 0);
  EXPECT_EQ(GetMenuItemCount(menu), 3);  // the id range allows three
  GetMenuStringA(menu, 102, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "c");
  // The 7 is the number passed for the first entry and the 2 limits how many are added. The newest
  // entry, e, therefore becomes "&7 e" under id 100.
  mru.FillMenuFormatted(menu, [](const char* entry, UINT_PTR n) { return FormatString("&%u %s", unsigned(n), entry); },
                        7, true, 2);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  GetMenuStringA(menu, 100, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&7 e");
  DestroyMenu(menu);
}

TEST(TextAssociations, StoredEntriesReadInOrder) {
  ScratchFolder folder;
  std::string path = folder.File("assoc.dat");
  // A record is a 64-bit key and a text. The first key has its top bit set, which would be lost in
  // a narrower type, and the byte 0xEE after the last record must not make the read fail.
  ScratchFolder::Write(path, U32(3) + U64(0x8000000000000001ull) + Str("Molar") + U64(2) + Str("") + U64(4) +
                                 Str("Incisor") + Bytes{0xEE});
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  CKSPTextAssociationManager texts;
  texts.SetText(99, "replaced by the read");
  ASSERT_TRUE(texts.Read(&file));
  ASSERT_EQ(texts.GetCount(), 2);  // the empty text is dropped
  EXPECT_EQ(texts.GetText(0x8000000000000001ull), "Molar");
  EXPECT_EQ(texts.GetEntry(1).text, "Incisor");
  EXPECT_FALSE(texts.HasText(99));
  EXPECT_EQ(texts.GetText(2), "");

  CKSPTextAssociationManager copy;
  copy = texts;
  EXPECT_EQ(copy.GetText(4), "Incisor");
  // Setting an empty text removes the entry. Doing so in the copy shows that the two managers do
  // not share their entries.
  copy.SetText(4, "");
  EXPECT_FALSE(copy.HasText(4));
  EXPECT_TRUE(texts.HasText(4));
}

TEST(TextAssociations, DamagedStoresStopAndKeepEarlierEntries) {
  ScratchFolder folder;
  struct Case { Bytes bytes; bool ok; int count; };
  // The stored count is no proof of what follows: a short key, a length of 65536 with one byte
  // behind it and a count of a million each stop the read after the first whole entry.
  const Case cases[] = {
      {Bytes{1}, false, 0},
      {U32(0), true, 0},
      {U32(0xFFFFFFFF), true, 0},  // negative: nothing to read
      {U32(2) + U64(1) + Str("a") + Bytes{1, 2, 3}, false, 1},
      {U32(2) + U64(1) + Str("a") + U64(2) + U32(0x10000) + Str("b"), false, 1},
      {U32(1000000) + U64(1) + Str("a"), false, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    std::string path = folder.File("bad.dat");
    ScratchFolder::Write(path, cases[i].bytes);
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    CKSPTextAssociationManager texts;
    EXPECT_EQ(texts.Read(&file), cases[i].ok);
    EXPECT_EQ(texts.GetCount(), cases[i].count);
  }
  CKSPTextAssociationManager texts;
  EXPECT_FALSE(texts.Read(nullptr));
}

}  // namespace

namespace {

TEST(SafeSave, AReaderThatLetsGoInTimeDoesNotFailTheSave) {
  ScratchFolder folder;
  std::string path = folder.File("X.DAT");
  ScratchFolder::Write(path, {1, 2, 3});
  // Sharing reads and writes but not deletion is what blocks a replacement, and the move below
  // confirms that before the save is tried.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Held as the module itself reads: a replacement is refused meanwhile.
  std::string other = folder.File("other.dat");
  ScratchFolder::Write(other, {4});
  ASSERT_FALSE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
  DeleteFileA(other.c_str());
  // The handle is let go after about 60 milliseconds from another thread while the save is under
  // way, so a save that gave up at the first refusal would fail. The thread must be joined before
  // its object goes out of scope, or the program is terminated.
  std::thread release([held] {
    Sleep(60);
    CloseHandle(held);
  });
  EXPECT_TRUE(SaveThroughTemporaryFile(path.c_str(), [](CKSPBufferedFile& file) { return file.WriteDWord(uint32_t(9)); }));
  release.join();
  EXPECT_EQ(ScratchFolder::Read(path), U32(9));
}

}  // namespace
