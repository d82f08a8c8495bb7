// The scanner control stand-in hosted in a framework window, as the scanner
// window hosts it, with a driver of its own and a recording scanner window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "framework/Afx.h"
#include "scanner/CDsd.h"
#include "scanner/ScannerDriver.h"
#include "scanner/ScannerWindowLink.h"

struct ControlEvent {
  UINT controlId;
  DISPID id;
  long value;
};

class ControlHost : public CWnd {
public:
  BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) override;
  std::vector<ControlEvent> events;
};

// The scanner window's side of a download, recorded.
class RecordingWindow : public ScannerWindowLink {
public:
  void SetProcessingStatus(const char* text) override { statuses.push_back(text); }
  const _KSPToothProgressionEntry* GetProgressionEntry() override { return entry; }
  std::optional<uint32_t> GetTileSensorOrientation() override { return tileOrientation; }
  bool QueryCalibration() override { return calibrate; }
  void AddStatus(const char* text) override { statusLines.push_back(text); }

  std::vector<std::string> statuses;
  std::vector<std::string> statusLines;
  const _KSPToothProgressionEntry* entry = nullptr;
  std::optional<uint32_t> tileOrientation;
  bool calibrate = false;
};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight, None };
const char* CornerName(Corner corner);

// What a handed-over packed DIB holds, picture row 0 at the top.
struct DibPicture {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::vector<unsigned> values;  // grey level (8-bit: the palette's red)
  unsigned At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};
DibPicture ReadDib(HGLOBAL dib);
// The one corner that stands out (brightest, or darkest when inverted).
Corner MarkerCorner(const DibPicture& picture, bool inverted);

class ScannerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  void SetScript(const std::string& script);
  CString CallLog();
  long TransferEnds();
  // Pumps until an event of that id and value came, generously.
  bool WaitForEvent(DISPID id, long value);
  // Open, activate, wait for the scan and download; null with the last-error text.
  HGLOBAL Capture(const std::string& script, ScannerWindowLink* window = nullptr, uint64_t permanentMask = 0,
                  uint64_t deciduousMask = 0);

  ControlHost host;
  CDsd control;
  std::unique_ptr<ScannerDriver> driver;
};

// Owns a packed DIB.
class DibHandle {
public:
  explicit DibHandle(HGLOBAL handle = nullptr) : m_handle(handle) {}
  ~DibHandle() {
    if (m_handle) GlobalFree(m_handle);
  }
  DibHandle(const DibHandle&) = delete;
  DibHandle& operator=(const DibHandle&) = delete;
  HGLOBAL Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }

private:
  HGLOBAL m_handle;
};
