// One exposure through the bridge dialog and the scanner window over the
// control stand-in: on the interface thread (a single capture) and on a
// worker thread with a capture-state record (a progression entry).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "CaptureFixture.h"
#include "ScannerFixture.h"
#include "resources/ScannerResources.h"
#include "common/ScratchFolder.h"
#include "dental/KSPToothProgressionEntry.h"
#include "scanner/CalibrationFiles.h"
#include "support/WorkstationIdentity.h"
#include "scanner/CaptureMessages.h"
#include "scanner/SensorOrientation.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using Bridge = CaptureTest;

// The worker test compares the whole sequence, so a missing, repeated or reordered status fails
// it. The download's statuses are kept apart and joined on behind.
const std::vector<RecordedStatus> kEnableStatuses = {
    {kCaptureStatusPreparing, "Preparing Interface"},
    {kCaptureStatusPreparing, "Preparing System\nInitializing control"},
    {kCaptureStatusPreparing, "Preparing System\nPreparing Sensor"},
    {kCaptureStatusReady, "Sensor Ready\nDorarer"},
};
const std::vector<RecordedStatus> kDownloadStatuses = {
    {kCaptureStatusProcessing, "Processing\nDownloading image data"},
    {kCaptureStatusProcessing, "Processing\nApplying image filters"},
    {kCaptureStatusProcessing, "Processing\nOrienting Image ..."},
};

std::vector<RecordedStatus> Joined(std::vector<RecordedStatus> a, const std::vector<RecordedStatus>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Bridge, OnTheInterfaceThreadTheImageComesBackAndTheWindowIsLetGo) {
  // The filter preference is read while the image is made.
  bool processingShown = false;
  // May run at several preference reads but checks just once, at the first one with the filter
  // text on the panel. processingShown proves afterwards that this moment came.
  onPreferencesRead = [&] {
    if (processingShown || PanelText() != "Processing\nApplying image filters") return;
    processingShown = true;
    const RECT panel = RectInParent(Control(Window(), IDC_CAPTURE_STATUS_PANEL));
    // A COLORREF holds blue in its high byte, so 0x800000 is half-bright blue. The point lies 4
    // pixels inside the panel, away from its edge.
    EXPECT_TRUE(PixelNear(CaptureClient(Window()), {panel.left + 4, panel.top + 4}, 0x800000)) << "dark blue";
    SaveScreen(Window(), "processing");
  };
  CCaptureInterfaceDlg bridge;
  bridge.m_permanentMask = kPermanentMask;
  ASSERT_EQ(RunBridge(bridge), IDOK);
  EXPECT_TRUE(processingShown);
  DibHandle image(bridge.m_resultImage);
  bridge.m_resultImage = nullptr;
  ASSERT_TRUE(image);
  DibPicture picture = ReadDib(image.Get());
  EXPECT_EQ(picture.bitCount, 16);
  // The product is compared because a quarter turn swaps the sides: 64 x 48 and 48 x 64 are both
  // 3072.
  EXPECT_EQ(picture.width * picture.height, 64 * 48);
  EXPECT_EQ(bridge.m_userCancelled, 0u);

  EXPECT_FALSE(IsWindowVisible(Window())) << "hidden again";
  EXPECT_EQ(TheWindow().GetInvoker(), nullptr) << "disabled";
  EXPECT_EQ(PanelText(), "Preparing System\nWaiting for invocation");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_TARGET), "Capturing for teeth: 180 / 0");
  const std::vector<std::string> lines = StatusLines();
  const std::vector<std::string> enable = {"Sensor capture disabled ...",
                                           "Initializing ...",
                                           "Creating control ...",
                                           "Initializing hardware ...",
                                           "Capturing for teeth: 180 / 0",
                                           "DSD Version 2.5 / Scanner Version 1.3",
                                           "Sevrin simulated phosphor-plate scanner",
                                           "Capturing modality 'IO'"};
  EXPECT_TRUE(InOrder(lines, enable));
  // The first five lines must open the list with nothing between them; the other three need only
  // follow in order.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            std::vector<std::string>(enable.begin(), enable.begin() + 5));
  const auto enabled = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Enabled sensor capture (0x", 0) == 0;
  });
  ASSERT_NE(enabled, lines.end());
  EXPECT_EQ(enabled->substr(enabled->size() - 7), ", 1)...") << "the invoker is a window";
  // Cuts out "0x" and the eight digits after it, such as 0x0001A2B4. The disable line expected
  // below must name the same value, which ties it to this enable.
  const std::string enabledFor = enabled->substr(std::string("Enabled sensor capture (").size(), 10);
  // The hardware reports itself whenever it is ready, the enable's end included.
  EXPECT_TRUE(InOrder(lines, {"Initializing hardware ...", "Hardware initialized", "Plate inserted", "Image scanned"}));
  EXPECT_TRUE(InOrder(lines, {"System ready", "Plate inserted", "Image scanned",
                              "Sensor capture disabled (" + enabledFor + ")...", "Releasing control ..."}));
  EXPECT_EQ(lines.back(), "Releasing control ...");
  EXPECT_FALSE(TheWindow().HasControl()) << "a shared device is closed after a single capture";
}

