/*
 * Drives the scanner control from opening to a finished image. Open points the control at the
 * driver's work folder and one image file. DownloadAndEndTransfer later fetches the format word
 * and info text and reads that file as an 8-bit bitmap or as raw 12-bit samples. Both kinds meet
 * in FinishCapture, which stores a calibration copy if asked, filters, orients and packs a DIB.
 * Reasons for failure travel through the last-error text, not the return value. The size and
 * resolution getters parse the info text of the latest download, which Open clears.
 */
#include "scanner/ScannerDriver.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dental/KSPToothProgressionEntry.h"
#include "filters/FilterList.h"
#include "framework/CWaitCursor.h"
#include "imaging/KIPBmpImageRead.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/OperationFrame.h"
#include "scanner/CDsd.h"
#include "scanner/CalibrationFiles.h"
#include "scanner/CapturePreferences.h"
#include "scanner/DsdStatusText.h"
#include "scanner/ScannerWindowLink.h"
#include "scanner/SensorOrientation.h"
#include "support/KSPPaths.h"
#include "support/KSPBufferedFile.h"
#include "support/KSPRegistry.h"
#include "support/KSPTempFileTracker.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

constexpr long kSuccess = 1;
constexpr long kNotOpened = 6;
constexpr long kConfigureMode = 4;
constexpr long kConfigureOptions = 0;
constexpr long kOpenMode = 2;
constexpr long kActivateFlags = 8192;
constexpr int kBaseAngle = -90;
constexpr int kMaxDimension = 65535;
constexpr uint32_t kRawBits = 12;
const char kRegistryKey[] = "SOFTWARE\\Dorarer\\Dsd\\PP";
const char kRegistryValue[] = "NOP";
const char kCalibrationModality[] = "IO";

const char kNoControlText[] =
    "The Dorarer control could not be instanciated.  Please be sure that the Dorarer ActiveX control is properly "
    "installed on this computer and then retry the operation.";
const char kOutOfMemoryText[] = "Out of memory.  Try freeing some system resources and then retry the operation.";
const char kInvalidFileText[] = "An invalid image files was returned by the device driver (%s)";

// A control object can exist without its window, so both are tested. On false the error text is
// already set and callers just return.
bool ControlReady(CDsd* control) {
  if (control && ::IsWindow(control->GetSafeHwnd())) return true;
  AssignLastErrorText(Translate(kNoControlText));
  return false;
}

bool FailWith(long code) {
  AssignLastErrorText(DsdStatusText(code));
  return false;
}

void Status(ScannerWindowLink* window, const char* text) {
  if (window) window->SetProcessingStatus(Translate(text));
}

// The reader does not name every failure; the download always does.
void ReportInvalidFile(const CString& path) { AssignLastErrorText(FormatTranslated(kInvalidFileText, path.GetString())); }

// Steps over one character after the key, whatever it is: in "IMAGEWIDTH=1200" the result points
// at "1200". The match is a plain substring, so a key contained in an earlier, longer key would
// find that one instead.
const char* FindValue(const char* text, const char* key) {
  if (!text || !key || !*key) return nullptr;
  const char* found = std::strstr(text, key);
  if (!found) return nullptr;
  const char* value = found + std::strlen(key);
  return *value ? value + 1 : value;  // one separator; none at the very end
}

template <class Image>
void DeleteImage(Image*& image) {
  delete image;
  image = nullptr;
}

}  // namespace

ScannerDriver& TheScannerDriver() {
  static ScannerDriver driver;
  return driver;
}

// True means the key was found, not that digits followed: "IMAGEWIDTH=" gives true and 0. On false
// *value is untouched, so callers set their default first.
bool ReadImageInfoInteger(const char* text, const char* key, int64_t* value) {
  const char* p = FindValue(text, key);
  if (!p || !value) return false;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t number = 0;
  // The cap at 2^40 keeps a long run of digits from overflowing, as ten times that still fits in
  // 64 bits.
  for (; *p >= '0' && *p <= '9'; ++p) number = std::min<int64_t>(number * 10 + (*p - '0'), INT64_C(1) << 40);
  *value = negative ? -number : number;
  return true;
}

