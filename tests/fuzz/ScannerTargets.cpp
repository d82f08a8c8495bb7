// The scanner side: calibration files, and what the scanner control hands
// over at a download (the raw 12-bit file, the 8-bit BMP file and the image
// information text). Downloads go through the driver and the control
// stand-in over COM, as the scanner window makes them; the stand-in only
// answers the format word and the information text, and the image file is
// the input, written where the driver reads it.
#include <cstdio>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "ImageChecks.h"
#include "Seeds.h"
#include "dsd/DsdIds.h"
#include "filters/FilterList.h"
#include "framework/AfxOle.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"
#include "scanner/CDsd.h"
#include "scanner/CalibrationFiles.h"
#include "scanner/ScannerDriver.h"
#include "support/Translator.h"
#include "support/WorkstationIdentity.h"

namespace fuzz {

namespace {

constexpr uint32_t kRawFormat = (12u << 16) | 1u;
constexpr uint32_t kBmpFormat = 2;

// Each run places the input at m_path as the sole file of the calibration folder, loads it as
// entry 0 and checks either the image or the reason for the refusal.
class CalibrationTarget : public FuzzTarget {
public:
  const char* Name() const override { return "calibration"; }
  bool Prepare(const std::string& scratch) override {
    // Both pins come before the folder is asked for, since m_path is built from the answer; the
    // FUZZ in the file name matches the pinned computer name.
    PinComputerName("FUZZ");
    PinHostProgramFolder(scratch.c_str());
    m_path = std::string(GetCalibrationFileFolder().GetString()) + "\\FUZZ_Sevrin_.CAL";
    return true;
  }

  std::vector<Bytes> Seeds() override {
    CalibrationFiles files;
    CKIPImage eight;
    eight.CreateSized(7, 3, 8);
    for (UINT i = 0; i < eight.GetImageSize(); ++i) eight.GetBits()[i] = static_cast<BYTE>(i * 11);
    files.StoreImage8("IO", &eight, true);
    CKIPImage16Bit sixteen;
    sixteen.CreateSized(5, 4, 12);
    for (UINT i = 0; i < 20; ++i) sixteen.GetBuffer()[i] = static_cast<uint16_t>(i * 200);
    files.StoreImage16("IO", &sixteen, true);
    files.StoreImage16("CR", &sixteen, false);
    std::vector<Bytes> seeds;
    files.Refresh();
    for (int i = 0; i < files.GetCount(); ++i) {
      seeds.push_back(ReadFileBytes(files.GetPath(i).GetString()));
      // Stored files are removed once read: Run goes on only with a single file in the folder, so
      // a leftover seed would make it return early.
      DeleteFileA(files.GetPath(i));
    }
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    CalibrationFiles files;
    std::vector<CalibrationFiles::ListItem> items;
    int selected = -1;
    files.BuildListItems(&items, &selected);  // reads each file's modality
    // Index 0 below stands for the input only while no other file is listed.
    if (files.GetCount() != 1) return;
    CString modality = "kept";
    // Cleared just before the load, so an error text found afterwards belongs to this load and not
    // to the listing.
    ClearLastError();
    std::unique_ptr<CKIPImageHolder> holder(files.LoadImage(0, &modality));
    // Compared before the result is looked at, so a refused file is covered as well as an accepted
    // one.
    ExpectFileUnchanged(m_path, input, findings);
    if (!holder) {
      ExpectLastErrorText("the calibration reader", findings);
      return;
    }
    findings->Accepted();
    // The 8-bit image is checked first, then the 16-bit one; a holder with neither takes the last
    // text as its problem, and an empty string means no finding.
    std::string problem = holder->m_image8    ? CheckImage(*holder->m_image8)
                          : holder->m_image16 ? CheckImage16(*holder->m_image16)
                                              : "a calibration image came back empty";
    if (!problem.empty()) findings->Add(problem);
  }

private:
  std::string m_path;
};

// The control stand-in in a hidden window, and a driver with its work folder.
class ScannerSession {
public:
  // The order counts: OLE first, then the host window, which is the control's parent, and the
  // driver last. After a false return m_driver is still null, so the methods that use it need a
  // successful Open.
  bool Open() {
    if (!AfxOleInit()) return false;
    if (!m_host.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0)) return false;
    if (!m_control.Create(nullptr, nullptr, 0, CRect(0, 0, 100, 100), &m_host, CDsd::ControlId)) {
      std::fprintf(stderr, "the scanner control stand-in is not registered\n");
      return false;
    }
    m_driver = std::make_unique<ScannerDriver>();
    return true;
  }
  ~ScannerSession() {
    // Undone in reverse: the driver, the control, then its parent. The handles are tested because
    // Open may have stopped before either window existed.
    m_driver.reset();
    if (m_control.GetSafeHwnd()) m_control.DestroyWindow();
    if (m_host.GetSafeHwnd()) m_host.DestroyWindow();
  }