TEST_F(Bridge, OnAWorkerThreadTheRecordGetsTheStatusesAndTheImage) {
  preferences.deviceShared = false;
  TestContext context;
  context.permanentMask = 1;
  _KSPToothProgressionEntry entry;
  entry.sensorOrientation = SensorOrientationUp;  // a quarter turn with the download's base angle
  context.entry = &entry;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  bool panelSeen = false;
  std::string controlCalls;
  context.onStatus = [&](const RecordedStatus& status) {
    // The window waits for this answer with its panel painted.
    if (status.text == "Sensor Ready\nDorarer") panelSeen = PanelText() == status.text;
  };
  // Written by the worker and read only after WaitEnd, so it needs no lock.
  INT_PTR result = 0;
  WorkerThread worker([&] { result = bridge.DoModal(); });
  WaitUntil([&] { return context.HasStatus("Sensor Ready\nDorarer"); }, "the sensor ready");
  EXPECT_TRUE(IsWindowVisible(Window()));
  // Windows still counts a minimised window as visible, so this and the check before it hold
  // together.
  EXPECT_TRUE(IsIconic(Window())) << "minimised, not activated, beside a progression";
  ShowWindow(Window(), SW_SHOWNOACTIVATE);
  PumpPending();
  SaveScreen(Window(), "ready");
  ASSERT_TRUE(worker.WaitEnd());
  controlCalls = ControlCalls();
  SettleWindow();

  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(panelSeen);
  EXPECT_EQ(context.Statuses(), Joined(kEnableStatuses, kDownloadStatuses));
  EXPECT_TRUE(context.done);
  EXPECT_FALSE(context.endedWithoutImage);
  EXPECT_EQ(bridge.m_resultImage, nullptr) << "the record took the image";
  // The image belongs to the record now, so it is only read here and not wrapped in a DibHandle.
  HGLOBAL image = context.resultImage;
  ASSERT_NE(image, nullptr);
  DibPicture picture = ReadDib(image);
  EXPECT_EQ(picture.width, 48) << "turned by the record's entry";
  EXPECT_EQ(bridge.m_permanentMask, 1u) << "the record's teeth, copied at the target query";
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_TARGET), "Capturing for teeth: 1 / 0");
  EXPECT_EQ(TheWindow().GetInvoker(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_NE(controlCalls.find("Activate(8192)"), std::string::npos) << controlCalls;
  EXPECT_TRUE(TheWindow().HasControl()) << "a device that is not shared stays open";
}

// The filters dialog's test image: the bridge asks for a calibration copy.
TEST_F(Bridge, ACalibrationCaptureKeepsACopy) {
  ScratchFolder hostFolder;
  PinHostProgramFolder(hostFolder.Path().c_str());
  // The round without a copy comes first, while the folder is still empty; after the other round
  // its count would be 1 and not 0.
  for (bool calibrate : {false, true}) {
    SCOPED_TRACE(calibrate ? "asked" : "not asked");
    CCaptureInterfaceDlg bridge;
    if (calibrate) bridge.EnableCalibrationCapture();
    ASSERT_EQ(RunBridge(bridge), IDOK);
    DibHandle image(bridge.m_resultImage);
    EXPECT_EQ(TheCalibrationFiles.Refresh(), calibrate) << "Refresh is true when there is a file";
    EXPECT_EQ(TheCalibrationFiles.GetCount(), calibrate ? 1 : 0);
  }
  // Refreshed once more after the folder is unpinned, so that the shared list does not keep the
  // scratch folder's copy for later tests.
  PinHostProgramFolder(nullptr);
  TheCalibrationFiles.Refresh();
}

TEST_F(Bridge, ATargetTextIsCutToTheWindowsBuffer) {
  // No image comes with this script, so the bridge stays ready until the test stops it.
  SetScannerScript("plate=-1");
  TestContext context;
  context.permanentMask = kLongTargetMask;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  WorkerThread worker([&] { bridge.DoModal(); });
  WaitUntil([&] { return context.HasStatus("Sensor Ready\nDorarer"); }, "the sensor ready");
  // 1023 characters are what a buffer of 1024 holds beside its terminating null.
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_TARGET), std::string(1023, 'T'));
  context.stop = true;
  ASSERT_TRUE(worker.WaitEnd());
}

