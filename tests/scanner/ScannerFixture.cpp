/*
 * Hosts the scanner control in a window that is never shown and takes a scan from script to
 * finished picture. Capture sends the script, opens and activates through the driver, then pumps
 * messages until ControlHost has recorded the image event, and only then downloads. ReadDib turns
 * the returned block into grey values, from which MarkerCorner tells how the picture was turned.
 * TearDown drops driver, control and host in the reverse of the order SetUp made them.
 */
#include "ScannerFixture.h"

#include <algorithm>

#include "dsd/DsdIds.h"
#include "support/Translator.h"
#include "scanner/SensorOrientation.h"

// An event that does not carry exactly one VT_I4 argument is recorded with the value -1.
BOOL ControlHost::OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) {
  long value = params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_I4 ? V_I4(&params->rgvarg[0]) : -1;
  events.push_back({controlId, event, value});
  return TRUE;
}

const char* CornerName(Corner corner) {
  switch (corner) {
    case Corner::TopLeft: return "top left";
    case Corner::TopRight: return "top right";
    case Corner::BottomLeft: return "bottom left";
    case Corner::BottomRight: return "bottom right";
    default: return "none";
  }
}

DibPicture ReadDib(HGLOBAL dib) {
  DibPicture picture;
  if (!dib) return picture;
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!header) return picture;
  const SIZE_T size = GlobalSize(dib);
  picture.width = header->biWidth;
  picture.height = header->biHeight;  // bottom-up
  picture.bitCount = header->biBitCount;
  // A biClrUsed of 0 stands for the full 256 entries of an 8-bit palette.
  const unsigned colours = header->biBitCount == 8 ? (header->biClrUsed ? header->biClrUsed : 256) : 0;
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
  const BYTE* bits = reinterpret_cast<const BYTE*>(table + colours);
  // Rows are padded to four bytes: 5 pixels of 8 bits are 40 bits, which round up to 8 bytes.
  const int stride = ((picture.width * picture.bitCount + 31) / 32) * 4;
  // Tested before any pixel is read, so a header that promises more than the block holds gives an
  // empty picture.
  if (picture.width <= 0 || picture.height <= 0 ||
      header->biSize + colours * 4 + static_cast<SIZE_T>(stride) * picture.height > size) {
    GlobalUnlock(dib);
    return DibPicture{};
  }
  picture.values.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const BYTE* row = bits + static_cast<size_t>(picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      // 16-bit samples are stored low byte first: 0x34, 0x12 reads as 0x1234.
      unsigned value = picture.bitCount == 8 ? table[row[x]].rgbRed
                                             : static_cast<unsigned>(row[2 * x] | (row[2 * x + 1] << 8));
      picture.values[static_cast<size_t>(y) * picture.width + x] = value;
    }
  }
  GlobalUnlock(dib);
  return picture;
}

Corner MarkerCorner(const DibPicture& p, bool inverted) {
  if (p.width < 4 || p.height < 4) return Corner::None;
  auto level = [&](int x, int y) { return (p.At(x, y) + p.At(x + 1, y) + p.At(x, y + 1) + p.At(x + 1, y + 1)) / 4.0; };
  // Each sample averages 2 x 2 pixels and skips the outermost row and column: at width 64 the
  // right-hand ones cover columns 61 and 62.
  const double corners[4] = {level(1, 1), level(p.width - 3, 1), level(1, p.height - 3),
                             level(p.width - 3, p.height - 3)};
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (inverted ? corners[i] < corners[best] : corners[i] > corners[best]) best = i;
  // It must stand out clearly from the other three.
  for (int i = 0; i < 4; ++i) {
    if (i == best) continue;
    double gap = inverted ? corners[i] - corners[best] : corners[best] - corners[i];
    // With a brightest corner of 200 the gap to each other corner must reach 20, or the answer is
    // None.
    if (gap < 0.1 * std::max(corners[0], std::max(corners[1], std::max(corners[2], corners[3])))) return Corner::None;
  }
  // Holds only while the samples above are in the order of Corner's enumerators.
  return static_cast<Corner>(best);
}

void ScannerTest::SetUpTestSuite() { ASSERT_TRUE(AfxOleInit()); }

void ScannerTest::SetUp() {
  ASSERT_TRUE(host.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  ASSERT_TRUE(control.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &host, CDsd::ControlId))
      << "the scanner control stand-in is not registered: 0x" << std::hex << GetLastError();
  driver = std::make_unique<ScannerDriver>();
}

void ScannerTest::TearDown() {
  driver.reset();
  control.DestroyWindow();
  host.DestroyWindow();
}

void ScannerTest::SetScript(const std::string& script) {
  static const BYTE text[] = VTS_BSTR;
  long ok = 0;
  ASSERT_EQ(control.InvokeHelper(dsd::kDispSetScript, DISPATCH_METHOD, VT_I4, &ok, text, script.c_str()), S_OK);
}

CString ScannerTest::CallLog() {
  CString log;
  control.InvokeHelper(dsd::kDispGetCallLog, DISPATCH_METHOD, VT_BSTR, &log, nullptr);
  return log;
}

long ScannerTest::TransferEnds() {
  long count = -1;
  control.InvokeHelper(dsd::kDispGetTransferEnds, DISPATCH_METHOD, VT_I4, &count, nullptr);
  return count;
}

// Events recorded before the call count too, since the list is searched before anything is pumped.
bool ScannerTest::WaitForEvent(DISPID id, long value) {
  DWORD start = GetTickCount();
  for (;;) {
    for (const ControlEvent& event : host.events)
      if (event.id == id && event.value == value) return true;
    if (GetTickCount() - start > 20000) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Wakes after 20 ms at the latest, so the time limit is checked even when no message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

HGLOBAL ScannerTest::Capture(const std::string& script, ScannerWindowLink* window, uint64_t permanentMask,
                             uint64_t deciduousMask) {
  SetScript("plate=-1;scan=0;" + script);
  if (!driver->Open(&control) || !driver->Activate(&control)) {
    ADD_FAILURE() << "open or activation failed: " << GetLastErrorText().GetString();
    return nullptr;
  }
  if (!WaitForEvent(CDsd::EventImageDone, 1)) {
    ADD_FAILURE() << "no image came";
    return nullptr;
  }
  // A later capture in the same test must not find this image's event and download too early.
  host.events.clear();
  return driver->DownloadAndEndTransfer(window, &control, permanentMask, deciduousMask);
}