// Parsed by hand with '.' as the decimal point, so the locale has no influence. "1.5e-2" reads
// 1.5, then divides by 10 twice, giving 0.015.
bool ReadImageInfoNumber(const char* text, const char* key, double* value) {
  const char* p = FindValue(text, key);
  if (!p || !value) return false;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double number = 0;
  for (; *p >= '0' && *p <= '9'; ++p) number = number * 10 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) number += (*p - '0') * scale;
  }
  // An 'e' counts as an exponent only when a sign or digit follows, so other text after the number
  // is left alone.
  if ((*p == 'e' || *p == 'E') && (p[1] == '-' || p[1] == '+' || (p[1] >= '0' && p[1] <= '9'))) {
    ++p;
    bool down = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exponent = 0;
    // The cap bounds the loop below however long the exponent is; a double ends near 1e308.
    for (; *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 400);
    for (int i = 0; i < exponent; ++i) number = down ? number / 10 : number * 10;
  }
  *value = negative ? -number : number;
  return true;
}

// The test is written as a negation so that NaN fails it too. At the smallest accepted size the
// quotient is 20540, well inside int.
int ResolutionFromPixelSize(double pixelSize) {
  // A tiny or negative size would overflow or make no sense: no resolution.
  if (!(pixelSize >= 0.001)) return 0;
  return static_cast<int>(20.54 / pixelSize + 0.5);
}

ScannerDriver::ScannerDriver() : m_workFolderId(TempFileTracker.CreateWorkFolder()) {}

ScannerDriver::~ScannerDriver() { TempFileTracker.RemoveWorkFolder(m_workFolderId); }

CString ScannerDriver::GetWorkFolder() const { return TempFileTracker.GetWorkFolder(m_workFolderId); }

// Open hands this path to the control and both download paths read it back, so they must agree.
CString ScannerDriver::GetImageFilePath() const {
  CString path;
  path.Format("%s\\%s", GetWorkFolder().GetString(), "Dxr.BMP");
  return path;
}

// The return code is dropped: the two setup methods judge only by the display they open. Open
// makes the same call itself because there a failure must stop it.
void ScannerDriver::ConfigureWorkFolder(CDsd* control) {
  control->Configure(kConfigureMode, kConfigureOptions, GetWorkFolder());
}

bool ScannerDriver::Open(CDsd* control) {
  CWaitCursor wait;
  // Cleared before the first check, so that after a failed open the getters give 0 and not the
  // previous image's size.
  m_description.Empty();
  m_imageInfo.Empty();
  if (!ControlReady(control)) return false;
  DWORD value = 0;
  // Written only when the value cannot be read, so an existing one is kept. Opening goes on
  // whatever the write returns.
  if (!RegistryReadDword(HKEY_LOCAL_MACHINE, kRegistryKey, kRegistryValue, &value))
    RegistryWriteDword(HKEY_LOCAL_MACHINE, kRegistryKey, kRegistryValue, 1);
  long code = control->Configure(kConfigureMode, kConfigureOptions, GetWorkFolder());
  if (code != kSuccess) return FailWith(code);
  code = control->SetImageFile(GetImageFilePath());
  if (code != kSuccess) return FailWith(code);
  code = control->SetOpenMode(kOpenMode);
  if (code != kSuccess) return FailWith(code);
  return true;
}

bool ScannerDriver::Close(CDsd* control) {
  CWaitCursor wait;
  if (!control || !::IsWindow(control->GetSafeHwnd())) return true;
  long code = control->CloseScanner();
  // A scanner that was not open counts as closed, as a missing control does above, so closing
  // twice is no error.
  return code == kSuccess || code == kNotOpened ? true : FailWith(code);
}

bool ScannerDriver::Setup(CDsd* control) {
  CWaitCursor wait;
  if (!ControlReady(control)) return false;
  ConfigureWorkFolder(control);
  long code = control->ShowSetup(0);
  return code == kSuccess ? true : FailWith(code);
}

