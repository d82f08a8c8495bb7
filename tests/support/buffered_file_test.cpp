/*
 * Checks CKSPBufferedFile against exact bytes on disk, through typed values, counted data,
 * headers, seeking and failures. Many tests use the class on one side and raw bytes on the other,
 * so a mistake shared by its reader and writer cannot cancel out. Written bytes may wait in the
 * buffer, so a writer is closed or goes out of scope before its file is examined. The last test
 * writes to a device that accepts nothing, to show where such a loss is reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "support/KSPBufferedFile.h"
#include "support/Translator.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Lowest byte first, independent of the machine's own order: U32(0x01020304) gives 04 03 02 01.
Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// The terminating zero is left out, as the strings in the file format carry a count instead.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The test framework builds a new fixture, and with it a new folder object, for each test.
class BufferedFileTest : public ::testing::Test {
protected:
  // Repeated calls with the default name replace the file's contents. A test that needs two files
  // at once has to pass a second name.
  std::string Write(const Bytes& bytes, const char* name = "f.bin") {
    std::string path = folder.File(name);
    ScratchFolder::Write(path, bytes);
    return path;
  }
  ScratchFolder folder;
};

TEST_F(BufferedFileTest, SettingsStyleRecordHasTheFixedLayout) {
  std::string path = folder.File("out.bin");
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    EXPECT_TRUE(file.WriteDWord(uint32_t(7)));
    EXPECT_TRUE(file.WriteString("CR"));
    EXPECT_TRUE(file.WriteRect(RECT{1, -2, 3, 0x01020304}));
    // 4 for the number, 4 + 2 for the counted string and 16 for the rectangle. Tell counts bytes
    // still in the buffer, since nothing has been closed yet.
    EXPECT_EQ(file.Tell(), 26);
    EXPECT_TRUE(file.Close());
  }
  Bytes expected = U32(7) + U32(2) + Text("CR") + U32(1) + U32(uint32_t(-2)) + U32(3) + U32(0x01020304);
  EXPECT_EQ(ScratchFolder::Read(path), expected);
}

TEST_F(BufferedFileTest, EveryTypedValueRoundTrips) {
  std::string path = folder.File("all.bin");
  CStringArray strings;
  strings.Add("one");
  // An empty string in the middle shows that a zero count does not end the array or shift what
  // follows.
  strings.Add("");
  strings.Add("three");
  CArray<POINT, const POINT&> pairs;
  pairs.Add(POINT{5, -6});
  {
    CKSPBufferedFile file(16);  // a small buffer: every run crosses refills
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    EXPECT_TRUE(file.WriteBool(TRUE));
    EXPECT_TRUE(file.WritePair(SIZE{640, 480}));
    EXPECT_TRUE(file.WriteQWord(uint64_t(0x8877665544332211ull)));
    // The double overload takes the same eight bytes as the integer one. 2.5 has an exact binary
    // form, so the plain comparison after reading is sound.
    EXPECT_TRUE(file.WriteQWord(2.5));
    EXPECT_TRUE(file.WriteWord(uint16_t(0xBEEF)));
    EXPECT_TRUE(file.WriteByte(uint8_t(0xA5)));
    EXPECT_TRUE(file.WriteWideString(L"w\u00e9"));
    EXPECT_TRUE(file.WriteStringArray(strings));
    EXPECT_TRUE(file.WritePairArray(pairs));
    EXPECT_TRUE(file.WriteCountedBlock("xyz", 3));
    EXPECT_TRUE(file.WriteCountedBlock(nullptr, 0));
    EXPECT_TRUE(file.WriteHeader(0x1122334455667788ull, 2));
  }
  CKSPBufferedFile file(16);
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  bool flag = false;
  SIZE size{};
  uint64_t q = 0;
  double d = 0;
  uint16_t w = 0;
  uint8_t b = 0;
  std::wstring wide;
  CStringArray readStrings;
  CArray<POINT, const POINT&> readPairs;
  // The reads must follow the order of the writes exactly: values are stored without a type tag,
  // so one wrong width would shift those after it.
  EXPECT_TRUE(file.ReadBool(&flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(file.ReadPair(&size));
  EXPECT_EQ(size.cx, 640);
  EXPECT_EQ(size.cy, 480);
  EXPECT_TRUE(file.ReadQWord(&q));
  EXPECT_EQ(q, 0x8877665544332211ull);
  EXPECT_TRUE(file.ReadQWord(&d));
  EXPECT_EQ(d, 2.5);
  EXPECT_TRUE(file.ReadWord(&w));
  EXPECT_EQ(w, 0xBEEF);
  EXPECT_TRUE(file.ReadByte(&b));
  EXPECT_EQ(b, 0xA5);
  EXPECT_TRUE(file.ReadWideString(&wide));
  EXPECT_EQ(wide, L"w\u00e9");
  EXPECT_TRUE(file.ReadStringArray(&readStrings));
  ASSERT_EQ(readStrings.GetSize(), 3);
  EXPECT_EQ(readStrings[2], "three");
  EXPECT_TRUE(file.ReadPairArray(&readPairs));
  ASSERT_EQ(readPairs.GetSize(), 1);
  EXPECT_EQ(readPairs[0].y, -6);
  UINT blockSize = 0;
  auto block = file.ReadNewCountedBlock(&blockSize);
  ASSERT_TRUE(block);
  EXPECT_EQ(blockSize, 3u);
  EXPECT_EQ(std::memcmp(block.get(), "xyz", 3), 0);
  EXPECT_FALSE(file.ReadNewCountedBlock(&blockSize));  // the count 0 stands for no block
  uint32_t id = 0;
  UINT version = 0;
  // The file holds a 64-bit identifier. With a 32-bit output the whole value is still compared,
  // but the caller receives just the low half.
  EXPECT_TRUE(file.CheckHeader(0x1122334455667788ull, 2, &id, &version));
  EXPECT_EQ(id, 0x55667788u);
  EXPECT_EQ(version, 2u);
  // A failed read at the end shows that the reads above consumed precisely what was written.
  EXPECT_FALSE(file.ReadByte(&b));
  EXPECT_TRUE(file.IsEOF());
}

TEST_F(BufferedFileTest, StringCountsAtTheLimit) {
  // The stored count and the bytes really present vary separately. tellAfter includes the four
  // count bytes, so a count of 10 with 3 bytes present ends at 4 + 3 = 7.
  struct Case { uint32_t count; size_t present; bool ok; int tellAfter; };
  const Case cases[] = {
      {0, 0, true, 4},
      {0xFFFF, 0xFFFF, true, 4 + 0xFFFF},
      {0x10000, 0x10000, false, 4},  // the count is consumed, the bytes are not
      {0xFFFFFFFF, 8, false, 4},
      {10, 3, false, 7},  // a short read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string path = Write(U32(c.count) + Bytes(c.present, 'a'));
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    // Old contents must not survive a failed read, as the empty check below shows.
    CString text("stale");
    EXPECT_EQ(file.ReadCountedString(&text), c.ok);
    EXPECT_EQ(file.Tell(), c.tellAfter);
    if (c.ok) EXPECT_EQ(text.GetLength(), int(c.count));
    else EXPECT_TRUE(text.IsEmpty());
    file.Seek(0);
    // Null covers two outcomes here, a failed read and a valid count of 0, so the pointer by
    // itself cannot tell them apart.
    EXPECT_EQ(file.ReadNewString() != nullptr, c.ok && c.count != 0);
  }
}

TEST_F(BufferedFileTest, AStringThatCouldNotBeReadBackIsNotWritten) {
  std::string path = folder.File("long.bin");
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenWrite(path.c_str()));
  std::string longText(0x10000, 'x');
  EXPECT_FALSE(file.WriteString(longText.c_str()));
  // The length is checked before the count goes out, so a refused string leaves no half-written
  // record.
  EXPECT_EQ(file.Tell(), 0);
  // Dropping one character gives 0xFFFF, the longest string that ReadCountedString accepts.
  EXPECT_TRUE(file.WriteString(longText.substr(1).c_str()));
}

TEST_F(BufferedFileTest, StringWithAZeroByteIsCutThere) {
  // The count of 3 includes the zero and the byte behind it. The text ends at the zero, yet the
  // three bytes are consumed, so the following number reads correctly as 1.
  std::string path = Write(U32(3) + Bytes{'a', 0, 'b'} + U32(1));
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  CString text;
  EXPECT_TRUE(file.ReadString(&text));
  EXPECT_EQ(text, "a");
  uint32_t next = 0;
  EXPECT_TRUE(file.ReadDWord(&next));
  EXPECT_EQ(next, 1u);
}

TEST_F(BufferedFileTest, ShortReadReportsFailureAndTheBytesConsumed) {
  std::string path = Write(U32(5) + Bytes{1, 2});
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  uint32_t v = 0;
  EXPECT_TRUE(file.ReadDWord(&v));
  EXPECT_EQ(file.Tell(), 4);  // although the handle read ahead
  v = 99;
  EXPECT_FALSE(file.ReadDWord(&v));
  // The output is zeroed on failure: neither the old 99 nor a number made from the two bytes
  // present is left behind.
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(file.Tell(), 6);
}

TEST_F(BufferedFileTest, CountsLargerThanTheDataEndAtTheData) {
  // The same bytes serve two readings: as an array, a huge element count followed by one complete
  // string; as a block, a huge size with five bytes behind it.
  std::string path = Write(U32(0x7FFFFFFF) + U32(1) + Text("a"));
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  CStringArray strings;
  EXPECT_FALSE(file.ReadStringArray(&strings));
  // The string read before the data ran out stays in the array, so a failed call can still leave
  // elements.
  EXPECT_EQ(strings.GetSize(), 1);
  file.Seek(0);
  UINT size = 123;
  EXPECT_FALSE(file.ReadNewCountedBlock(&size));  // refused before allocating
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(file.ReadNewBlock(100));
  file.Seek(0);
  int32_t negative = -1;
  std::string negPath = Write(U32(uint32_t(negative)), "neg.bin");
  CKSPBufferedFile neg;
  ASSERT_TRUE(neg.OpenRead(negPath.c_str()));
  EXPECT_TRUE(neg.ReadStringArray(&strings));  // a negative count reads nothing
  // The element left by the failed read above is gone, so the array is cleared even when the count
  // yields nothing.
  EXPECT_EQ(strings.GetSize(), 0);
}

TEST_F(BufferedFileTest, SizedBlocksOfOtherSizes) {
  Bytes record;
  for (int i = 1; i <= 20; ++i) record.push_back(Bytes::value_type(i));
  // A 20-byte record with its size in front, then a marker value that shows where reading stopped.
  std::string path = Write(U32(20) + record + U32(0xCAFE));
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    unsigned char wide[24];
    // The fill differs from zero, so the loop below can tell a cleared tail from an untouched one.
    std::memset(wide, 0xEE, sizeof wide);
    EXPECT_TRUE(file.ReadSizedBlock(wide, sizeof wide));  // an older, shorter record
    EXPECT_EQ(wide[19], 20);
    for (int i = 20; i < 24; ++i) EXPECT_EQ(wide[i], 0);
  }
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    unsigned char narrow[16];
    EXPECT_TRUE(file.ReadSizedBlock(narrow, sizeof narrow));  // a newer, longer record
    EXPECT_EQ(narrow[15], 16);
    uint32_t next = 0;
    // The 16-byte buffer took the start of the record and the remaining 4 bytes were skipped;
    // otherwise this would read record bytes instead of the marker.
    EXPECT_TRUE(file.ReadDWord(&next));
    EXPECT_EQ(next, 0xCAFEu);
  }
  {
    std::string huge = Write(U32(0xFFFFFFF0) + record, "huge.bin");
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(huge.c_str()));
    unsigned char narrow[16];
    EXPECT_FALSE(file.ReadSizedBlock(narrow, sizeof narrow));
    // 4 + 20: the record bytes that exist are consumed before the missing rest makes the call
    // fail.
    EXPECT_EQ(file.Tell(), 24);
  }
}

TEST_F(BufferedFileTest, FormattedTextInBinaryAndTextMode) {
  std::string bin = folder.File("f.bin"), txt = folder.File("f.txt");
  {
    CKSPBufferedFile b, t;
    ASSERT_TRUE(b.OpenWrite(bin.c_str()));
    ASSERT_TRUE(t.OpenWriteText(txt.c_str()));
    // In binary mode formatted text is stored as a counted string. In text mode the characters go
    // out alone, with \n expanded to \r\n.
    EXPECT_TRUE(b.WriteFormatted("%d", 5));
    EXPECT_TRUE(t.WriteFormatted("%d\n", 5));
    EXPECT_TRUE(t.WriteQuotedText("q"));
  }
  EXPECT_EQ(ScratchFolder::Read(bin), U32(1) + Text("5"));
  EXPECT_EQ(ScratchFolder::Read(txt), Text("5\r\n\"q\""));
  CKSPBufferedFile t;
  ASSERT_TRUE(t.OpenReadText(txt.c_str()));
  char got[8] = {};
  // Six bytes on disk come back as five, because \r\n is folded into \n. The zero-filled array
  // supplies the terminator for the string comparison.
  EXPECT_EQ(t.ReadBytes(got, 8), 5);
  EXPECT_STREQ(got, "5\n\"q\"");
}

TEST_F(BufferedFileTest, HeaderCheckFailures) {
  struct Case { Bytes bytes; const char* text; };
  // A header is an 8-byte identifier and then a 4-byte version. The first case stops halfway
  // through the identifier, the second right after it.
  const Case cases[] = {
      {U32(1), "Invalid file specified (unable to read file identifier)."},
      {U32(1) + U32(0), "Invalid file specified (unable to read file version)."},
      {U32(2) + U32(0) + U32(1), "A invalid file type was specified (the file did not contain the proper file identifier)"},
      {U32(1) + U32(0) + U32(3), "An unsupported version (version = 00000003) was detected in the specified file"},
      // Compared unsigned: the top half of the range is newer, not older.
      {U32(1) + U32(0) + U32(0x80000000), "An unsupported version (version = 80000000) was detected in the specified file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write(c.bytes);
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    uint64_t id = 0;
    UINT version = 0;
    EXPECT_FALSE(file.CheckHeader(1, 2, &id, &version));
    EXPECT_EQ(GetLastErrorText(), c.text);
  }
}

TEST_F(BufferedFileTest, PositionsMarksAndDirectTransfers) {
  Bytes data;
  for (int i = 0; i < 100; ++i) data.push_back(Bytes::value_type(i));
  std::string path = Write(data);
  // With a buffer of 8 bytes, the skip to 10 and the later jumps leave the buffered range.
  CKSPBufferedFile file(8);
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  EXPECT_EQ(file.Skip(10), 10);
  file.SetMark();
  uint8_t b = 0;
  EXPECT_EQ(file.SeekRelative(5), 15);
  EXPECT_TRUE(file.ReadByte(&b));
  EXPECT_EQ(b, 15);
  // The mark was set at 10, and the seek and read since then moved the position to 16.
  EXPECT_EQ(file.ReturnToMark(), 10);
  unsigned char direct[4] = {};
  // A direct read has to start at the logical position 10, not where the handle stands after
  // reading ahead. The buffered read that follows must then continue at 14.
  EXPECT_EQ(file.ReadDirect(direct, 4), 4);
  EXPECT_EQ(direct[0], 10);
  EXPECT_EQ(file.Tell(), 14);
  EXPECT_TRUE(file.ReadByte(&b));
  EXPECT_EQ(b, 14);
  EXPECT_EQ(file.SeekFromEnd(-1), 99);
  int count = 0;
  // The peek reports nothing right after the seek, although byte 99 is still unread. False
  // therefore does not mean the end of the file.
  EXPECT_FALSE(file.PeekReadBuffer(&count));
  EXPECT_TRUE(file.ReadByte(&b));
  EXPECT_EQ(file.ReadDirect(direct, 4), 0);
  EXPECT_TRUE(file.IsEOF());
  // -1 marks a refused operation, while 0, as from the skip below, means that the end left nothing
  // to move over.
  EXPECT_EQ(file.WriteBytes(direct, 1), -1);  // no writes while reading
  EXPECT_EQ(file.Skip(1), 0);
}

TEST_F(BufferedFileTest, ClosedAndWritingStatesRefuse) {
  CKSPBufferedFile file;
  // Closing a file that was never opened counts as success, so callers may close without checking
  // first.
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.Tell(), -1);
  char c = 0;
  EXPECT_EQ(file.ReadBytes(&c, 1), -1);
  EXPECT_FALSE(file.ReadByte(&c));
  EXPECT_FALSE(file.OpenRead(folder.File("missing.bin").c_str()));
  // The name is kept even though the open failed, so it is still there for an error message.
  EXPECT_EQ(file.GetFileName(), CString(folder.File("missing.bin").c_str()));
  std::string path = folder.File("w.bin");
  ASSERT_TRUE(file.OpenWrite(path.c_str()));
  EXPECT_EQ(file.ReadBytes(&c, 1), -1);
  EXPECT_EQ(file.Skip(1), -1);
}

TEST_F(BufferedFileTest, DestructorWritesPendingBytesAndAppendKeepsTheFile) {
  std::string path = folder.File("p.bin");
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    // No Close here: leaving the scope has to write the buffered bytes.
    file.WriteDWord(uint32_t(1));
  }
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenAppend(path.c_str()));
    EXPECT_TRUE(file.FileExisted());
    EXPECT_TRUE(file.IsAppending());
    // The position counts from the start of the file, so appending begins at its old length.
    EXPECT_EQ(file.Tell(), 4);
    file.WriteDWord(uint32_t(2));
  }
  EXPECT_EQ(ScratchFolder::Read(path), U32(1) + U32(2));
  EXPECT_EQ(GetFileSizeByName(path.c_str()), 8u);
  // A missing file gives 0, the same as an empty one.
  EXPECT_EQ(GetFileSizeByName(folder.File("none").c_str()), 0u);
}

TEST_F(BufferedFileTest, LargeWritesCrossTheBufferAndReadBack) {
  std::string path = folder.File("big.bin");
  std::vector<unsigned char> data(200000);
  // The pattern steps by 7 and repeats after 256 bytes, so data shifted by fewer bytes than that
  // would not match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
  {
    CKSPBufferedFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    EXPECT_EQ(file.WriteBytes(data.data(), int(data.size())), int(data.size()));
    EXPECT_TRUE(file.WriteZeros(3));
    EXPECT_TRUE(file.Close());
  }
  CKSPBufferedFile file;
  ASSERT_TRUE(file.OpenRead(path.c_str()));
  // Comparing also advances the position, which lets the next call check the three zeros behind
  // the data.
  EXPECT_TRUE(file.CompareBytes(data.data(), int(data.size())));
  std::vector<unsigned char> zeros(3, 0);
  EXPECT_TRUE(file.CompareBytes(zeros.data(), 3));
}

}  // namespace

namespace {

// A device that takes no byte, as a full disk would (under Wine the Unix
// /dev/full is reachable as a path).
constexpr char kFullDevice[] = "Z:\\dev\\full";

TEST(BufferedFileOnAFullDisk, EveryShortWriteShowsAtTheClose) {
  CKSPBufferedFile file(64);
  if (!file.OpenWrite(kFullDevice, kShareDenyNone, FALSE)) GTEST_SKIP() << "no full device here";
  std::vector<unsigned char> data(1000, 7);
  // 1000 bytes do not fit the 64-byte buffer, so the device is reached during this call and the
  // result falls short.
  EXPECT_LT(file.WriteBytes(data.data(), int(data.size())), int(data.size()));
  EXPECT_EQ(file.Seek(0), -1);  // the pending bytes are not dropped silently
  EXPECT_FALSE(file.Close());

  CKSPBufferedFile small(kDefaultFileBufferSize);
  ASSERT_TRUE(small.OpenWrite(kFullDevice, kShareDenyNone, FALSE));
  // Four bytes fit in the buffer, so this write succeeds and the loss appears at the close. A
  // caller that ignores Close's result would miss it.
  EXPECT_TRUE(small.WriteDWord(uint32_t(1)));  // only buffered so far
  EXPECT_FALSE(small.Close());
}

}  // namespace
