/*
 * Turns what a window shows into pixels, saves it as a PNG and compares single colours. A capture
 * first forces the window to repaint and lets its thread settle, then copies the window's DC into
 * a 24-bit bitmap whose bytes are unpacked into a Picture. A capture that fails gives an empty
 * Picture, which SaveScreen reports as a test failure. File names are built from the executable,
 * the running test and a state, with characters unfit for a name replaced.
 */
#include "uikit/kit/UiScreens.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "uikit/kit/PngFile.h"
#include "uikit/kit/UiWindows.h"

namespace uikit {
namespace {

// The window is kept because ReleaseDC needs it together with the DC. GetWindowDC covers frame and
// caption with its origin at the window's corner; GetDC covers the client area.
struct WindowDc {
  HWND window;
  HDC dc;
  WindowDc(HWND w, bool whole) : window(w), dc(whole ? GetWindowDC(w) : GetDC(w)) {}
  ~WindowDc() {
    if (dc) ReleaseDC(window, dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
};

// A DC made by CreateCompatibleDC is freed with DeleteDC, unlike the window DC above, which is
// released.
struct MemoryDc {
  HDC dc = CreateCompatibleDC(nullptr);
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
  MemoryDc() = default;
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
};

// Owns the bitmap and with it the pixel memory CreateDIBSection hands out, so that memory may be
// read only while this lives.
struct Section {
  HBITMAP bitmap = nullptr;
  ~Section() {
    if (bitmap) DeleteObject(bitmap);
  }
  Section() = default;
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
};

void Paint(HWND window) {
  // Frame and children are included because the picture shows them too. Settle then waits until
  // the window's thread has taken what is still queued.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle(window);
}

Picture CaptureArea(HWND window, bool whole) {
  Picture picture;
  if (!IsWindow(window)) return picture;
  Paint(window);
  RECT area{};
  if (whole) {
    GetWindowRect(window, &area);
  } else {
    GetClientRect(window, &area);
  }
  int width = area.right - area.left, height = area.bottom - area.top;
  // A client area can be empty, as in a minimised window, and a bitmap needs a size.
  if (width <= 0 || height <= 0) return picture;

  WindowDc source(window, whole);
  MemoryDc memory;
  Section section;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  section.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!source.dc || !memory.dc || !section.bitmap) return picture;
  HGDIOBJ previous = SelectObject(memory.dc, section.bitmap);
  BOOL copied = BitBlt(memory.dc, 0, 0, width, height, source.dc, 0, 0, SRCCOPY);
  // GDI may batch drawing calls; the flush makes the copied pixels arrive in bits before they are
  // read directly.
  GdiFlush();
  // The bitmap must leave the DC before Section deletes it, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(memory.dc, previous);
  if (!copied) return picture;

  // Rows of a DIB are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes: 15 + 3 = 18,
  // rounded down to 16.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(bits) + y * stride;
    // The bytes of a pixel lie blue, green, red, while RGB takes red first.
    for (int x = 0; x < width; ++x) picture.pixels[y * width + x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  return picture;
}

std::string SafeName(std::string name) {
  for (char& c : name) {
    // The cast is needed because isalnum is undefined for negative char values. "Open/Save dlg"
    // becomes "Open_Save_dlg"; names that differ only in replaced characters give the same file.
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
  }
  return name;
}

}  // namespace

COLORREF Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  return pixels[static_cast<size_t>(y) * width + x];
}

Picture Capture(HWND window) { return CaptureArea(window, true); }
Picture CaptureClient(HWND window) { return CaptureArea(window, false); }

bool SaveScreen(HWND window, const std::string& state, std::source_location where) {
  return SaveScreen(window, CurrentTestName(), state, where);
}

bool SaveScreen(HWND window, const std::string& test, const std::string& state, std::source_location where) {
  if (!IsWindow(window) || !IsWindowVisible(window)) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: no picture of " << Describe(window) << " for state \"" << state << "\": it is not shown";
    return false;
  }
  Picture picture = Capture(window);
  std::string path = ScreenPath(test, state);
  // An empty picture stops here, so WritePng is not called without pixels.
  if (picture.Empty() || !WritePng(path, picture.width, picture.height, picture.pixels)) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: cannot save the picture of " << Describe(window)
                                                    << " as " << path;
    return false;
  }
  return true;
}

std::string ScreensFolder() {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder(module);
  // Keeps the trailing backslash: "C:\build\bin\t.exe" gives "C:\build\bin\", and the steps below
  // make it "C:\build\screens". With no separator, npos + 1 is 0 and the folder becomes relative.
  folder.resize(folder.find_last_of("\\/") + 1);
  folder += "..\\screens";
  char full[MAX_PATH] = {};
  if (GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr)) folder = full;
  // Fails harmlessly when the folder exists. It creates the last level only, so the parent must be
  // there.
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string ScreenPath(const std::string& test, const std::string& state) {
  return ScreensFolder() + "\\" + SafeName(test) + "_" + SafeName(state) + ".png";
}

std::string CurrentTestName() {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string stem(module);
  stem.erase(0, stem.find_last_of("\\/") + 1);
  // Cuts the extension at the last dot; a name without one keeps its full length.
  stem.resize(stem.find_last_of('.') == std::string::npos ? stem.size() : stem.find_last_of('.'));
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem;
  // Outside a running test there is no info, and the name is the executable's stem alone.
  if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  return SafeName(name);
}

testing::AssertionResult ColorNear(COLORREF actual, COLORREF expected, int tolerance) {
  auto within = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  // CLR_INVALID is ruled out first: its colour bytes are all 255, so it would otherwise pass for
  // white.
  if (actual != CLR_INVALID && within(GetRValue(actual), GetRValue(expected)) &&
      within(GetGValue(actual), GetGValue(expected)) && within(GetBValue(actual), GetBValue(expected))) {
    return testing::AssertionSuccess();
  }
  std::ostringstream text;
  // setw holds for one value only and is set again for each colour; hex is switched off so that
  // the tolerance prints in decimal.
  text << std::hex << std::setfill('0') << "colour 0x" << std::setw(6) << actual << " is not within " << std::dec
       << tolerance << " of 0x" << std::hex << std::setw(6) << expected << " (COLORREF, 0xBBGGRR)";
  return testing::AssertionFailure() << text.str();
}

testing::AssertionResult PixelNear(const Picture& picture, POINT point, COLORREF expected, int tolerance) {
  // A point outside the picture reads as CLR_INVALID and so fails at any tolerance.
  testing::AssertionResult result = ColorNear(picture.At(point), expected, tolerance);
  if (!result) result << " at (" << point.x << ", " << point.y << ") of a " << picture.width << "x" << picture.height
                      << " picture";
  return result;
}

}  // namespace uikit
