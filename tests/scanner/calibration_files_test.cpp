// Calibration image files: stored, listed and read back at 8 and 16 bits in
// the row order they were stored in; damaged files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/ScratchFolder.h"
#include "controls/KCTRLP2StringComboBox.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"
#include "scanner/CalibrationFiles.h"
#include "support/KSPPaths.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"
#include "support/WorkstationIdentity.h"

namespace {

// The tests store images through CalibrationFiles, or write files byte by byte, in a scratch
// program folder and then read them back. SetUp pins the program folder and the computer name
// first, because both are part of every path the tests expect. Load re-reads the folder before it
// takes a file by index, so a test may write further files between two loads. The hand-written
// files give headers that the store path would not produce, such as wrong sizes or inverted
// pixels. TearDown lifts both pins again.
class Calibration : public ::testing::Test {
protected:
  // File names begin with the computer name, so a fixed "WS" makes them the same on every machine.
  // The folder is only named here: storing an image or WriteFile creates it.
  void SetUp() override {
    PinComputerName("WS");
    PinHostProgramFolder(host.Path().c_str());
    folder = host.File("ImgCalibrationFiles");
  }
  void TearDown() override {
    PinHostProgramFolder(nullptr);
    PinComputerName(nullptr);
  }
  // An index counts the files found by the last Refresh, so that comes first. LoadImage hands over
  // ownership of the holder; an empty pointer means the file or the index was refused.
  std::unique_ptr<CKIPImageHolder> Load(int index) {
    files.Refresh();
    return std::unique_ptr<CKIPImageHolder>(files.LoadImage(index, &modality));
  }
  // A file by hand: header fields, then the pixel bytes.
  void WriteFile(const std::string& name, uint32_t sampleSize, uint32_t width, uint32_t height, uint32_t padding,
                 uint32_t positive, uint32_t bits, const std::vector<unsigned char>& pixels) {
    // The header opens with six bytes: 2 as a four-byte little-endian number, then the letters IO.
    // The six fields below add 24, so the pixels begin at offset 30.
    std::vector<unsigned char> bytes = {2, 0, 0, 0, 'I', 'O'};
    // Each field goes out low byte first: a width of 1001 (0x03E9) becomes E9 03 00 00.
    for (uint32_t v : {sampleSize, width, height, padding, positive, bits})
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    // The pixel bytes are not checked against the header, which lets a test write a file whose
    // size contradicts it.
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    // The result is ignored because the folder exists from the second file on.
    CreateDirectoryA(folder.c_str(), nullptr);
    ScratchFolder::Write(folder + "\\" + name, bytes);
  }
  // Low byte first, as in the header: 4095 becomes FF 0F.
  std::vector<unsigned char> Samples16(std::initializer_list<uint16_t> values) {
    std::vector<unsigned char> out;
    for (uint16_t v : values) {
      out.push_back(static_cast<unsigned char>(v));
      out.push_back(static_cast<unsigned char>(v >> 8));
    }
    return out;
  }

  ScratchFolder host;
  std::string folder;
  CalibrationFiles files;
  CString modality;
};

TEST_F(Calibration, EightBitRowsComeBackAsStoredAndNamesCountUp) {
  CKIPImage image;
  ASSERT_TRUE(image.CreateSized(1001, 3, 8));
  // Each row starts 7 higher than the one before (0, 7, 14), so rows stored in the wrong order or
  // shifted by the padding would not compare equal.
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 1001; ++x) image.SetIndex(x, y, static_cast<BYTE>((x + 7 * y) & 0xFF));
  ASSERT_TRUE(files.StoreImage8("IO", &image, true)) << GetLastErrorText().GetString();
  // The same image again must get a name of its own instead of replacing the first file. The first
  // name carries no number and the second carries 2, so there is no file numbered 1.
  ASSERT_TRUE(files.StoreImage8("IO", &image, true));
  EXPECT_TRUE(PathExists((folder + "\\WS_Sevrin_.CAL").c_str()));
  EXPECT_TRUE(PathExists((folder + "\\WS_Sevrin__2.CAL").c_str()));
  // A row of 1001 bytes is padded to a multiple of four, 1004, which makes 30 + 3012 = 3042 bytes
  // in all.
  EXPECT_EQ(ScratchFolder::Read(folder + "\\WS_Sevrin_.CAL").size(), 6u + 24u + 1004u * 3u) << "padding 3";