// The question comes before any contact with the control. A no returns false like a failure, but
// leaves the last-error text as it was.
bool ScannerDriver::AdvancedSetup(CDsd* control) {
  CWaitCursor wait;
  if (!MessageBoxYesNo(Translate("Advanced Options Warning"), "%s",
                       Translate("Imporperly changing these options can damage your hardware!!!  Are you sure you "
                                 "want to access the advanced options?")
                           .GetString()))
    return false;
  if (!ControlReady(control)) return false;
  ConfigureWorkFolder(control);
  long code = control->ShowAdvancedSetup(0);
  return code == kSuccess ? true : FailWith(code);
}

CString ScannerDriver::GetVersionText(CDsd* control) {
  if (!ControlReady(control)) return CString();
  // The high word is the DSD version and the low word the scanner's, one byte per part: 0x02050103
  // gives "DSD Version 2.5 / Scanner Version 1.3". A low word of 0 drops the second half.
  const uint32_t version = static_cast<uint32_t>(control->GetVersion());
  CString dsd;
  dsd.Format("DSD Version %u.%u", version >> 24, (version >> 16) & 0xFF);
  if ((version & 0xFFFF) == 0) return dsd;
  CString scanner;
  scanner.Format("Scanner Version %u.%u", (version >> 8) & 0xFF, version & 0xFF);
  CString joined;
  joined.Format("%s / %s", dsd.GetString(), scanner.GetString());
  return joined;
}

CString ScannerDriver::GetDescription(CDsd* control) {
  if (!ControlReady(control)) return CString();
  return control->GetDescription();
}

bool ScannerDriver::Activate(CDsd* control) {
  if (!ControlReady(control)) return false;
  long code = control->Activate(kActivateFlags);
  return code == kSuccess ? true : FailWith(code);
}

