// The simulated scanner end to end: the control stand-in is created by its
// class identifier in a window, as the scanner window does; a plate is
// inserted, the scan activated on that event, and each finished image is
// downloaded through the driver (filter chain, sensor-orientation turn) and
// written as a BMP next to the plate as it was scanned.
//
//   ScannerDemo <output folder>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dental/KSPToothProgressionEntry.h"
#include "dsd/DsdIds.h"
#include "filters/FilterList.h"
#include "framework/Afx.h"
#include "scanner/CDsd.h"
#include "scanner/ScannerDriver.h"
#include "scanner/ScannerWindowLink.h"
#include "scanner/SensorOrientation.h"
#include "support/KSPPaths.h"
#include "support/Translator.h"

namespace {

// Gives the driver fixed answers: no tile orientation and no calibration, with status texts going
// to the console. entry is borrowed from main and must outlive the download that reads it.
class PrintingWindow : public ScannerWindowLink {
public:
  void SetProcessingStatus(const char* text) override { std::printf("    status: %s\n", text); }
  const _KSPToothProgressionEntry* GetProgressionEntry() override { return entry; }
  std::optional<uint32_t> GetTileSensorOrientation() override { return std::nullopt; }
  bool QueryCalibration() override { return false; }
  void AddStatus(const char* text) override { std::printf("    status line: %s\n", text); }
  const _KSPToothProgressionEntry* entry = nullptr;
};

// Writes a packed DIB as an 8-bit grey BMP a viewer shows as it is:
// 16-bit samples are brought down by their significant bits.
bool WriteViewableBmp(const void* dib, size_t size, unsigned significantBits, const std::string& path) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
  // The size is tested before any field is read. A negative height, which marks a top-down DIB, is
  // refused, so the row loop may take rows in storage order.
  if (size < sizeof *header || header->biWidth <= 0 || header->biHeight <= 0) return false;
  const int width = header->biWidth, height = header->biHeight, bitCount = header->biBitCount;
  // In an 8-bit DIB a biClrUsed of 0 stands for the full 256 entries; a 16-bit one is read as
  // having no table.
  const unsigned colours = bitCount == 8 ? (header->biClrUsed ? header->biClrUsed : 256) : 0;
  const auto* table = reinterpret_cast<const RGBQUAD*>(static_cast<const BYTE*>(dib) + header->biSize);
  const BYTE* bits = reinterpret_cast<const BYTE*>(table + colours);
  // DIB rows are padded to four bytes: 321 samples of 16 bits take 642 bytes, and the formula
  // gives 5167 / 32 = 161 words, or 644.
  const size_t inStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  // Header, colour table and padded rows must all fit in the block before the loop reads a pixel.
  if (header->biSize + colours * 4 + inStride * height > size || (bitCount != 8 && bitCount != 16)) return false;
  const size_t outStride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  std::vector<BYTE> pixels(outStride * height);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const BYTE* in = bits + row * inStride;
      // 8-bit pixels go through the colour table, so its order of greys is kept; red alone
      // suffices for a grey table. 16-bit samples are little-endian and lose their low bits: with
      // 12 significant bits the shift is 4, and 4095 becomes 255. A sample above its significant
      // bits would lose its top in the cast.
      pixels[row * outStride + x] = bitCount == 8 ? table[in[x]].rgbRed
                                                  : static_cast<BYTE>((in[2 * x] | (in[2 * x + 1] << 8)) >>
                                                                      (significantBits > 8 ? significantBits - 8 : 0));
    }
  BITMAPINFOHEADER out{};
  out.biSize = sizeof out;
  out.biWidth = width;
  out.biHeight = height;
  out.biPlanes = 1;
  out.biBitCount = 8;
  out.biClrUsed = 256;
  out.biXPelsPerMeter = header->biXPelsPerMeter;
  out.biYPelsPerMeter = header->biYPelsPerMeter;
  RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow both headers and the grey table: 14 + 40 + 1024 = 1078 bytes into the file.
  file.bfOffBits = sizeof file + sizeof out + sizeof grey;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&out, sizeof out, 1, f) == 1 &&
            std::fwrite(grey, sizeof grey, 1, f) == 1 && std::fwrite(pixels.data(), pixels.size(), 1, f) == 1;
  // fclose comes first in the condition, so the file is closed after a failed write too, and an
  // error while flushing also counts as failure.
  return std::fclose(f) == 0 && ok;
}

