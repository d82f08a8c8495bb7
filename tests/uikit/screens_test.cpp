/*
 * Takes pictures of live windows and compares them with the colours RecordingWindow paints, then
 * checks the PNG writer and reader on their own. SaveScreen pictures the whole window with its
 * frame, while CaptureClient holds the client area alone, so the same painted spot has different
 * coordinates in the two. ReadPng reports trouble through its error text, which is empty on
 * success and is checked before the pixels are used.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cstdio>

#include "RecordingWindow.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

TEST(Screens, SavedAsAPngOfTheWindowsSize) {
  RecordingWindow window;
  ASSERT_TRUE(SaveScreen(window.m_hWnd, "painted"));
  std::string path = ScreenPath(CurrentTestName(), "painted");
  EXPECT_NE(path.find("uikit_screens_Screens_SavedAsAPngOfTheWindowsSize"), std::string::npos) << path;
  EXPECT_NE(path.find("\\screens\\"), std::string::npos) << path;

  PngPicture saved = ReadPng(path);
  ASSERT_EQ(saved.error, "");
  RECT frame = ScreenRect(window.m_hWnd);
  EXPECT_EQ(saved.width, frame.right - frame.left);
  EXPECT_EQ(saved.height, frame.bottom - frame.top);
  // The client area lies inside the frame: the square where it was painted.
  POINT client{0, 0};
  ClientToScreen(window.m_hWnd, &client);
  Picture picture{saved.width, saved.height, saved.pixels};
  // Offset of the client area within the picture. With a frame at (50, 50) and a client corner at
  // (54, 80), origin is (4, 30), and client pixel (15, 15) is found at (19, 45).
  POINT origin{client.x - frame.left, client.y - frame.top};
  EXPECT_TRUE(PixelNear(picture, {origin.x + 15, origin.y + 15}, kRecordingSquare));
  EXPECT_TRUE(PixelNear(picture, {origin.x + 100, origin.y + 100}, kRecordingBackground));
}

TEST(Screens, ClientPixelsWithTolerance) {
  RecordingWindow window;
  Picture client = CaptureClient(window.m_hWnd);
  RECT area = ClientRect(window.m_hWnd);
  EXPECT_EQ(client.width, area.right);
  EXPECT_EQ(client.height, area.bottom);
  EXPECT_TRUE(PixelNear(client, {10, 10}, kRecordingSquare));
  // 29 is the last pixel of the square, 30 the first beyond it.
  EXPECT_TRUE(PixelNear(client, {29, 29}, kRecordingSquare));
  EXPECT_TRUE(PixelNear(client, {30, 30}, kRecordingBackground)) << "the square ends before 30";
  // The default tolerance is 8 per channel, either way: 108 and 92 are both 8 from 100 and pass,
  // 109 is 9 away and fails.
  EXPECT_TRUE(ColorNear(RGB(100, 100, 100), RGB(108, 92, 100)));
  EXPECT_FALSE(ColorNear(RGB(100, 100, 100), RGB(109, 100, 100)));
  EXPECT_FALSE(PixelNear(client, {-1, 0}, kRecordingBackground)) << "outside the picture";
}

TEST(Screens, AWindowAboveDoesNotSpoilThePicture) {
  RecordingWindow window;
  RECT frame = ScreenRect(window.m_hWnd);
  // Topmost and exactly as large as the window under test, so a plain copy of the screen would
  // show this one instead.
  HWND above = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "above", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, frame.left,
                               frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(above, nullptr);
  // Paints it now, so that it really covers the window when the picture is taken.
  UpdateWindow(above);
  Picture client = CaptureClient(window.m_hWnd);
  EXPECT_TRUE(PixelNear(client, {15, 15}, kRecordingSquare));
  EXPECT_TRUE(PixelNear(client, {100, 100}, kRecordingBackground));
  DestroyWindow(above);
}

TEST(Screens, AHiddenWindowHasNoPicture) {
  RecordingWindow window;
  window.ShowWindow(SW_HIDE);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(SaveScreen(window.m_hWnd, "hidden")), "it is not shown");
}

TEST(PngFiles, ReadBackAcrossStoredBlocks) {
  // 200 x 150 needs two stored blocks of at most 65,535 bytes.
  const int width = 200, height = 150;
  // At three bytes a pixel this is already 90,000 bytes, more than one block holds. Each colour
  // depends on its position, so swapped axes or shifted rows would show; at (20, 20) blue is 400 &
  // 0xFF = 144.
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(RGB(x, y, (x * y) & 0xFF));
  }
  // Kept for the check with ImageMagick.
  ASSERT_TRUE(WritePng(ScreensFolder() + "\\uikit_png_pattern.png", width, height, pixels));
  std::string path = ScreensFolder() + "\\uikit_png_roundtrip.png";
  ASSERT_TRUE(WritePng(path, width, height, pixels));
  PngPicture read = ReadPng(path);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.width, width);
  EXPECT_EQ(read.height, height);
  EXPECT_EQ(read.pixels, pixels);

  // A flipped bit anywhere is caught.
  FILE* file = fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  fseek(file, 5000, SEEK_SET);
  int byte = fgetc(file);
  // Reading moved the position on by one, so it is set back to change the same byte. C also
  // requires a seek between reading and writing on one stream.
  fseek(file, 5000, SEEK_SET);
  fputc(byte ^ 0x10, file);
  // Closing flushes the changed byte before ReadPng opens the file.
  fclose(file);
  EXPECT_EQ(ReadPng(path).error, "bad CRC");
  remove(path.c_str());

  // An empty vector against the 30,000 pixels the size calls for.
  EXPECT_FALSE(WritePng(path, width, height, {})) << "pixels do not fill the picture";
}

TEST(PngFiles, ChecksumsOfKnownData) {
  const uint8_t text[] = "123456789";
  // A length of 9 leaves out the terminating zero, which would change both sums.
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(Adler32(reinterpret_cast<const uint8_t*>("Wikipedia"), 9), 0x11E60398u);
}

}  // namespace