int ScannerDriver::GetImageWidth() const {
  int64_t value = 0;
  if (!ReadImageInfoInteger(m_imageInfo, "IMAGEWIDTH", &value)) return 0;
  // The reader can return up to 2^40, so the value is clamped before the cast. DownloadRaw then
  // refuses INT32_MAX as too large, where a wrapped value might pass.
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int ScannerDriver::GetImageHeight() const {
  int64_t value = 0;
  if (!ReadImageInfoInteger(m_imageInfo, "IMAGEHEIGHT", &value)) return 0;
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int ScannerDriver::GetResolutionH() const {
  double value = 0;
  return ReadImageInfoNumber(m_imageInfo, "PIXELSIZEH", &value) ? ResolutionFromPixelSize(value) : 0;
}

int ScannerDriver::GetResolutionV() const {
  double value = 0;
  return ReadImageInfoNumber(m_imageInfo, "PIXELSIZEV", &value) ? ResolutionFromPixelSize(value) : 0;
}

HGLOBAL ScannerDriver::DownloadAndEndTransfer(ScannerWindowLink* window, CDsd* control, uint64_t permanentMask,
                                              uint64_t deciduousMask) {
  // Download turns exceptions into null, so EndTransfer follows a failure as well as a success.
  // The control is tested again because null may also mean that it was missing.
  HGLOBAL image = Download(window, control, permanentMask, deciduousMask);
  if (control && ::IsWindow(control->GetSafeHwnd())) control->EndTransfer();
  return image;
}

HGLOBAL ScannerDriver::Download(ScannerWindowLink* window, CDsd* control, uint64_t permanentMask,
                                uint64_t deciduousMask) {
  if (!ControlReady(control)) return nullptr;
  try {
    Status(window, "Downloading image data");
    const uint32_t format = static_cast<uint32_t>(control->GetImageFormat());
    m_description = control->GetDescription();
    // Must be fetched before the branch below, since DownloadRaw takes width, height and
    // resolution from it.
    m_imageInfo = control->GetImageInfo();
    CaptureTarget target;
    target.permanentMask = permanentMask;
    target.deciduousMask = deciduousMask;
    if (window) {
      target.entry = window->GetProgressionEntry();
      target.tileOrientation = window->GetTileSensorOrientation();
    }
    // The whole processing of a capture runs to its end: Escape does not cut it.
    kip::AbortSuspension noEscape;
    // A low word of 2 selects the bitmap path; otherwise the high word is the bit depth.
    // 0x000C0000 has low word 0 and high word 12, which DownloadRaw accepts.
    if ((format & 0xFFFF) == 2) return DownloadBmp(window, target);
    return DownloadRaw(window, format >> 16, target);
  } catch (...) {
    // Whatever was thrown is reported as a lack of memory.
    AssignLastErrorText(Translate(kOutOfMemoryText));
    return nullptr;
  }
}

namespace {

// The steps both image kinds share, by kind.
bool StoreCalibrationCopy(const CKIPImage* image) {
  // FinishCapture is one template for both image types; these overloads pick the 8-bit or 16-bit
  // call by the argument's type.
  return TheCalibrationFiles.StoreImage8(kCalibrationModality, image, true);
}
bool StoreCalibrationCopy(const CKIPImage16Bit* image) {
  return TheCalibrationFiles.StoreImage16(kCalibrationModality, image, true);
}
BOOL ApplyActiveFilters(CKIPImage** image) { return ActiveFilterList.ApplyTo8Bit(image, "", "", nullptr); }
BOOL ApplyActiveFilters(CKIPImage16Bit** image) { return ActiveFilterList.ApplyTo16Bit(image, "", "", nullptr); }
int Orient(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tile, CKIPImage** image,
           uint64_t permanentMask, uint64_t deciduousMask) {
  return OrientCapturedImage(entry, tile, image, permanentMask, deciduousMask, kBaseAngle);
}
int Orient(const _KSPToothProgressionEntry* entry, std::optional<uint32_t> tile, CKIPImage16Bit** image,
           uint64_t permanentMask, uint64_t deciduousMask) {
  return OrientCapturedImage16(entry, tile, image, permanentMask, deciduousMask, kBaseAngle);
}
HGLOBAL Pack(const CKIPImage& image) { return image.CreatePackedDIB(nullptr, 0); }
// The rows stay in buffer order: the raw file's first row ends at the bottom.
HGLOBAL Pack(const CKIPImage16Bit& image) { return image.CreatePackedDIBUnflipped(); }

// Runs a filter on an image held by a unique_ptr; the filters may replace it.
template <class Image>
BOOL ApplyFiltersTo(std::unique_ptr<Image>& image) {
  // The filters get the address of a bare pointer and may change it. reset takes back whatever is
  // there, even after a failure, so FinishCapture has an image to go on with or a null to test.
  Image* filtered = image.release();
  BOOL ok = ApplyActiveFilters(&filtered);
  image.reset(filtered);
  return ok;
}

}  // namespace

template <class Image>
HGLOBAL ScannerDriver::FinishCapture(ScannerWindowLink* window, const CaptureTarget& target,
                                     std::unique_ptr<Image> image) {
  if (window) {
    // Stored before filtering and turning, so the calibration copy has the pixels as read. If
    // storing fails, the capture ends here. Without a window nothing is stored.
    if (window->QueryCalibration() && !StoreCalibrationCopy(image.get())) return nullptr;
    Status(window, "Applying image filters");
  }
  // A filter that fails leaves the image as it was and the later ones still
  // run: an exposure is never lost for a filter. The window names it.
  if (GetCapturePreferences().applyImageFiltering && !ApplyFiltersTo(image) && window)
    window->AddStatus(GetLastErrorText());
  if (!image) {
    AssignLastErrorText(Translate(kOutOfMemoryText));
    return nullptr;
  }
  Status(window, "Orienting Image ...");
  Image* oriented = image.release();
  int turned = Orient(target.entry, target.tileOrientation, &oriented, target.permanentMask, target.deciduousMask);
  // Orienting may have changed the pointer, so ownership is taken back before the result is looked
  // at; returning first would leak the image.
  image.reset(oriented);
  // An unturned image could be read the wrong way round.
  if (turned == kOrientFailed) {
    AssignLastErrorText(Translate("Out of memory."));
    return nullptr;
  }
  HGLOBAL dib = Pack(*image);
  if (!dib) AssignLastErrorText(Translate("Out of memory."));
  return dib;
}

HGLOBAL ScannerDriver::DownloadBmp(ScannerWindowLink* window, const CaptureTarget& target) {
  const CString path = GetImageFilePath();
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  CKIPBmpImageRead reader;
  // Comparing the text before and after the read shows whether the reader set its own. If not, the
  // general message naming the file is used, so that an older error is not shown as the reason.
  const CString before = GetLastErrorText();
  if (!reader.Read(path, image.get(), nullptr)) {
    if (GetLastErrorText() == before) ReportInvalidFile(path);
    return nullptr;
  }
  // The format word promised an 8-bit image of a plate; anything else is
  // not the scan (a few bytes of run-length data can claim millions of rows).
  if (image->GetBitsPerPixel() != 8 || image->GetWidth() > static_cast<UINT>(kMaxDimension) ||
      image->GetHeight() > static_cast<UINT>(kMaxDimension)) {
    ReportInvalidFile(path);
    return nullptr;
  }
  return FinishCapture(window, target, std::move(image));
}

HGLOBAL ScannerDriver::DownloadRaw(ScannerWindowLink* window, uint32_t bits, const CaptureTarget& target) {
  if (bits != kRawBits) {
    AssignLastErrorText(FormatTranslated("An invalid %lu-bit image format was returned by the device driver",
                                         static_cast<unsigned long>(bits)));
    return nullptr;
  }
  const int width = GetImageWidth(), height = GetImageHeight();
  const int xdpi = GetResolutionH(), ydpi = GetResolutionV();
  // Checked before the size arithmetic, which holds the product to 65535 * 65535 = 4294836225
  // samples. A missing key reads as 0 and is refused here too.
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
    AssignLastErrorText(FormatTranslated("An invalid image dimension was returned by the device driver (%lu x %lu)\n\n%s",
                                         static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                                         m_imageInfo.GetString()));
    return nullptr;
  }
  const CString path = GetImageFilePath();
  UINT size = 0;
  std::unique_ptr<char[]> bytes = ReadWholeFile(path, &size, kShareDenyNone);
  const uint64_t samples = uint64_t(width) * uint64_t(height);
  // Compared in 64 bits, as twice the largest sample count is 8589672450 and would wrap in 32.
  // Extra bytes at the end are ignored; a short file is refused, so the loop below stays inside
  // the data.
  if (!bytes || uint64_t(size) < samples * 2) {
    ReportInvalidFile(path);
    return nullptr;
  }
  uint16_t* buffer = CKIPImage16Bit::AllocateBuffer(samples);
  if (!buffer) {
    AssignLastErrorText(Translate(kOutOfMemoryText));
    return nullptr;
  }
  // Little-endian samples, row 0 first; bits above the twelfth are not the scanner's.
  const auto* source = reinterpret_cast<const unsigned char*>(bytes.get());
  for (uint64_t i = 0; i < samples; ++i) {
    uint16_t sample = static_cast<uint16_t>(source[2 * i] | (source[2 * i + 1] << 8));
    // Larger values are clamped, not masked: 0x1005 becomes 4095, where dropping the upper bits
    // would leave 5.
    buffer[i] = std::min<uint16_t>(sample, (1u << kRawBits) - 1);
  }
  // The file's bytes are no longer needed and are freed before filtering and turning, which may
  // need memory of their own.
  bytes.reset();
  std::unique_ptr<CKIPImage16Bit> image(new CKIPImage16Bit);
  image->Attach(buffer, width, height, width, kRawBits, true);
  image->SetResolution(xdpi, ydpi);
  return FinishCapture(window, target, std::move(image));
}