// Locks the handle only for the time of writing; it stays with the caller. GlobalSize may report
// more than was asked for, which the bounds test in WriteViewableBmp allows.
bool WriteHandle(HGLOBAL dib, unsigned significantBits, const std::string& path) {
  const void* data = GlobalLock(dib);
  bool ok = data && WriteViewableBmp(data, GlobalSize(dib), significantBits, path);
  GlobalUnlock(dib);
  return ok;
}

// The raw samples of the work folder, bottom row first, as a 16-bit DIB.
bool WriteRawPlate(const char* rawPath, int width, int height, const std::string& path) {
  UINT size = 0;
  std::unique_ptr<char[]> raw = ReadWholeFile(rawPath, &size, 0x40);
  // Two bytes a sample: a 320 x 240 plate needs 153600 bytes. The product is formed in 64 bits so
  // that it cannot overflow; a longer file is accepted and its tail ignored.
  if (!raw || uint64_t(size) < uint64_t(width) * height * 2) return false;
  const size_t stride = ((static_cast<size_t>(width) * 16 + 31) / 32) * 4;
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + stride * height);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 16};
  // The file's rows have no padding but the DIB's may, so each row is copied by itself; the
  // padding stays zero from the vector.
  for (int row = 0; row < height; ++row)
    std::memcpy(dib.data() + sizeof *header + row * stride, raw.get() + size_t(row) * width * 2, size_t(width) * 2);
  return WriteViewableBmp(dib.data(), dib.size(), 12, path);
}

// One run of the demo. script goes to the control, orientation into the progression entry and
// permanentMask to the download; significantBits has to agree with the bits in the script, as it
// sets the shift to 8-bit grey.
struct Exposure {
  const char* title;
  const char* script;
  const char* outputName;
  unsigned significantBits;
  uint32_t orientation;  // of the progression entry
  uint64_t permanentMask;
};

// Parent window of the control and receiver of its events. OnControlEvent starts the scan, fetches
// the image and sets done, which ends Pump; main then takes over image.
class DemoHost : public CWnd {
public:
  BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) override {
    // The type is tested before V_I4 reads the union; anything but a single long from this control
    // is left unhandled.
    if (controlId != CDsd::ControlId || params->cArgs != 1 || V_VT(&params->rgvarg[0]) != VT_I4) return FALSE;
    const long value = V_I4(&params->rgvarg[0]);
    if (event == CDsd::EventHardwareStatus) {
      std::printf("  hardware status %ld%s\n", value, value == 12 ? " (plate inserted): activating the scan" : "");
      if (value == 12 && !TheScannerDriver().Activate(control)) {
        std::printf("  activation failed: %s\n", GetLastErrorText().GetString());
        // Without this, Pump would wait out its full time for an image that cannot come.
        done = true;
      }
    } else if (event == CDsd::EventImageDone) {
      std::printf("  image done %ld\n", value);
      if (value == 1) {
        // The plate as the scanner wrote it, before the driver touches it.
        if (exposure->significantBits == 12)
          WriteRawPlate(TheScannerDriver().GetImageFilePath(), 320, 240, outFolder + "\\scanner_plate_as_scanned.bmp");
        // Comes after WriteRawPlate, which needs the file as scanned. The returned handle is kept
        // for main, which frees it.
        image = TheScannerDriver().DownloadAndEndTransfer(&window, control, exposure->permanentMask, 0);
      }
      // Set whatever the value was: one other than 1 leaves image null, and main counts the
      // exposure as failed.
      done = true;
    }
    return TRUE;
  }
  CDsd* control = nullptr;
  const Exposure* exposure = nullptr;
  PrintingWindow window;
  std::string outFolder;
  HGLOBAL image = nullptr;
  bool done = false;
};