  std::unique_ptr<CKIPImageHolder> loaded = Load(0);
  ASSERT_TRUE(loaded && loaded->m_image8) << GetLastErrorText().GetString();
  EXPECT_EQ(modality, "IO");
  // The width has to be right before the rows are compared, since the comparison reads 1001 bytes
  // from each. Padding bytes are left out of it.
  ASSERT_EQ(loaded->m_image8->GetWidth(), 1001u);
  for (UINT y = 0; y < 3; ++y)
    EXPECT_EQ(std::memcmp(loaded->m_image8->GetRow(y), image.GetRow(y), 1001), 0) << "row " << y;
}

TEST_F(Calibration, SixteenBitRowsAndTheirSignificantBits) {
  CKIPImage16Bit image;
  // Three pixels in a stride of four samples, so each row has one sample of padding; 12 is the
  // number of significant bits.
  ASSERT_TRUE(image.Create(3, 2, 4, 12, 0, 0));
  const uint16_t values[2][4] = {{1, 2, 4095, 0xFFFF}, {10, 20, 30, 0xFFFF}};  // padding holds noise
  // Copies the full stride of 8 bytes, padding included.
  for (int r = 0; r < 2; ++r) std::memcpy(image.GetRow(r), values[r], sizeof values[r]);
  ASSERT_TRUE(files.StoreImage16("IO", &image, true));
  std::unique_ptr<CKIPImageHolder> loaded = Load(0);
  ASSERT_TRUE(loaded && loaded->m_image16);
  // The 0xFFFF in the padding must not raise the count to 16.
  EXPECT_EQ(loaded->m_image16->GetSignificantBits(), 12u);
  EXPECT_EQ(loaded->m_image16->GetStride(), 4u);
  EXPECT_EQ(loaded->m_image16->GetRow(0)[2], 4095);
  EXPECT_EQ(loaded->m_image16->GetRow(1)[0], 10) << "buffer row 0 first";

  // A header of 16 bits whose samples stay within 12 (padding aside) loads with 12.
  WriteFile("WS_Sevrin__2.CAL", 2, 2, 1, 1, 1, 16, Samples16({4095, 7, 0xFFFF}));
  // 4095 is the largest 12-bit value, and the 0xFFFF behind it is padding of a two-pixel row, so
  // neither asks for more than 12 bits.
  loaded = Load(1);
  ASSERT_TRUE(loaded && loaded->m_image16);
  EXPECT_EQ(loaded->m_image16->GetSignificantBits(), 12u);
  // 4096 needs a 13th bit, one more than the 12-bit case allows, so the header's 16 stands.
  WriteFile("WS_Sevrin__3.CAL", 2, 2, 1, 0, 1, 16, Samples16({4096, 7}));
  loaded = Load(2);
  ASSERT_TRUE(loaded && loaded->m_image16);
  EXPECT_EQ(loaded->m_image16->GetSignificantBits(), 16u);
}

TEST_F(Calibration, NegativeFilesLoadInvertedWithinTheirBits) {
  // The fifth number, 0, marks the file as not positive. Inversion is against the 12-bit maximum:
  // 4095 - 0 = 4095 and 4095 - 4000 = 95. Inverting over 16 bits would give 65535 for the first
  // pixel.
  WriteFile("WS_Sevrin_.CAL", 2, 2, 1, 0, 0, 12, Samples16({0, 4000}));
  std::unique_ptr<CKIPImageHolder> loaded = Load(0);
  ASSERT_TRUE(loaded && loaded->m_image16);
  EXPECT_EQ(loaded->m_image16->GetRow(0)[0], 4095);
  EXPECT_EQ(loaded->m_image16->GetRow(0)[1], 95);
}