// The window counts its active seconds while a bridge holds it.
TEST_F(Bridge, TheActivityShowsSecondsThenMinutes) {
  // The fixture's m_timing is dropped before the test's own scope begins, so the two do not
  // overlap.
  m_timing.reset();
  CaptureTimingScope fast(1000);
  SetScannerScript("plate=-1");
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  WorkerThread worker([&] { bridge.DoModal(); });
  WaitUntil([&] { return TheWindow().GetActiveSeconds() >= 1; }, "a second counted");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_ACTIVITY).rfind("Active ", 0), 0u);
  // 61 seconds are one minute and one second. Only the minute part is compared, as the seconds may
  // move on before the text is read.
  WaitUntil([&] { return TheWindow().GetActiveSeconds() >= 61; }, "a minute counted");
  EXPECT_EQ(Text(Window(), IDC_CAPTURE_ACTIVITY).find("Active 1 minute(s) "), 0u)
      << Text(Window(), IDC_CAPTURE_ACTIVITY);
  context.stop = true;
  ASSERT_TRUE(worker.WaitEnd());
  // The disable reaches the window through its message queue, so it is let through before the
  // counter is read.
  SettleWindow();
  EXPECT_EQ(TheWindow().GetActiveSeconds(), 0u) << "reset by the disable";
}

TEST_F(Bridge, TwoInARowEvenWithoutAMessageBetween) {
  for (bool pumpBetween : {true, false}) {
    SCOPED_TRACE(pumpBetween ? "pumped between" : "nothing pumped between");
    CCaptureInterfaceDlg first;
    // Called directly and not through RunBridge, so that pumpBetween decides whether the queued
    // disable is handled before the second bridge starts.
    ASSERT_EQ(first.DoModal(), IDOK);
    DibHandle firstImage(first.m_resultImage);
    if (pumpBetween) SettleWindow();
    // The first one's disable is still queued: it must not let the second go.
    CCaptureInterfaceDlg second;
    ASSERT_EQ(RunBridge(second), IDOK);
    DibHandle secondImage(second.m_resultImage);
    EXPECT_TRUE(firstImage && secondImage);
    EXPECT_EQ(TheWindow().GetInvoker(), nullptr);
  }
}

// A second bridge waits while the first holds the window, then takes it;
// on the interface thread it keeps answering meanwhile, so the first, on a
// worker, can end.
TEST_F(Bridge, ASecondBridgeWaitsForTheFirst) {
  SetScannerScript("plate=-1");
  TestContext firstContext;
  CCaptureInterfaceDlg first;
  first.m_context = &firstContext;
  WorkerThread worker([&] { first.DoModal(); });
  // The first bridge must hold the window before the second is made, or the two could change
  // places.
  WaitUntil([&] { return firstContext.HasStatus("Sensor Ready\nDorarer"); }, "the first bridge ready");
  const HWND firstBridge = TheWindow().GetInvoker();
  ASSERT_NE(firstBridge, nullptr);

  // Changed only once the first bridge is waiting without a plate. The image this script gives is
  // meant for the second one.
  SetScannerScript("width=64;height=48");
  // Once the second bridge is there (and waits), the first is stopped.
  const HWND window = Window();
  // Taken here because inside the stopper the call would return the stopper's own thread.
  const DWORD self = GetCurrentThreadId();
  // RunBridge keeps the test thread until the second bridge ends, and that one waits for the
  // first, so the stop has to come from another thread.
  std::thread stopper([&] {
    // "#32770" is the class of standard dialogs. The thread condition leaves out the first bridge,
    // which runs on the worker, and the handle comparison leaves out the scanner window.
    PumpUntil([&] { return Find(Match::TopLevel().Class("#32770").Thread(self).Where(
                                    [window](HWND h) { return h != window; }, "the second bridge")) != nullptr; },
              kTimeout);
    // Requested even when the search ran out of time, so that the first bridge can end and the
    // second is not left waiting for it.
    firstContext.stop = true;
  });
  CCaptureInterfaceDlg second;
  const INT_PTR result = RunBridge(second);
  stopper.join();
  ASSERT_TRUE(worker.WaitEnd());
  DibHandle image(second.m_resultImage);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(image);
  EXPECT_TRUE(firstContext.done);
  EXPECT_EQ(firstContext.ResultText(), "Cancelled by invoking process.");
  const std::vector<std::string> lines = StatusLines();
  // The "(0x" in the prefix passes over the opening "Sensor capture disabled ..." line, which
  // names no window.
  const auto firstDisabled = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Sensor capture disabled (0x", 0) == 0;
  });
  ASSERT_NE(firstDisabled, lines.end());
  // Searching from the first disable onwards passes over the first bridge's own "Initializing
  // ...", so a match belongs to the second.
  EXPECT_NE(std::find(firstDisabled, lines.end(), "Initializing ..."), lines.end())
      << "the second enabled the window after the first let it go";
}

}  // namespace
