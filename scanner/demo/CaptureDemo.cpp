// The module's main job as a clinician meets it: the stand-in host loads
// Sevrin.QVDLL and captures one image of a 12-bit plate and one of an 8-bit
// plate at the size a size-2 plate at 25 um gives, teeth chosen on the chart
// and the plate from the simulated scanner. With --progression it captures
// the full-mouth progression instead, entry by entry, the operator putting in
// each next plate. Each dataset is saved as a DICOM file and every dialog on
// the way as a PNG, in <out>.
//
//   CaptureDemo <out folder> [--interactive | --progression]
//
// --interactive leaves the dialogs to the person at the display.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host/HostCallbacks.h"
#include "host/HostCapture.h"
#include "host/HostDrain.h"
#include "host/HostSession.h"
#include "uikit/UiKit.h"
#include "uikit/kit/PngFile.h"

namespace {

using namespace uikit;

constexpr char kCombinedTitle[] = "Single Image Capture -OR- Progression Capture?";
constexpr int kTeethChart = 24000;

struct Plate {
  const char* name;
  int bits;
};

bool SavePicture(HWND window, const std::string& path) {
  Picture picture = Capture(window);
  return !picture.Empty() && WritePng(path, picture.width, picture.height, picture.pixels);
}

HWND WaitForWindow(const std::function<HWND()>& find, int timeoutMs) {
  HWND found = nullptr;
  PumpUntil([&] { return (found = find()) != nullptr; }, Milliseconds(timeoutMs));
  return found;
}

// What a user does: mark a tooth of the upper row on the combined dialog's
// chart, then watch the scanner window until the plate is read.
void DriveCapture(const std::string& out, const Plate& plate, std::atomic<bool>& ended) {
  const std::string prefix = out + "\\" + plate.name + "_";
  HWND choice = WaitForWindow([] { return FindWindowA(nullptr, kCombinedTitle); }, 20000);
  if (!choice) return;
  Settle(choice);
  SavePicture(choice, prefix + "1_choice.png");
  HWND chart = GetDlgItem(choice, kTeethChart);
  const RECT r = ClientRect(chart);
  for (int step = 0; step < 12 && IsWindow(choice); ++step) {
    ClickAt(chart, {r.right * (45 - 3 * step) / 100, r.bottom / 4});
    PumpUntil([&] { return !IsWindow(choice); }, Milliseconds(300));
  }
  HWND scanner = WaitForWindow([] {
    HWND w = FindWindowA(nullptr, "Capture");
    return w && IsWindowVisible(w) ? w : nullptr;
  }, 20000);
  if (!scanner) return;
  Settle(scanner);
  SavePicture(scanner, prefix + "2_scanner_waiting.png");
  PumpUntil([&] { return ended.load() || !IsWindowVisible(scanner); }, Milliseconds(60000));
}

constexpr char kProgressionTitle[] = "Progression Capture";
constexpr WPARAM kStartCommand = 26029, kDoneCommand = 26030;

// Start, then each entry in turn as the scanner reads its plate; once no
// image has come for longer than the operator takes, Done.
void DriveProgression(const std::string& out, std::atomic<bool>& ended) {
  const std::string prefix = out + "\\progression_";
  HWND dialog = WaitForWindow([] { return FindWindowA(nullptr, kProgressionTitle); }, 20000);
  if (!dialog) return;
  Settle(dialog);
  SavePicture(dialog, prefix + "1_ready.png");
  PostMessageA(dialog, WM_COMMAND, kStartCommand, 0);
  size_t images = 0;
  auto last = std::chrono::steady_clock::now();
  while (!ended && std::chrono::steady_clock::now() - last < std::chrono::seconds(8)) {
    PumpUntil([] { return false; }, Milliseconds(250));
    const size_t now = host::RecordedCalls(host::CallbackKind::SafetyCache).size();
    if (now == images) continue;
    images = now;
    last = std::chrono::steady_clock::now();
    if (images == 1) SavePicture(dialog, prefix + "2_first_entry.png");
  }
  Settle(dialog);
  SavePicture(dialog, prefix + "3_every_entry.png");
  PostMessageA(dialog, WM_COMMAND, kDoneCommand, 0);
  // Entries left without an image: complete the capture all the same.
  if (HWND box = WaitForWindow([] { return FindWindowA("#32770", "Not All Entries Have Images"); }, 2000))
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
  PumpUntil([&] { return ended.load(); }, Milliseconds(20000));
}

// The module in a process of its own opens the scanner at the first entry
// and keeps it open from entry to entry; the operator has a plate for each
// of the 18 entries.
int CaptureFullMouthSeries(const std::string& out, const host::QvdllExports& api, host::HostSession& session) {
  SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", "plate=1000;scan=100;next=2500;plates=18;width=1240;height=1640;bits=12");
  host::CaptureRequest request;
  request.studyUid = host::NewHostUid("2");
  request.seriesUid = host::NewHostUid("3");
  request.instanceUidOrRoot = host::NewHostUid("4");
  request.progressionFile = host::ProgramFolder() + "\\Bin\\Full Mouth Series.Progression";
  std::atomic<bool> ended{false};
  std::thread driver([&] { DriveProgression(out, ended); });
  const UINT result = host::RunCapture(api, request);
  ended = true;
  driver.join();
  const host::DrainResult drained = host::DrainCapturedImages(api, out, "captured-full-mouth");
  std::printf("full mouth series: capture result %u, %d image(s) received, %zu saved", result, drained.received,
              drained.savedFiles.size());
  if (result == 1) std::printf(", error: %s", session.ErrorMessage().c_str());
  std::printf("\n");
  return result == 0 && !drained.savedFiles.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: CaptureDemo <out folder> [--interactive]\n");
    return 2;
  }
  const std::string out = argv[1];
  const bool interactive = argc > 2 && std::string(argv[2]) == "--interactive";
  const bool progression = argc > 2 && std::string(argv[2]) == "--progression";