TEST_F(Calibration, DamagedFilesAreRefusedWithoutReadingPastThem) {
  // Only this part of the message is compared, so the words before it are free to vary.
  const CString corrupt = "could not be read. The file is possibly corrupt.";
  struct Case {
    const char* what;
    // Padding counts samples, not bytes. In the last row of the table 4 + 0xFFFFFFFC is exactly
    // 2^32, which is 0 in 32 bits, so a row length summed in 32 bits would look empty.
    uint32_t sampleSize, width, height, padding, bits;
    // Where it can, the byte count agrees with the header, so that just one field is wrong: a
    // sample size of 3 gets 4 x 4 x 3 = 48 bytes. The cut file has 31 of its 4 x 4 x 2 = 32.
    size_t pixelBytes;
  } cases[] = {
      {"cut inside the pixels", 2, 4, 4, 0, 12, 31},
      {"sample size 0", 0, 4, 4, 0, 12, 32},
      {"sample size 3", 3, 4, 4, 0, 12, 48},
      {"bits 0", 2, 4, 4, 0, 0, 32},
      {"bits 17", 2, 4, 4, 0, 17, 32},
      {"width 0", 1, 0, 4, 4, 8, 16},
      {"height 0", 1, 4, 0, 0, 8, 0},
      {"a size past 2 GB", 2, 0xFFFF, 0xFFFF, 0xFFFF, 12, 8},
      {"padding that wraps", 1, 4, 1, 0xFFFFFFFC, 8, 8},
  };
  for (const Case& c : cases) {
    // Every round overwrites the same file, so index 0 is the damaged one each time.
    WriteFile("WS_Sevrin_.CAL", c.sampleSize, c.width, c.height, c.padding, 1, c.bits,
              std::vector<unsigned char>(c.pixelBytes, 1));
    EXPECT_FALSE(Load(0)) << c.what;
    EXPECT_NE(GetLastErrorText().Find(corrupt), -1) << c.what << ": " << GetLastErrorText().GetString();
  }
  // Five bytes end inside the six-byte start of the header. WriteFile cannot make such a file, as
  // it writes a whole header.
  ScratchFolder::Write(folder + "\\WS_Sevrin_.CAL", {2, 0, 0, 0, 'I'});
  EXPECT_FALSE(Load(0)) << "a short header";
  EXPECT_NE(GetLastErrorText().Find(corrupt), -1);
  // The folder holds one file, so 1 is just past the end. A bad index has its own text, apart from
  // the one for damaged files.
  EXPECT_FALSE(Load(1));
  EXPECT_EQ(GetLastErrorText(), "An invalid file index was specified.");
  EXPECT_FALSE(Load(-1));
}

TEST_F(Calibration, ListItemsNameEachFileAndSelectTheNewest) {
  std::vector<CalibrationFiles::ListItem> items;
  int selected = -1;
  // With no files the list still gets one line to show, and that line is selected.
  files.BuildListItems(&items, &selected);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "No Calibration Files Available");
  EXPECT_EQ(selected, 0);

  // One pixel and three bytes of padding make the four-byte row.
  WriteFile("WS_Sevrin_.CAL", 1, 1, 1, 3, 1, 8, {0, 0, 0, 0});
  WriteFile("WS_Sevrin__2.CAL", 1, 1, 1, 3, 1, 8, {0, 0, 0, 0});
  WriteFile("OTHER_Sevrin_.CAL", 1, 1, 1, 3, 1, 8, {0, 0, 0, 0});
  // The first file is the newest.
  HANDLE file = CreateFileA((folder + "\\WS_Sevrin_.CAL").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  // FILETIME counts steps of 100 ns, so 10,000,000 times 3600 moves the time one hour ahead, clear
  // of the files just written.
  reinterpret_cast<ULARGE_INTEGER*>(&later)->QuadPart += 10'000'000ull * 3600;
  // The two null times leave the creation and access times alone; the last write time decides
  // which file is newest.
  SetFileTime(file, nullptr, nullptr, &later);
  CloseHandle(file);

  // The vector is built anew: the placeholder is gone, and files written since the first call are
  // found without a separate Refresh.
  files.BuildListItems(&items, &selected);
  ASSERT_EQ(items.size(), 2u) << "only this workstation's files";
  // The value of an item is the index that GetPath takes, while the number in its text starts at
  // 1.
  EXPECT_EQ(files.GetPath(static_cast<int>(items[selected].value)).Right(14), "WS_Sevrin_.CAL");
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].value, i);
    EXPECT_EQ(items[i].text.Left(12), CString(i == 0 ? "1: IO Taken " : "2: IO Taken "));
    EXPECT_NE(items[i].text.Find('\n'), -1) << "date, then the size on its own line";
  }
  // The star after the underscore matches both the unnumbered name and those with a number.
  EXPECT_NE(GetCalibrationFileSearchPattern().Find("ImgCalibrationFiles\\WS_Sevrin_*.CAL"), -1);
}