// Runs the message loop until the host is done or 30 seconds have passed; false means the time ran
// out.
bool Pump(const DemoHost& host) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
  // gives 512 ms.
  while (!host.done && GetTickCount() - start < 30000) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Sleeps until a message arrives, but for 20 ms at most, so that done and the time limit are
    // looked at again even in a quiet queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return host.done;
}

}  // namespace

// Returns 2 without an output folder, 1 when the setup fails or an exposure yields no file,
// otherwise 0. A setup failure ends the run at once; a missing image is counted and the next
// exposure still runs.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ScannerDemo <output folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  // OLE has to be running before a control can be created from its class identifier.
  if (!AfxOleInit()) return 1;
  AfxEnableControlContainer();
  // A new workstation's filter list: one adaptive normalisation.
  ActiveFilterList.RemoveAll();
  AddDefaultFilters(&ActiveFilterList);

  const Exposure exposures[] = {
      {"12-bit plate, entry orientation Up (a quarter turn clockwise)",
       "plate=300;scan=200;width=320;height=240;bits=12;pixelh=0.039;pixelv=0.039", "scanner_capture_12bit.bmp", 12,
       SensorOrientationUp, 0},
      {"8-bit plate, orientation from the map for upper molars 1-3",
       "plate=300;scan=200;width=320;height=240;bits=8", "scanner_capture_8bit.bmp", 8, SensorOrientationDefault,
       0x7},
  };
  int failures = 0;
  for (const Exposure& exposure : exposures) {
    std::printf("%s\n", exposure.title);
    // A new host for each exposure, so that done and image start clear.
    DemoHost host;
    if (!host.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr)) return 1;
    CDsd control;
    if (!control.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &host, CDsd::ControlId)) {
      std::printf("  the scanner control stand-in is not registered (0x%08lx)\n", GetLastError());
      return 1;
    }
    // Describes the variable argument to InvokeHelper and so must match the string passed after
    // it.
    static const BYTE text[] = VTS_BSTR;
    long ok = 0;
    control.InvokeHelper(dsd::kDispSetScript, DISPATCH_METHOD, VT_I4, &ok, text, exposure.script);
    _KSPToothProgressionEntry entry;
    entry.sensorOrientation = exposure.orientation;
    // Filled in before Open and Pump, because OnControlEvent uses control and exposure without a
    // null test.
    host.control = &control;
    host.exposure = &exposure;
    host.window.entry = &entry;
    host.outFolder = out;
    ScannerDriver& driver = TheScannerDriver();
    if (!driver.Open(&control)) {
      std::printf("  open failed: %s\n", GetLastErrorText().GetString());
      return 1;
    }
    std::printf("  %s; %s\n", driver.GetVersionText(&control).GetString(), driver.GetDescription(&control).GetString());
    if (!Pump(host) || !host.image) {
      std::printf("  no image: %s\n", GetLastErrorText().GetString());
      ++failures;
    } else {
      // Only for the printout: the image has already been through the driver. The arguments repeat
      // what the driver was given, with no tile orientation.
      const int angle = SelectRotationAngle(&entry, std::nullopt, exposure.permanentMask, 0);
      // The sensor angle counts from 90: 90 is no turn, 180 a quarter turn clockwise. The
      // remainder makes a full turn 0.
      const int turn = NormalizeAngle(angle - 90) % 360;
      std::printf("  sensor angle %d: %s\n", angle,
                  turn == 90 ? "a quarter turn clockwise" : turn == 180 ? "a half turn"
                                                          : turn == 270 ? "a quarter turn counter-clockwise"
                                                                        : "no turn");
      const std::string path = out + "\\" + exposure.outputName;
      if (WriteHandle(host.image, exposure.significantBits, path)) std::printf("  wrote %s\n", path.c_str());
      else ++failures;
      GlobalFree(host.image);
    }
    // The driver lets go of the control while its window still exists; then the child window goes
    // before its parent.
    driver.Close(&control);
    control.DestroyWindow();
    host.DestroyWindow();
  }
  return failures ? 1 : 0;
}