  host::HostSettings settings;
  settings.storageFolder = out;
  host::HostSession session;
  if (!session.Open(settings)) {
    std::fprintf(stderr, "CaptureDemo: %s\n", session.Error().c_str());
    return 1;
  }
  ShowWindow(session.MainWindow(), SW_SHOW);
  const host::QvdllExports& api = session.Api();
  api.SetSafetyCacheCallback(&host::RecordSafetyCache);
  if (progression) {
    const int status = CaptureFullMouthSeries(out, api, session);
    session.Close();
    return status;
  }

  int status = 0;
  const Plate plates[] = {{"plate12bit", 12}, {"plate8bit", 8}};
  for (const Plate& plate : plates) {
    const std::string script = "plate=800;scan=100;width=1240;height=1640;bits=" + std::to_string(plate.bits);
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", script.c_str());
    host::CaptureRequest request;
    request.studyUid = host::NewHostUid("2");
    request.seriesUid = host::NewHostUid("3");
    request.instanceUidOrRoot = host::NewHostUid("4");
    std::atomic<bool> ended{false};
    std::thread driver;
    if (!interactive) driver = std::thread([&] { DriveCapture(out, plate, ended); });
    const UINT result = host::RunCapture(api, request);
    ended = true;
    if (driver.joinable()) driver.join();
    const host::DrainResult drained = host::DrainCapturedImages(api, out, std::string("captured-") + plate.name);
    std::printf("%s: capture result %u, %d image(s) received", plate.name, result, drained.received);
    for (const std::string& file : drained.savedFiles) std::printf(", saved %s", file.c_str());
    if (result == 1) std::printf(", error: %s", session.ErrorMessage().c_str());
    std::printf("\n");
    if (result != 0 || drained.savedFiles.empty()) status = 1;
  }
  session.Close();
  return status;
}
