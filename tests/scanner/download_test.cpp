// Downloads of both image formats over COM: what the scanner reports is
// checked before use, filters and the turn run, and every download ends the
// transfer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ScannerFixture.h"
#include "filters/FilterList.h"
#include "filters/Filters.h"
#include "imaging/KIPImageHolder.h"
#include "scanner/CapturePreferences.h"
#include "support/WorkstationIdentity.h"
#include "scanner/CalibrationFiles.h"
#include "scanner/ScannerDriver.h"
#include "scanner/SensorOrientation.h"
#include "support/Translator.h"
#include "dental/KSPToothProgressionEntry.h"

namespace {

using Download = ScannerTest;

// Orientation Right turns by nothing with the download's base angle.
_KSPToothProgressionEntry Unturned() {
  _KSPToothProgressionEntry entry;
  entry.sensorOrientation = SensorOrientationRight;
  return entry;
}

TEST_F(Download, TwelveBitSamplesBecomeASixteenBitDibWithTheReportedResolution) {
  // The filter list is shared by all tests, so each starts by emptying it.
  ActiveFilterList.RemoveAll();
  RecordingWindow window;
  _KSPToothProgressionEntry entry = Unturned();
  // The window keeps a pointer to the entry, so the entry has to stay alive until the capture is
  // done.
  window.entry = &entry;
  DibHandle dib(Capture("width=64;height=48;bits=12;pixelh=0.039;pixelv=0.04", &window));
  ASSERT_TRUE(dib) << GetLastErrorText().GetString();
  DibPicture picture = ReadDib(dib.Get());
  EXPECT_EQ(picture.bitCount, 16);
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(picture.height, 48);
  // The samples keep their 12-bit scale inside the 16-bit picture: full scale is 4095 and is not
  // stretched to 65535.
  EXPECT_EQ(picture.At(0, 0), 4095u) << "the marker, full scale at 12 bits, top left";
  EXPECT_EQ(MarkerCorner(picture, false), Corner::TopLeft);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib.Get()));
  // The header counts pixels per metre and an inch is 0.0254 m: 527 / 0.0254 is about 20748.03,
  // stored as 20748.
  EXPECT_EQ(header->biXPelsPerMeter, static_cast<LONG>(527 / 0.0254 + 0.5)) << "527 dpi";
  EXPECT_NE(header->biYPelsPerMeter, header->biXPelsPerMeter) << "514 dpi";
  GlobalUnlock(dib.Get());
  EXPECT_EQ(driver->GetImageWidth(), 64);
  EXPECT_EQ(driver->GetResolutionH(), 527);
  EXPECT_EQ(driver->GetResolutionV(), 514);
  EXPECT_EQ(TransferEnds(), 1);
  // The filter and turn steps are announced even though the list is empty and the net turn is
  // nothing.
  std::vector<std::string> expected = {Translate("Downloading image data").GetString(),
                                       Translate("Applying image filters").GetString(),
                                       Translate("Orienting Image ...").GetString()};
  EXPECT_EQ(window.statuses, expected);
}

TEST_F(Download, EightBitBmpThroughTheFilterChainAndTheTurn) {
  ActiveFilterList.RemoveAll();
  // CreateFilter returns the index of the new filter; a negative number means there is none.
  ASSERT_GE(ActiveFilterList.CreateFilter(kFilterInvert), 0);
  RecordingWindow window;
  _KSPToothProgressionEntry entry;
  entry.sensorOrientation = SensorOrientationUp;  // net: a quarter turn clockwise
  window.entry = &entry;
  DibHandle dib(Capture("width=60;height=40;bits=8", &window));
  // Emptied before the first assertion that can leave the test, so a failure does not pass the
  // filter on to the next one.
  ActiveFilterList.RemoveAll();
  ASSERT_TRUE(dib) << GetLastErrorText().GetString();
  DibPicture picture = ReadDib(dib.Get());
  EXPECT_EQ(picture.bitCount, 8);
  // A quarter turn swaps the sides, so 60 x 40 becomes 40 x 60.
  EXPECT_EQ(picture.width, 40);
  EXPECT_EQ(picture.height, 60);
  EXPECT_EQ(MarkerCorner(picture, true), Corner::TopRight) << "inverted, then turned";
  // The 8-bit marker is 255 and inverts to 0. The clockwise turn carries it from the top left to
  // the last column of the top row.
  EXPECT_EQ(picture.At(picture.width - 1, 0), 0u);
}

