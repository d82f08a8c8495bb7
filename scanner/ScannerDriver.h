// The program's driver of the plate scanner: opens, closes and sets up the
// scanner through its control, starts scans and downloads the scanned image
// (an 8-bit BMP or raw 12-bit samples in its work folder), keeps a
// calibration copy when asked, runs the workstation's filters, turns the
// image by the sensor orientation and hands it over as a packed DIB.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/CString.h"

class CDsd;
struct _KSPToothProgressionEntry;
class ScannerWindowLink;

class ScannerDriver {
public:
  // Makes the driver's work folder, which lives as long as the driver.
  ScannerDriver();
  ~ScannerDriver();
  ScannerDriver(const ScannerDriver&) = delete;
  ScannerDriver& operator=(const ScannerDriver&) = delete;

  bool Open(CDsd* control);
  // A control without a window counts as closed.
  bool Close(CDsd* control);
  bool Setup(CDsd* control);
  // Asks the user first; No gives false without a text.
  bool AdvancedSetup(CDsd* control);
  CString GetVersionText(CDsd* control);
  CString GetDescription(CDsd* control);
  bool Activate(CDsd* control);

  CString GetWorkFolder() const;
  CString GetImageFilePath() const;
  // From the image information text of the last download; 0 when absent.
  int GetImageWidth() const;
  int GetImageHeight() const;
  // Dots per inch from the reported pixel size; 0 when it is absent or
  // too small to give one.
  int GetResolutionH() const;
  int GetResolutionV() const;
  const CString& GetDescriptionText() const { return m_description; }
  const CString& GetImageInfoText() const { return m_imageInfo; }

  // The scanned image as a packed DIB owned by the caller, or null with the
  // last-error text. window may be null.
  HGLOBAL Download(ScannerWindowLink* window, CDsd* control, uint64_t permanentMask, uint64_t deciduousMask);
  // Download, then the end of the transfer on every path.
  HGLOBAL DownloadAndEndTransfer(ScannerWindowLink* window, CDsd* control, uint64_t permanentMask,
                                 uint64_t deciduousMask);

private:
  // What the image is turned for.
  struct CaptureTarget {
    const _KSPToothProgressionEntry* entry = nullptr;
    std::optional<uint32_t> tileOrientation;
    uint64_t permanentMask = 0;
    uint64_t deciduousMask = 0;
  };

  HGLOBAL DownloadBmp(ScannerWindowLink* window, const CaptureTarget& target);
  HGLOBAL DownloadRaw(ScannerWindowLink* window, uint32_t bits, const CaptureTarget& target);
  // Calibration copy, filters, turn and packing, for either image kind.
  template <class Image>
  HGLOBAL FinishCapture(ScannerWindowLink* window, const CaptureTarget& target, std::unique_ptr<Image> image);
  void ConfigureWorkFolder(CDsd* control);

  int m_workFolderId = -1;
  CString m_description;
  CString m_imageInfo;
};

// The driver of the module; made on first use, after the temporary-folder tracker.
ScannerDriver& TheScannerDriver();

// The value after "key" and one separator character in the text, read as a
// decimal number; false when the key is absent. Integers saturate.
bool ReadImageInfoInteger(const char* text, const char* key, int64_t* value);
bool ReadImageInfoNumber(const char* text, const char* key, double* value);
// 20.54 / pixel size + 0.5, cut to an integer; 0 below a pixel size of 0.001.
int ResolutionFromPixelSize(double pixelSize);
