// Exposures that end without an image, and images that nobody waits for:
// every one leaves its reason, lets the window go and frees what was scanned
// (the fixture counts the live global blocks after each test).
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <thread>
#include <vector>

#include "CaptureFixture.h"
#include "ScannerFixture.h"
#include "filters/FilterList.h"
#include "filters/Filters.h"
#include "resources/ScannerResources.h"
#include "scanner/CDsd.h"
#include "scanner/CaptureMessages.h"
#include "scanner/ScannerDriver.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using BridgeFailure = CaptureTest;

const char kCancelled[] = "The user cancelled the operation.";

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Runs body on a thread of its own while the test thread runs the bridge.
class Driver {
public:
  explicit Driver(std::function<void()> body) : m_thread(std::move(body)) {}
  ~Driver() { m_thread.join(); }

private:
  std::thread m_thread;
};

TEST_F(BridgeFailure, WithoutAScannerWindowTheBridgeEndsAtOnce) {
  CaptureInterfaceWindow = nullptr;
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  EXPECT_EQ(bridge.DoModal(), IDCANCEL);
  CaptureInterfaceWindow = Window();
  EXPECT_EQ(GetLastErrorText(), "Internal Error!!!  The capture interface dialog could not be created");
  EXPECT_EQ(context.ResultText(), GetLastErrorText().GetString());
  EXPECT_TRUE(context.done);
  EXPECT_TRUE(context.Statuses().empty());
  EXPECT_EQ(StatusLines().size(), 1u) << "the window was not asked";
}

// A stop the progression dialog requests takes effect at the bridge's
// checks, which begin only once the window has been enabled.
TEST_F(BridgeFailure, AStopRequestedBeforeOrAfterTheEnableEndsTheExposure) {
  SetScannerScript("plate=-1");
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "before the enable" : "after the enable");
    TestContext context;
    context.stop = early;
    CCaptureInterfaceDlg bridge;
    bridge.m_context = &context;
    INT_PTR result = 0;
    WorkerThread worker([&] { result = bridge.DoModal(); });
    if (!early) {
      WaitUntil([&] { return context.HasStatus("Sensor Ready\nDorarer"); }, "the sensor ready");
      context.stop = true;
    }
    ASSERT_TRUE(worker.WaitEnd());
    SettleWindow();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(context.HasStatus("Sensor Ready\nDorarer")) << "the enable ran to its end first";
    EXPECT_EQ(context.ResultText(), "Cancelled by invoking process.");
    EXPECT_TRUE(context.endedWithoutImage);
    EXPECT_TRUE(context.done);
    EXPECT_EQ(context.resultImage.load(), nullptr);
    EXPECT_EQ(TheWindow().GetInvoker(), nullptr);
  }
}

TEST_F(BridgeFailure, CancelInTheWindowEndsTheExposureAsTheUsersChoice) {
  SetScannerScript("plate=-1");
  // On the interface thread, by Escape: the hidden bridge never takes the keyboard.
  {
    CCaptureInterfaceDlg bridge;
    Driver user([&] {
      WaitUntil([&] { return PanelText() == "Sensor Ready\nDorarer"; }, "the sensor ready");
      PressKeyAtFocus(Window(), VK_ESCAPE);
    });
    EXPECT_EQ(RunBridge(bridge), IDCANCEL);
    EXPECT_EQ(bridge.m_userCancelled, 1u);
    EXPECT_EQ(bridge.m_resultImage, nullptr);
    EXPECT_EQ(GetLastErrorText(), kCancelled);
  }
  // With a capture-state record.
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  WorkerThread worker([&] { bridge.DoModal(); });
  WaitUntil([&] { return context.HasStatus("Sensor Ready\nDorarer"); }, "the sensor ready");
  ShowWindow(Window(), SW_RESTORE);  // from its minimised place beside the progression
  Click(Window(), IDCANCEL);
  ASSERT_TRUE(worker.WaitEnd());
  EXPECT_EQ(bridge.m_userCancelled, 1u);
  EXPECT_TRUE(context.endedWithoutImage);
  EXPECT_EQ(context.ResultText(), kCancelled);
  EXPECT_TRUE(context.done);
}