TEST_F(Download, FilteringOffLeavesThePixels) {
  ActiveFilterList.RemoveAll();
  ASSERT_GE(ActiveFilterList.CreateFilter(kFilterInvert), 0);
  // The source is replaced for the whole process, so it is set back to null right after the
  // capture and before any assertion.
  SetCapturePreferencesSource([] {
    CapturePreferences preferences;
    preferences.applyImageFiltering = false;
    return preferences;
  });
  RecordingWindow window;
  _KSPToothProgressionEntry entry = Unturned();
  window.entry = &entry;
  DibHandle dib(Capture("width=40;height=30;bits=12", &window));
  SetCapturePreferencesSource(nullptr);
  ActiveFilterList.RemoveAll();
  ASSERT_TRUE(dib);
  // The invert filter is in the list, yet the marker is still looked for at full scale, because
  // the preference skips the chain.
  EXPECT_EQ(MarkerCorner(ReadDib(dib.Get()), false), Corner::TopLeft);
}

// An exposure is never lost for a filter: the image goes on without that
// filter's effect, the later filters still run and the window names the one
// that could not be applied.
TEST_F(Download, AFilterThatCannotRunIsNamedAndTheImageStillComes) {
  // One script for each sample size. Enlarged ten times, 33000 x 33000 x 2 is 2,178,000,000 bytes
  // and 47000 x 47000 is 2,209,000,000, both above 2^31 - 1 = 2,147,483,647. A 12-bit plate of
  // 3200 x 3200 would stay below that, so smaller numbers here would let the resize succeed.
  for (const char* script : {"width=3300;height=3300;bits=12", "width=4700;height=4700;bits=8"}) {
    SCOPED_TRACE(script);
    ActiveFilterList.RemoveAll();
    const int resize = ActiveFilterList.CreateFilter(kFilterResize);
    ASSERT_GE(resize, 0);
    // Ten times either size is past what an image may hold.
    static_cast<CFilter_Resize*>(ActiveFilterList.GetAt(resize))->factor = 10.0;
    ASSERT_GE(ActiveFilterList.CreateFilter(kFilterInvert), 0);
    CString resizeName;
    // The name is taken from the filter itself while it is still in the list, so the expected line
    // follows whatever the filter calls itself.
    ActiveFilterList.GetAt(resize)->Describe(&resizeName, nullptr);
    RecordingWindow window;
    _KSPToothProgressionEntry entry = Unturned();
    window.entry = &entry;
    // The count runs on through both rounds of the loop, so each round compares with its own
    // start.
    const long endsBefore = TransferEnds();
    DibHandle dib(Capture(script, &window));
    ActiveFilterList.RemoveAll();
    ASSERT_TRUE(dib) << GetLastErrorText().GetString();
    DibPicture picture = ReadDib(dib.Get());
    EXPECT_LT(picture.width, 5000) << "not resized";
    EXPECT_EQ(MarkerCorner(picture, true), Corner::TopLeft) << "the invert after the failed filter still ran";
    const std::vector<std::string> lines = {
        FormatTranslated("The filter '%s' could not be applied to the image.", resizeName.GetString()).GetString()};
    // Exactly one line: the invert that worked adds none.
    EXPECT_EQ(window.statusLines, lines);
    EXPECT_EQ(window.statuses.back(), Translate("Orienting Image ...").GetString()) << "and the turn ran";
    EXPECT_EQ(TransferEnds(), endsBefore + 1);
  }
}

TEST_F(Download, FiltersThatWorkAddNoStatusLine) {
  ActiveFilterList.RemoveAll();
  ASSERT_GE(ActiveFilterList.CreateFilter(kFilterInvert), 0);
  RecordingWindow window;
  DibHandle dib(Capture("width=40;height=30;bits=12", &window));
  ActiveFilterList.RemoveAll();
  ASSERT_TRUE(dib);
  // Progress texts go to statuses; statusLines holds the messages about filters.
  EXPECT_TRUE(window.statusLines.empty());
}

