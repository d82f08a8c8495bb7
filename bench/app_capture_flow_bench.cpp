// From the scanner's image-done event to the dataset on the captured-image
// list for a 2,000 x 2,500 12-bit plate of the simulated scanner: the
// download of the raw file, the default filter chain, the turn, the packed
// DIB and the dataset with JPEG lossless pixels. Beside it, the sum of those
// parts, each timed alone on the same plate.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "app/CaptureFlow.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/KxDicomImageWrapper.h"
#include "imaging/PackedDIB.h"
#include "imaging/KIPImage.h"
#include "dsd/DsdIds.h"
#include "filters/FilterList.h"
#include "framework/Afx.h"
#include "framework/AfxOle.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/KIPImage16Bit.h"
#include "scanner/CDsd.h"
#include "scanner/ScannerDriver.h"
#include "support/KSPBufferedFile.h"
#include "support/KSPPaths.h"

namespace {

using bench::NowMs;

// The whole-path loop makes one pass more than this and drops the first, so 7 of 8 plates count;
// the loop over the parts makes exactly 7 passes and keeps them all.
constexpr int kRuns = 7;

// Parent window of the scanner control. It turns the control's image-done event into a flag that
// main clears before each scan and WaitFor polls; other events are accepted and ignored.
class EventHost : public CWnd {
public:
  BOOL OnControlEvent(UINT, DISPID event, DISPPARAMS*) override {
    if (event == CDsd::EventImageDone) imageDone = true;
    return TRUE;
  }
  bool imageDone = false;
};

// Dispatches this thread's messages while waiting, so that handlers which need the message loop
// can run and set the flag. It gives up after 30 seconds and returns in the same way as on
// success. The unsigned subtraction stays right when the tick count wraps to zero.
void WaitFor(const bool& flag) {
  const DWORD start = GetTickCount();
  while (!flag && GetTickCount() - start < 30000) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // Sleeps until new input arrives or 5 ms pass, so the flag is looked at again even if no
    // message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

double MedianOf(std::vector<double> times) { return bench::Median(std::move(times)); }

}  // namespace

int main() {
  AfxOleInit();
  AddDefaultFilters(&ActiveFilterList);
  std::vector<uint8_t> block(sizeof(CaptureParameters), 0);
  const uint32_t size = sizeof(CaptureParameters);
  // The block is all zero except for its first four bytes, which carry its own size.
  std::memcpy(block.data(), &size, 4);
  CopyCaptureParameters(block.data(), nullptr);

  EventHost host;
  CDsd control;
  if (!host.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0) ||
      !control.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &host, CDsd::ControlId)) {
    std::fprintf(stderr, "the scanner control stand-in is not registered\n");
    return 1;
  }
  static const BYTE text[] = VTS_BSTR;
  long ok = 0;
  // The width, height and depth in this script must agree with the 2000, 2500, 12 and 4095 written
  // out in the loop over the parts, which reads the same raw file without asking for its
  // dimensions.
  control.InvokeHelper(dsd::kDispSetScript, DISPATCH_METHOD, VT_I4, &ok, text,
                       "plate=-1;scan=0;width=2000;height=2500;bits=12");
  ScannerDriver& driver = TheScannerDriver();
  if (!driver.Open(&control)) {
    std::fprintf(stderr, "the scanner did not open\n");
    return 1;
  }

  // The whole path, one plate per run; the scan itself is not timed.
  std::vector<double> whole;
  CString rawPath;
  for (int run = 0; run <= kRuns; ++run) {
    // Cleared before Activate, because clearing it afterwards could wipe out an event that had
    // already arrived.
    host.imageDone = false;
    driver.Activate(&control);
    WaitFor(host.imageDone);
    rawPath = driver.GetImageFilePath();
    // Keep a copy of the raw file for the parts.
    CopyFileA(rawPath, rawPath + ".bench", FALSE);
    const double start = NowMs();
    HGLOBAL dib = driver.DownloadAndEndTransfer(nullptr, &control, 0, 0);
    AddCapturedImage(&CapturedImageList, dib, 0, 0, 0, 0, nullptr, nullptr);
    const double ms = NowMs() - start;
    // The handle still belongs to this function after the list has used it. Freeing it and
    // emptying the list happen after the time is taken.
    if (dib) GlobalFree(dib);
    CapturedImageList.DeleteAll();
    if (run > 0) whole.push_back(ms);
  }
  const CString kept = rawPath + ".bench";

  // The parts alone.
  std::vector<double> importTimes, createTimes, readTimes, filterTimes, turnTimes, packTimes, datasetTimes;
  for (int run = 0; run < kRuns; ++run) {
    double t = NowMs();
    UINT bytes = 0;
    std::unique_ptr<char[]> raw = ReadWholeFile(kept, &bytes, kShareDenyNone);
    auto image = std::make_unique<CKIPImage16Bit>();
    image->Create(2000, 2500, 2000, 12, 1000, 1000);
    const auto* source = reinterpret_cast<const unsigned char*>(raw.get());
    for (UINT r = 0; r < 2500; ++r) {
      uint16_t* row = image->GetRow(r);
      for (UINT x = 0; x < 2000; ++x) {
        const size_t i = size_t{r} * 2000 + x;
        // Joins two bytes, low byte first, and caps the result at the 12-bit maximum: bytes 0x34
        // and 0x12 give 0x1234, or 4660, which is stored as 4095.
        row[x] = std::min<uint16_t>(uint16_t(source[2 * i] | source[2 * i + 1] << 8), 4095);
      }
    }
    raw.reset();
    readTimes.push_back(NowMs() - t);

    t = NowMs();
    // The chain receives the address of the pointer and may put another image there, so ownership
    // is given up before the call and whatever the pointer holds afterwards is taken back.
    CKIPImage16Bit* filtered = image.release();
    ActiveFilterList.ApplyTo16Bit(&filtered, "", "", nullptr);
    image.reset(filtered);
    filterTimes.push_back(NowMs() - t);

    t = NowMs();
    std::unique_ptr<CKIPImage16Bit> turned(Rotate90Image16(image.get(), nullptr));
    turnTimes.push_back(NowMs() - t);

    t = NowMs();
    HGLOBAL dib = turned->CreatePackedDIB(true);
    packTimes.push_back(NowMs() - t);

    t = NowMs();
    // The display image is deleted at once, and that deletion is part of the measured time. The
    // DIB itself is still needed by the two steps below.
    delete ImportPackedDIB(dib);
    importTimes.push_back(NowMs() - t);
    t = NowMs();
    {
      CKxDicomImageWrapper w;
      CreateDicomObjectForImage(&w, dib, "1.2.840.10008.5.1.4.1.1.1.3", "1.2", "1.3", "", 2, {});
      // Read inside the block, before the wrapper's destructor runs, so tearing down the object is
      // not counted.
      createTimes.push_back(NowMs() - t);
    }
    t = NowMs();
    AddCapturedImage(&CapturedImageList, dib, 0, 0, 0, 0, nullptr, nullptr);
    datasetTimes.push_back(NowMs() - t);
    GlobalFree(dib);
    CapturedImageList.DeleteAll();
  }
  DeleteFileA(kept);
  // A sum of medians, so the five values may come from different runs. The import and create times
  // are left out because the dataset time already contains that work, and adding them would count
  // it twice.
  const double parts = MedianOf(readTimes) + MedianOf(filterTimes) + MedianOf(turnTimes) + MedianOf(packTimes) +
                       MedianOf(datasetTimes);
  std::printf("capture_flow image-done-to-list 2000x2500x12 %.3f -\n", MedianOf(whole));
  std::printf("capture_flow sum-of-parts 2000x2500x12 %.3f -\n", parts);
  std::printf("capture_flow part download %.3f -\n", MedianOf(readTimes));
  std::printf("capture_flow part filters %.3f -\n", MedianOf(filterTimes));
  std::printf("capture_flow part turn %.3f -\n", MedianOf(turnTimes));
  std::printf("capture_flow part packed-dib %.3f -\n", MedianOf(packTimes));
  std::printf("capture_flow part dataset-jpeg-lossless %.3f -\n", MedianOf(datasetTimes));
  // Inside the dataset part: the display image, and the dataset object with its pixels.
  std::printf("capture_flow within-dataset display-image %.3f -\n", MedianOf(importTimes));
  std::printf("capture_flow within-dataset create-object %.3f -\n", MedianOf(createTimes));
  driver.Close(&control);
  return 0;
}