// Ten files, so that the box's sorting ("10: ..." before "2: ...") differs
// from the list's order; the newest is found by its value all the same.
TEST_F(Calibration, TheComboBoxListsEveryFileAndSelectsTheNewest) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "STATIC", "", WS_POPUP, 620, 600, 400, 200, nullptr, nullptr));
  CKCTRLP2StringComboBox combo;
  // The sort style makes the row of an item differ from its index in the file list, which is what
  // this test relies on.
  ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT | WS_VSCROLL | WS_VISIBLE,
                           CRect(0, 0, 380, 200), &owner, 1));
  files.FillComboBox(&combo);
  ASSERT_EQ(combo.GetCount(), 1);
  EXPECT_STREQ(reinterpret_cast<_KCTRLP2StringComboBoxItem*>(combo.GetItemData(0))->first,
               "No Calibration Files Available");
  EXPECT_EQ(combo.GetCurSel(), 0);

  WriteFile("WS_Sevrin_.CAL", 1, 1, 1, 3, 1, 8, {0, 0, 0, 0});
  for (int n = 2; n <= 10; ++n) WriteFile("WS_Sevrin__" + std::to_string(n) + ".CAL", 1, 1, 1, 3, 1, 8, {0, 0, 0, 0});
  HANDLE file = CreateFileA((folder + "\\WS_Sevrin__7.CAL").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  reinterpret_cast<ULARGE_INTEGER*>(&later)->QuadPart += 10'000'000ull * 3600;
  SetFileTime(file, nullptr, nullptr, &later);
  CloseHandle(file);

  files.FillComboBox(&combo);
  files.FillComboBox(&combo);
  ASSERT_EQ(combo.GetCount(), 10) << "emptied before it is filled";
  const auto* item = reinterpret_cast<_KCTRLP2StringComboBoxItem*>(combo.GetItemData(0));
  EXPECT_EQ(std::string(item->first).substr(0, 12), "10: IO Taken") << "the box sorts the texts";
  // The text counts from 1 and the value from 0, so "10:" carries 9. Row and value differ here, so
  // a path must be looked up by the value and not by the row.
  EXPECT_EQ(combo.GetItemData64(0), 9u);
  EXPECT_NE(std::string(item->second).find("Bytes"), std::string::npos) << "the size is the second string";
  const int selected = combo.GetCurSel();
  // A box without a selection answers -1, which is no row to ask for a value.
  ASSERT_GE(selected, 0);
  EXPECT_EQ(files.GetPath(static_cast<int>(combo.GetItemData64(selected))).Right(16), "WS_Sevrin__7.CAL");
  files.FillComboBox(nullptr);
}

TEST_F(Calibration, AFolderThatCannotBeMadeIsReported) {
  const std::string blocker = host.File("file");
  // A plain file stands where the program folder should be, so no folder can be created beneath
  // it.
  ScratchFolder::Write(blocker, {1});
  PinHostProgramFolder(blocker.c_str());
  CKIPImage image;
  ASSERT_TRUE(image.CreateSized(4, 4, 8));
  // Answers the message box in place of a user and records it, so the test does not wait.
  PromptAnswerScope answer(IDOK);
  EXPECT_FALSE(files.StoreImage8("IO", &image, true));
  EXPECT_EQ(GetLastErrorText(), "Unable to generate a new calibration filename");
  ASSERT_EQ(answer.Count(), 1u);
  EXPECT_EQ(answer.Last().caption, "Directory Creation Error!");
}

}  // namespace