TEST_F(Download, TheFormatWordDecidesThePath) {
  ActiveFilterList.RemoveAll();
  // Low word 2 is a BMP whatever the high word holds.
  DibHandle bmp(Capture("width=20;height=10;bits=8;format=0x00100002"));
  ASSERT_TRUE(bmp) << GetLastErrorText().GetString();
  // The high word says 16 here but the picture has the 8 bits of the file, so the depth comes from
  // the BMP.
  EXPECT_EQ(ReadDib(bmp.Get()).bitCount, 8);
  for (const char* format : {"0x00080001", "0x00100001", "0x00000000"}) {
    DibHandle refused(Capture(std::string("width=20;height=10;format=") + format));
    EXPECT_FALSE(refused) << format;
    // The message quotes the high word: 0x00080001 gives 8, 0x00100001 gives 16 and 0 gives 0.
    unsigned long bits = std::strtoul(format, nullptr, 16) >> 16;
    EXPECT_EQ(GetLastErrorText(),
              FormatTranslated("An invalid %lu-bit image format was returned by the device driver", bits));
  }
}

TEST_F(Download, WhatTheScannerReportsIsCheckedBeforeUse) {
  ActiveFilterList.RemoveAll();
  const CString dimension = "An invalid image dimension was returned by the device driver";
  const CString invalidFile = FormatTranslated("An invalid image files was returned by the device driver (%s)",
                                               driver->GetImageFilePath().GetString());
  // A 12-bit sample takes two bytes, so 40 x 30 needs 2400 and a reported height of 31 needs 2480.
  // A height of 65536 is one more than 16 bits can count. The width of twenty nines does not fit
  // in 64 bits and must be refused, not cut down to something plausible. The row with its own info
  // text lacks a width altogether.
  struct Case {
    const char* script;
    // These point into the two strings above, which must outlive the table. Null means that some
    // error text is enough.
    const char* textStart;
  } cases[] = {
      {"width=40;height=30;filebytes=2399", invalidFile},  // one byte short of 40 x 30 x 2
      {"width=40;height=30;filebytes=0", invalidFile},
      {"width=40;height=30;reportheight=31", invalidFile},  // file shorter than the reported size
      {"width=40;height=30;reportwidth=0", dimension},
      {"width=40;height=30;reportwidth=-40", dimension},
      {"width=40;height=30;reportheight=65536", dimension},
      {"width=40;height=30;reportwidth=99999999999999999999", dimension},
      {"width=40;height=30;info=IMAGEHEIGHT=30 PIXELSIZEH=0.04", dimension},
      {"width=40;height=30;bits=8;bmp=corrupt", nullptr},  // the reader's own text
      {"width=40;height=30;bits=8;filebytes=20", nullptr},
  };
  long ends = 0;
  for (const Case& c : cases) {
    // Cleared each round so that the text of the previous case cannot pass for this one.
    AssignLastErrorText("");
    DibHandle dib(Capture(c.script));
    EXPECT_FALSE(dib) << c.script;
    // A refused download ends its transfer too, exactly once, so the count grows by one each
    // round.
    EXPECT_EQ(TransferEnds(), ++ends) << "the failed transfer ended: " << c.script;
    const CString text = GetLastErrorText();
    EXPECT_FALSE(text.IsEmpty()) << c.script;
    if (c.textStart) EXPECT_EQ(text.Left(CString(c.textStart).GetLength()), c.textStart) << c.script << ": " << text.GetString();
  }
  // The dimension text ends with the information text itself.
  DibHandle dib(Capture("info=PIXELSIZEH=0.04\\nIMAGEHEIGHT=30"));
  EXPECT_FALSE(dib);
  // The script spells the line break as a backslash and an n; in the error text it is a real line
  // break.
  const CString info = "PIXELSIZEH=0.04\nIMAGEHEIGHT=30";
  // The two extra characters are the blank line between the message and the information text.
  EXPECT_EQ(GetLastErrorText().Right(info.GetLength() + 2), "\n\n" + info);
}