  std::string ImagePath() const { return m_driver->GetImageFilePath().GetString(); }

  // What the control reports at the next download.
  void Report(uint32_t format, const std::string& info) {
    // For the raw format the script begins plate=-1;format=786433, and an empty info leaves the
    // info key out altogether instead of sending an empty text.
    std::string script = "plate=-1;format=" + std::to_string(format);
    if (!info.empty()) script += ";info=" + Escaped(info);
    Invoke(dsd::kDispSetScript, script);
  }

  // The stand-in's own plate for the script, as the image file holds it.
  Bytes Plate(const std::string& script) {
    // The plate is written to the path the driver reads from, so calling this replaces whatever
    // image file was there.
    Invoke(dsd::kDispSetScript, "plate=-1;" + script);
    const std::string path = ImagePath();
    Invoke(dsd::kDispWritePlate, path);
    return ReadFileBytes(path);
  }

  // The download of the image the file holds, checked.
  void Download(uint64_t masks, Findings* findings, uint32_t expectWidth = 0, uint32_t expectHeight = 0) {
    ClearLastError();
    // The low 32 bits of the hash go to one argument and the top 24 to the other, so the choice
    // varies between inputs while the same input repeats it.
    HGLOBAL dib = m_driver->Download(nullptr, &m_control, masks & 0xFFFFFFFF, masks >> 40);
    if (!dib) {
      ExpectLastErrorText("the scanner download", findings);
      return;
    }
    findings->Accepted();
    if (std::string problem = CheckPackedDib(dib); !problem.empty()) {
      findings->Add(problem);
    } else if (expectWidth) {
      const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
      const uint32_t w = static_cast<uint32_t>(header->biWidth), h = static_cast<uint32_t>(header->biHeight);
      GlobalUnlock(dib);
      // The width of a 16-bit DIB is the even stride.
      const uint32_t evenW = (expectWidth + 1) & ~1u, evenH = (expectHeight + 1) & ~1u;
      // The image may come upright or turned by a quarter. A reported 127 x 9 gives evenW 128 and
      // evenH 10, so 128 x 9 and 10 x 127 both pass.
      if (!((w == evenW && h == expectHeight) || (w == evenH && h == expectWidth)))
        findings->Add("the downloaded image is not of the size the scanner reported");
    }
    GlobalFree(dib);
  }

private:
  // ';' and line ends are the script's own separators.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      // The script is handed over as a C string, so the text has to end at its first zero byte.
      if (c == '\0') break;
      if (c == ';') out += "\\;";
      else if (c == '\n') out += "\\n";
      else out += c;
    }
    return out;
  }

  void Invoke(DISPID id, const std::string& text) {
    static const BYTE argument[] = VTS_BSTR;
    long result = 0;
    m_control.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &result, argument, text.c_str());
  }

  CWnd m_host;
  CDsd m_control;
  std::unique_ptr<ScannerDriver> m_driver;
};

std::string InfoText(int32_t width, int32_t height) {
  char text[200];
  // With both numbers at their longest, -2147483648, the text has 126 characters, so 200 bytes
  // hold it uncut.
  std::snprintf(text, sizeof text,
                "SCANNER=Simulated plate scanner\r\nIMAGEWIDTH=%ld\r\nIMAGEHEIGHT=%ld\r\nPIXELSIZEH=0.039\r\n"
                "PIXELSIZEV=0.04\r\nBITS=12\r\n",
                static_cast<long>(width), static_cast<long>(height));
  return text;
}

// Every download runs the workstation's default chain, as a new one does.
bool PrepareScanner(ScannerSession* session) {
  if (!session->Open()) return false;
  ActiveFilterList.ResetToDefaults();
  return true;
}

// The input: u32 width, u32 height as the scanner reports them, then the
// raw file.
class ScannerRawTarget : public FuzzTarget {
public:
  const char* Name() const override { return "scanner_raw"; }
  bool Prepare(const std::string&) override { return PrepareScanner(&m_session); }

