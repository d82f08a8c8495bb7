/*
 * Checks the BMP reader by writing byte arrays to a scratch file and reading them back. ReadBytes
 * makes this round trip with a preset answer for message boxes, ExpectPicture compares the pixels
 * with a known picture, and ExpectError the failure code and text. Many broken files are copies of
 * a good one with a field changed at its fixed offset: 14 header size, 18 width, 22 height, 26
 * planes, 30 compression, 46 colours used. RleFile puts a test's own run-length stream behind a
 * good header.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BmpFixtures.h"
#include "ImageFixtures.h"
#include "common/ScratchFolder.h"
#include "imaging/KIPBmpImageRead.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Uses memcpy because header fields such as the file size at offset 2 are not aligned to four
// bytes. The vector must already reach past the field; nothing is added to it.
void PutU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void PutU16(Bytes& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
uint32_t GetU32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

class BmpReader : public ::testing::Test {
protected:
  // Reads bytes written to a file; the prompt scope answers any question.
  bool ReadBytes(const Bytes& bytes, CKIPImage* image, int answer = IDNO) {
    const std::string path = m_folder.File("image.bmp");
    ScratchFolder::Write(path, bytes);
    // The scope has to live across Read to answer its question, and the count is taken before the
    // scope ends.
    PromptAnswerScope prompts(answer);
    const bool ok = m_reader.Read(path.c_str(), image, nullptr);
    m_prompts = prompts.Count();
    return ok;
  }
  void ExpectPicture(const CKIPImage& image) {
    ASSERT_EQ(image.GetWidth(), 7u);
    ASSERT_EQ(image.GetHeight(), 3u);
    for (UINT y = 0; y < 3; ++y)
      for (UINT x = 0; x < 7; ++x) {
        UINT value = 0;
        ASSERT_TRUE(image.GetPixel(x, y, &value));
        ASSERT_EQ(value, kBmpPicture[y][x]) << x << "," << y;
      }
  }
  void ExpectError(const Bytes& bytes, UINT code, const char* text) {
    CKIPImage image;
    // A marker error goes in first, so that a code or text left by an earlier failure cannot pass
    // for the expected one.
    SetLastErrorText(0x7777, "before");
    EXPECT_FALSE(ReadBytes(bytes, &image));
    EXPECT_EQ(GetLastErrorCode(), code);
    EXPECT_STREQ(GetLastErrorText(), text);
  }

  ScratchFolder m_folder;
  CKIPBmpImageRead m_reader;
  size_t m_prompts = 0;
};

TEST_F(BmpReader, FilesOfAnotherProgramReadUprightAtEveryDepth) {
  for (const Bytes* bytes : {&kBmp_rgb24, &kBmp_pal8, &kBmp_rle8}) {
    CKIPImage image;
    ASSERT_TRUE(ReadBytes(*bytes, &image));
    ExpectPicture(image);
    EXPECT_EQ(image.GetSourceFormat(), 1u);
    EXPECT_EQ(image.GetSourceFileSize(), bytes->size());
    EXPECT_STREQ(image.GetName(), m_folder.File("image.bmp").c_str());
    EXPECT_TRUE(m_reader.IsReadComplete());
  }
  CKIPImage mono;
  ASSERT_TRUE(ReadBytes(kBmp_mono1, &mono));
  EXPECT_EQ(mono.GetBitsPerPixel(), 1u);
  // ImageMagick's own reading of the file: B black, W white.
  const char* rows[] = {"BBBBBWW", "BBBWWWW", "BWWWWWW"};
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 7; ++x) {
      UINT value = 0;
      EXPECT_TRUE(mono.GetPixel(x, y, &value));
      EXPECT_EQ(value, rows[y][x] == 'W' ? 0x00FFFFFFu : 0u) << x << "," << y;
    }
}

TEST_F(BmpReader, ATopDownFileKeepsTheFileOrder) {
  Bytes flipped = kBmp_rgb24;
  // A negative height marks rows stored from the top down; -3 is written as 0xFFFFFFFD and must
  // come back as a height of 3.
  PutU32(flipped, 22, static_cast<uint32_t>(-3));
  CKIPImage image;
  ASSERT_TRUE(ReadBytes(flipped, &image));
  ASSERT_EQ(image.GetHeight(), 3u);
  UINT value = 0;
  image.GetPixel(0, 2, &value);
  EXPECT_EQ(value, kBmpPicture[2][0]) << "the file's first row is still the bottom row";
}

TEST_F(BmpReader, ALargerHeaderIsReadOnlyWhenTheUserSaysYes) {
  CKIPImage image;
  ASSERT_TRUE(ReadBytes(kBmp_v5, &image, IDYES));
  EXPECT_EQ(m_prompts, 1u);
  ExpectPicture(image);
  // ExpectError answers with the default IDNO, so the file that was read above is now refused.
  ExpectError(kBmp_v5, 4, "Unsupported BMP version");
  Bytes core = kBmp_rgb24;
  PutU32(core, 14, 12);
  ExpectError(core, 4, "Unsupported BMP version");
  EXPECT_EQ(m_prompts, 0u) << "a core header is refused without asking";
}

TEST_F(BmpReader, CraftedFilesGiveTheirCodesAndTexts) {
  const std::string name = m_folder.File("image.bmp");
  auto with = [](const Bytes& base, auto change) {
    Bytes b = base;
    change(b);
    return b;
  };
  // The two letters are read as one little-endian word: 'X' is 0x58 and 'M' is 0x4d, giving 4d58.
  ExpectError(with(kBmp_rgb24, [](Bytes& b) { b[0] = 'X'; }), 0x20000008, "Invalid BMP file identifier (4d58)!");
  ExpectError(with(kBmp_rgb24, [](Bytes& b) { PutU16(b, 26, 2); }), 0x20000003,
              "Unsupported number of bit planes (2)");
  // In the BMP format compression 2 is 4-bit run-length and 3 is bit fields. The value 1, 8-bit
  // run-length, does not fit the 24-bit file tried after them.
  ExpectError(with(kBmp_pal8, [](Bytes& b) { PutU32(b, 30, 2); }), 0x20000004, "Unsupported compression");
  ExpectError(with(kBmp_pal8, [](Bytes& b) { PutU32(b, 30, 3); }), 0x20000004, "Unsupported compression");
  ExpectError(with(kBmp_rgb24, [](Bytes& b) { PutU32(b, 30, 1); }), 0x20000004, "Unsupported compression");
  ExpectError(kBmp_pal4, 0x2000000c, "Unsupported number of colors (16)");
  ExpectError(with(kBmp_pal8, [](Bytes& b) { PutU32(b, 46, 257); }), 0x2000000c,
              "Unsupported number of colors (257)");
  ExpectError(Bytes(kBmp_rgb24.begin(), kBmp_rgb24.begin() + 30), 0x10000008,
              ("Unable to read the image header in file '" + name + "'").c_str());
  // A colour table that runs past the end of the file.
  Bytes shortTable(kBmp_pal8.begin(), kBmp_pal8.begin() + 54 + 4 * 100 + 2);
  // The file keeps 100 whole entries and two bytes of the next, so entry 100, counted from 0, is
  // the one that fails. The 0 written at offset 46 means the full 256 colours at 8 bits.
  PutU32(shortTable, 10, 54);
  PutU32(shortTable, 46, 0);
  ExpectError(shortTable, 0x10000008, ("Unable to read past color 100 in file '" + name + "'").c_str());
  ExpectError(Bytes(kBmp_rgb24.begin(), kBmp_rgb24.end() - 5), 0x10000008,
              ("Unable to read the image data in file '" + name + "'").c_str());
  // Sizes far beyond the data: refused before any image is made.
  ExpectError(with(kBmp_pal8, [](Bytes& b) { PutU32(b, 18, 40000); PutU32(b, 22, 40000); }), 0x10000008,
              ("Unable to read the image data in file '" + name + "'").c_str());
  // A row of 0x40000000 pixels has 0x600000000 bits, whose low 32 bits are 0. A row size worked
  // out in 32 bits would come to nothing and hide the missing data.
  ExpectError(with(kBmp_rgb24, [](Bytes& b) { PutU32(b, 18, 0x40000000); }), 0x10000008,
              ("Unable to read the image data in file '" + name + "'").c_str());
  // The text is width x height, so 0x3 is not a hexadecimal number.
  ExpectError(with(kBmp_rgb24, [](Bytes& b) { PutU32(b, 18, 0); }), 0x20000001, "Invalid image dimensions (0x3)");
  CKIPImage image;
  EXPECT_FALSE(m_reader.Read(m_folder.File("missing.bmp").c_str(), &image, nullptr));
  EXPECT_EQ(GetLastErrorCode(), 0x10000005u);
  EXPECT_STREQ(GetLastErrorText(), ("Unable to open BMP file '" + m_folder.File("missing.bmp") + "'").c_str());
  EXPECT_FALSE(m_reader.Read("x", nullptr, nullptr));
  EXPECT_EQ(GetLastErrorCode(), 1u);
}

// RLE8 data: header of kBmp_rle8 with its table, then the given stream.
Bytes RleFile(uint32_t width, uint32_t height, const Bytes& stream) {
  // Offset 10 tells where the pixel data starts, so the copy keeps the headers and colour table
  // and drops the old stream. The file size at offset 2 is set last, once the new stream is in.
  const uint32_t offset = GetU32(kBmp_rle8, 10);
  Bytes b(kBmp_rle8.begin(), kBmp_rle8.begin() + offset);
  PutU32(b, 18, width);
  PutU32(b, 22, height);
  b.insert(b.end(), stream.begin(), stream.end());
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

TEST_F(BmpReader, RunLengthRowsEndAtTheirEscapes) {
  // Five rows of width 5: rows 1-3 coded, then end of bitmap.
  const Bytes stream = {5, 1, 0, 0,                   // row 0: 1 1 1 1 1
                        2, 2, 0, 3, 3, 4, 5, 0, 0, 0,  // row 1: 2 2 3 4 5 (absolute run, odd, padded)
                        3, 6, 0, 1};                   // row 2: 6 6 6, rest 0; end of bitmap
  CKIPImage image;
  ASSERT_TRUE(ReadBytes(RleFile(5, 5, stream), &image));
  const uint8_t expected[5][5] = {{1, 1, 1, 1, 1}, {2, 2, 3, 4, 5}, {6, 6, 6, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  for (UINT r = 0; r < 5; ++r)
    for (UINT x = 0; x < 5; ++x) EXPECT_EQ(image.GetMemoryRow(r)[x], expected[r][x]) << r << "," << x;
  // Runs past the row are dropped and the next row starts after the escape.
  const Bytes overlong = {9, 7, 0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 2, 8, 0, 0};
  ASSERT_TRUE(ReadBytes(RleFile(3, 2, overlong), &image));
  // Nine 7s fill the three pixels of row 0. The absolute run of six is dropped, but its bytes must
  // still be consumed, or 1, 2 would be taken for the next run. Row 1 is then 8 8 0.
  EXPECT_EQ(image.GetMemoryRow(0)[0], 7);
  EXPECT_EQ(image.GetMemoryRow(0)[2], 7);
  EXPECT_EQ(image.GetMemoryRow(1)[0], 8);
  EXPECT_EQ(image.GetMemoryRow(1)[2], 0);

  // Escape 0, 2 is the format's move by two offsets; the reader refuses it and names them, here 4
  // and 7.
  ExpectError(RleFile(5, 2, {2, 1, 0, 2, 4, 7}), 0x10000009, "Unsupported escape sequence 4,7");
  // The stream stops after the count 5, before its value byte.
  ExpectError(RleFile(5, 2, {2, 1, 0, 0, 5}), 0x10000008,
              ("Unable to read the image data in file '" + m_folder.File("image.bmp") + "'").c_str());
  // A few bytes may claim a picture that no DIB section can hold.
  ExpectError(RleFile(0x7FFFFFF0, 1, {0, 1}), 0, "Out of memory");
}

}  // namespace