TEST_F(Download, ABmpOfMoreRowsThanAPlateHasIsRefused) {
  ActiveFilterList.RemoveAll();
  // Run-length data that ends at once: 70,000 rows of 33 zero pixels in two bytes.
  std::vector<unsigned char> bmp(14 + 40 + 1024);
  // Writes a number low byte first, as BMP headers have it.
  auto put = [&bmp](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(10, 14 + 40 + 1024, 4);
  put(14, 40, 4);
  put(18, 33, 4);
  // A row of 33 pixels takes 36 bytes, so the whole picture would be 2,520,000 bytes. Its size is
  // modest; the number of rows is what must be refused.
  put(22, 70000, 4);
  put(26, 1, 2);
  put(28, 8, 2);
  put(30, BI_RLE8, 4);
  // Multiplying by 0x010101 puts the same value in blue, green and red, which gives a grey
  // palette.
  for (int i = 0; i < 256; ++i) put(54 + 4 * i, static_cast<uint32_t>(i * 0x010101), 4);
  // In run-length data a 0 followed by a 1 ends the bitmap.
  bmp.insert(bmp.end(), {0, 1});
  const std::string path = driver->GetImageFilePath().GetString();
  // Written straight to the path the driver reads, so no script has to produce such a file.
  ScratchFolder::Write(path, bmp);
  SetScript("plate=-1;format=2");
  AssignLastErrorText("");
  DibHandle dib(driver->Download(nullptr, &control, 0, 0));
  EXPECT_FALSE(dib);
  EXPECT_EQ(GetLastErrorText(),
            FormatTranslated("An invalid image files was returned by the device driver (%s)", path.c_str()));
}

TEST_F(Download, PixelSizesGiveResolutionsOrNone) {
  struct Case {
    double size;
    // The nonzero results fit 20.54 divided by the size and rounded: 0.04 gives 513.5, so 514, and
    // 0.001 gives 20540. At 0.0005 the same sum would be 41080, but the result is 0, as it is for
    // zero and negative sizes.
    int dpi;
  } cases[] = {{0.0, 0}, {0.039, 527}, {0.04, 514}, {-0.04, 0}, {0.0005, 0}, {0.001, 20540}};
  for (const Case& c : cases) EXPECT_EQ(ResolutionFromPixelSize(c.size), c.dpi) << c.size;

  double value = 0;
  EXPECT_TRUE(ReadImageInfoNumber("A=1 PIXELSIZEH:2.5e-2mm PIXELSIZEH=9", "PIXELSIZEH", &value));
  EXPECT_DOUBLE_EQ(value, 0.025) << "the first occurrence, any separator, up to the first foreign character";
  EXPECT_FALSE(ReadImageInfoNumber("pixelsizeh=1", "PIXELSIZEH", &value)) << "keys are case-sensitive";
  int64_t number = 0;
  // A key with nothing after it counts as found and reads as 0, so a caller has to check the range
  // as well as the result.
  EXPECT_TRUE(ReadImageInfoInteger("IMAGEWIDTH", "IMAGEWIDTH", &number)) << "a key at the very end";
  EXPECT_EQ(number, 0);

  // A capture whose pixel sizes are unusable still delivers its image.
  RecordingWindow window;
  _KSPToothProgressionEntry entry = Unturned();
  window.entry = &entry;
  DibHandle dib(Capture("width=20;height=10;pixelh=0;pixelv=-1", &window));
  ASSERT_TRUE(dib) << GetLastErrorText().GetString();
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib.Get()));
  // A resolution of 0 is written as 0, which in a DIB header means that none is given.
  EXPECT_EQ(header->biXPelsPerMeter, 0);
  EXPECT_EQ(header->biYPelsPerMeter, 0);
  GlobalUnlock(dib.Get());
}

TEST_F(Download, ACalibrationCopyIsKeptBeforeFilteringWhenAsked) {
  ActiveFilterList.RemoveAll();
  ScratchFolder hostFolder;
  PinHostProgramFolder(hostFolder.Path().c_str());
  RecordingWindow window;
  window.calibrate = true;
  DibHandle dib(Capture("width=24;height=16;bits=12", &window));
  ASSERT_TRUE(dib) << GetLastErrorText().GetString();
  // The shared list was filled for another folder, if at all, so it is read again under the pinned
  // one.
  ASSERT_TRUE(TheCalibrationFiles.Refresh());
  std::unique_ptr<CKIPImageHolder> stored(TheCalibrationFiles.LoadImage(0, nullptr));
  // The image is already in memory, so the pin can go before the first assertion that may leave
  // the test.
  PinHostProgramFolder(nullptr);
  ASSERT_TRUE(stored && stored->m_image16);
  EXPECT_EQ(stored->m_image16->GetWidth(), 24u) << "as scanned, not turned";
  // Rows are buffered bottom up: of 16 rows, number 15 is the top one, where the marker lies.
  EXPECT_EQ(stored->m_image16->GetRow(15)[0], 4095) << "the top row of the picture is the last buffer row";
}

}  // namespace