  std::vector<Bytes> Seeds() override {
    std::vector<Bytes> seeds;
    for (auto [w, h] : {std::pair{64, 48}, std::pair{1, 1}, std::pair{3, 200}, std::pair{127, 9}}) {
      const Bytes plate =
          m_session.Plate("bits=12;width=" + std::to_string(w) + ";height=" + std::to_string(h));
      ByteWriter seed;
      seed.U32(static_cast<uint32_t>(w)).U32(static_cast<uint32_t>(h)).Raw(plate.data(), plate.size());
      seeds.push_back(seed.Get());
    }
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    // An input under 8 bytes keeps 0 x 0, and width 0 turns off the size comparison in Download.
    uint32_t width = 0, height = 0;
    if (input.size() >= 8) {
      std::memcpy(&width, input.data(), 4);
      std::memcpy(&height, input.data() + 4, 4);
    }
    // The min keeps the start inside the input: 5 bytes give an empty raw file, 108 bytes give one
    // of 100.
    const Bytes raw(input.begin() + static_cast<ptrdiff_t>(std::min<size_t>(input.size(), 8)), input.end());
    const std::string path = m_session.ImagePath();
    if (!WriteFileBytes(path, raw)) return;
    // The casts let the report go negative: a width of 0xFFFFFFFF is written as -1.
    m_session.Report(kRawFormat, InfoText(static_cast<int32_t>(width), static_cast<int32_t>(height)));
    m_session.Download(HashBytes(input), findings, width, height);
    ExpectFileUnchanged(path, raw, findings);
  }

private:
  ScannerSession m_session;
};

// Here the whole input is the image file and no information text is sent, so there is no reported
// size to compare with and Download checks only the form of the result.
class ScannerBmpTarget : public FuzzTarget {
public:
  const char* Name() const override { return "scanner_bmp"; }
  bool Prepare(const std::string&) override { return PrepareScanner(&m_session); }

  std::vector<Bytes> Seeds() override {
    std::vector<Bytes> seeds = {m_session.Plate("bits=8;width=64;height=48"), m_session.Plate("bits=8;width=5;height=3")};
    for (const BmpShape& shape : {BmpShape{7, 3, 8}, BmpShape{33, 6, 8, true}, BmpShape{6, -4, 8}, BmpShape{3, 2, 24}})
      seeds.push_back(MakeBmp(shape));
    return seeds;
  }

  void Run(const Bytes& input, Findings* findings) override {
    const std::string path = m_session.ImagePath();
    if (!WriteFileBytes(path, input)) return;
    m_session.Report(kBmpFormat, "");
    m_session.Download(HashBytes(input), findings);
    ExpectFileUnchanged(path, input, findings);
  }

private:
  ScannerSession m_session;
};

// The information text: parsed straight from a guarded copy, and through
// the driver with a raw file of 64 x 48 samples.
class ScannerInfoTarget : public FuzzTarget {
public:
  const char* Name() const override { return "scanner_info"; }
  bool IsText() const override { return true; }
  bool Prepare(const std::string&) override {
    if (!PrepareScanner(&m_session)) return false;
    m_raw = m_session.Plate("bits=12;width=64;height=48");
    // Every run downloads this plate, so without it the target does not start.
    return !m_raw.empty();
  }

  std::vector<Bytes> Seeds() override {
    // The texts vary order, separators and number forms: keys split by spaces, a colon for the
    // equals sign, IMAGEWIDTH given twice, 1e-3, and keys run together without a break.
    return {FromText(InfoText(64, 48)), FromText("PIXELSIZEV=0.04 PIXELSIZEH=0.039 IMAGEHEIGHT=48 IMAGEWIDTH=64"),
            FromText("IMAGEWIDTH:64\nIMAGEHEIGHT:48\nIMAGEWIDTH=5\nPIXELSIZEH=1e-3\n"),
            FromText("IMAGEWIDTH=32IMAGEHEIGHT=96PIXELSIZEH=0.0254PIXELSIZEV=0.0001")};
  }

  void Run(const Bytes& input, Findings* findings) override {
    Bytes text = input;
    text.push_back(0);  // the control's texts come terminated
    {
      GuardedBytes guarded(text);
      const char* info = reinterpret_cast<const char*>(guarded.Data());
      int64_t integer = 0;
      double number = 0;
      for (const char* key : {"IMAGEWIDTH", "IMAGEHEIGHT"}) ReadImageInfoInteger(info, key, &integer);
      for (const char* key : {"PIXELSIZEH", "PIXELSIZEV"})
        if (ReadImageInfoNumber(info, key, &number)) ResolutionFromPixelSize(number);
    }
    const std::string path = m_session.ImagePath();
    // Written anew for each run, so the outcome depends on the information text and the masks, not
    // on what an earlier download left behind.
    if (!WriteFileBytes(path, m_raw)) return;
    m_session.Report(kRawFormat, std::string(input.begin(), input.end()));
    // No size is passed, because the text under test may claim any width and height.
    m_session.Download(HashBytes(input), findings);
  }

private:
  ScannerSession m_session;
  Bytes m_raw;
};

}  // namespace

// Building the targets opens nothing; each scanner session starts in its own target's Prepare.
void AddScannerTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets) {
  targets->push_back(std::make_unique<CalibrationTarget>());
  targets->push_back(std::make_unique<ScannerRawTarget>());
  targets->push_back(std::make_unique<ScannerBmpTarget>());
  targets->push_back(std::make_unique<ScannerInfoTarget>());
}

}  // namespace fuzz
