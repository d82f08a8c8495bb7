// Pictures of windows: what a window shows, saved as
// build/screens/<test>_<state>.png for people to look at, and read as
// pixels for a few checks with tolerance. Under Wine a BitBlt from the
// window's own DC (after it has painted) gives the window with its frame,
// caption and child controls, whatever lies above it on the screen;
// PrintWindow gives a blank picture there.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

namespace uikit {

struct Picture {
  int width = 0;
  int height = 0;
  // Top row first, COLORREF packing (0x00BBGGRR).
  std::vector<COLORREF> pixels;

  bool Empty() const { return pixels.empty(); }
  // CLR_INVALID outside the picture.
  COLORREF At(int x, int y) const;
  COLORREF At(POINT point) const { return At(point.x, point.y); }
};

// The whole window (frame included), or its client area; painted first.
Picture Capture(HWND window);
Picture CaptureClient(HWND window);

// Saves the window's picture as <folder>/<test>_<state>.png; <test> is the
// running test (executable, suite and test name). False, with a test
// failure, when the window is hidden or the file cannot be written.
bool SaveScreen(HWND window, const std::string& state,
                std::source_location where = std::source_location::current());
bool SaveScreen(HWND window, const std::string& test, const std::string& state,
                std::source_location where = std::source_location::current());
// build/screens beside build/bin; created when missing.
std::string ScreensFolder();
std::string ScreenPath(const std::string& test, const std::string& state);
// "<executable>_<suite>_<test>" of the running test, made safe for a file name.
std::string CurrentTestName();

// Each of red, green and blue within tolerance.
testing::AssertionResult ColorNear(COLORREF actual, COLORREF expected, int tolerance = 8);
testing::AssertionResult PixelNear(const Picture& picture, POINT point, COLORREF expected, int tolerance = 8);

}  // namespace uikit