// A cancel that comes while the image is being made reaches the bridge
// first; the image posted after it is freed when the bridge ends.
TEST_F(BridgeFailure, ACancelThatOvertakesTheImageFreesIt) {
  // The user's click, queued while the image is made (the filter preference is read then).
  onPreferencesRead = [&] {
    if (StartsWith(PanelText(), "Processing")) PostMessageA(Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  CCaptureInterfaceDlg bridge;
  EXPECT_EQ(RunBridge(bridge), IDCANCEL);
  onPreferencesRead = nullptr;
  EXPECT_EQ(bridge.m_userCancelled, 1u);
  EXPECT_EQ(bridge.m_resultImage, nullptr);
  EXPECT_EQ(GetLastErrorText(), kCancelled);
  EXPECT_EQ(PanelText(), "Preparing System\nWaiting for invocation");
}

TEST_F(BridgeFailure, AFailedDownloadEndsWithItsReason) {
  SetScannerScript("width=64;height=48;filebytes=0");
  CCaptureInterfaceDlg bridge;
  EXPECT_EQ(RunBridge(bridge), IDCANCEL);
  EXPECT_EQ(bridge.m_userCancelled, 0u);
  EXPECT_EQ(GetLastErrorText(), FormatTranslated("An invalid image files was returned by the device driver (%s)",
                                                 TheScannerDriver().GetImageFilePath().GetString()));
  EXPECT_TRUE(HasLine("Image scanned"));
  EXPECT_EQ(TheWindow().GetInvoker(), nullptr);
}

// A scan error is only shown: the bridge waits on for a good scan.
TEST_F(BridgeFailure, AScanErrorIsShownAndTheBridgeWaitsOn) {
  SetScannerScript("result=13");
  CCaptureInterfaceDlg bridge;
  Driver user([&] {
    WaitUntil([&] { return HasLine("The scanner is in an error state."); }, "the scan error shown");
    Click(Window(), IDCANCEL);
  });
  EXPECT_EQ(RunBridge(bridge), IDCANCEL);
  EXPECT_EQ(bridge.m_userCancelled, 1u) << "still waiting until the user cancelled";
  const std::vector<std::string> lines = StatusLines();
  const auto error = std::find(lines.begin(), lines.end(), "Image scan error!");
  ASSERT_NE(error, lines.end());
  EXPECT_EQ(*(error + 1), "The scanner is in an error state.");
}

// A factory that makes nothing, registered in place of the control's.
class RefusingFactory final : public IClassFactory {
public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

TEST_F(BridgeFailure, AControlThatCannotBeMadeFailsTheEnable) {
  RefusingFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CDsd::ClassId, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  INT_PTR result = 0;
  WorkerThread worker([&] { result = bridge.DoModal(); });
  ASSERT_TRUE(worker.WaitEnd());
  CoRevokeClassObject(cookie);
  SettleWindow();

  EXPECT_EQ(result, IDCANCEL);
  const std::string text = context.ResultText();
  EXPECT_TRUE(StartsWith(text, "The Dorarer control could not be instanciated.  Please be sure that the Dorarer "
                               "ActiveX control is properly installed on this computer and then retry the "
                               "operation. OS Error = "))
      << text;
  EXPECT_FALSE(context.endedWithoutImage) << "a failure, not a cancel";
  const std::vector<std::string> lines = StatusLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end() - 1),
            (std::vector<std::string>{"Creating control ...", text, "WARNING: The DSD control could not be created",
                                      text}));
  EXPECT_TRUE(StartsWith(lines.back(), "Sensor capture disabled (0x"));
  EXPECT_EQ(TheWindow().GetInvoker(), nullptr) << "the failed bridge let the window go";
  EXPECT_FALSE(TheWindow().HasControl());
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  SaveScreen(Window(), "failure");
}

// A plate scanned while no capture waits still comes out of the scanner;
// the image is refused with a box and freed.
TEST_F(BridgeFailure, APlateWithoutACaptureIsRefusedAndFreed) {
  preferences.deviceShared = false;  // the scanner stays open after the exposure
  SetScannerScript("width=64;height=48;next=300");
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  CCaptureInterfaceDlg bridge;
  ASSERT_EQ(RunBridge(bridge), IDOK);
  DibHandle image(bridge.m_resultImage);
  ASSERT_EQ(TheWindow().GetInvoker(), nullptr);
  ASSERT_TRUE(prompts.WaitForBoxes(1));
  const PromptRecord box = prompts.Boxes()[0];
  EXPECT_EQ(box.caption, "Invalid Sevrin Capture");
  EXPECT_EQ(box.text,
            "There is currently no image capture context.  Please prepare the capture software before exposing "
            "another image.");
  const std::vector<std::string> lines = StatusLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Plate inserted", "Image scanned"}))
      << "activated without a bridge";
}

TEST_F(BridgeFailure, DestroyingTheWindowDuringAScanEndsTheExposure) {
  SetScannerScript("plate=0;scan=60000");
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  INT_PTR result = 0;
  WorkerThread worker([&] { result = bridge.DoModal(); });
  WaitUntil([&] { return HasLine("Plate inserted"); }, "the scan started");
  EXPECT_NE(ControlCalls().find("Activate(8192)"), std::string::npos);
  m_window->DestroyWindow();
  EXPECT_EQ(CaptureInterfaceWindow.load(), nullptr);
  ASSERT_TRUE(worker.WaitEnd());
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(context.ResultText(), "The scanner window was closed during the capture.");
  EXPECT_TRUE(context.done);
  EXPECT_EQ(context.resultImage.load(), nullptr);
}

// Closed after each exposure when the device is shared, unless a
// progression runs; its end closes it then.
TEST_F(BridgeFailure, ASharedDeviceStaysOpenOnlyWhileAProgressionRuns) {
  progressionActive = true;
  CCaptureInterfaceDlg bridge;
  ASSERT_EQ(RunBridge(bridge), IDOK);
  DibHandle image(bridge.m_resultImage);
  EXPECT_TRUE(TheWindow().HasControl()) << "kept for the progression's next entry";
  progressionActive = false;
  TheWindow().ReleaseSharedDevice();
  EXPECT_FALSE(TheWindow().HasControl());
  EXPECT_EQ(StatusLines().back(), "Releasing control ...");

  preferences.deviceShared = false;
  CCaptureInterfaceDlg second;
  ASSERT_EQ(RunBridge(second), IDOK);
  DibHandle secondImage(second.m_resultImage);
  TheWindow().ReleaseSharedDevice();
  EXPECT_TRUE(TheWindow().HasControl()) << "a device that is not shared stays open until unload";
}

TEST_F(BridgeFailure, AFilterThatFailsIsNamedAndTheImageStillComes) {
  const int resize = ActiveFilterList.CreateFilter(kFilterResize);
  ASSERT_GE(resize, 0);
  // Far past what an image may hold.
  static_cast<CFilter_Resize*>(ActiveFilterList.GetAt(resize))->factor = 1000.0;
  CString name;
  ActiveFilterList.GetAt(resize)->Describe(&name, nullptr);
  CCaptureInterfaceDlg bridge;
  const INT_PTR result = RunBridge(bridge);
  ActiveFilterList.RemoveAll();
  DibHandle image(bridge.m_resultImage);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(HasLine(FormatTranslated("The filter '%s' could not be applied to the image.", name.GetString())
                          .GetString()));
}

}  // namespace
