// What the scanner itself reports while a bridge holds the window, what
// goes wrong with it, and the window's setup buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "ScannerFixture.h"
#include "resources/ScannerResources.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using ScannerEvents = CaptureTest;

// Runs a bridge with a record on a worker until seen holds, then stops it.
void RunUntil(const std::function<bool()>& seen, const char* what) {
  // The context is declared first and so destroyed last, after the worker and the bridge that use
  // its address.
  TestContext context;
  CCaptureInterfaceDlg bridge;
  bridge.m_context = &context;
  // DoModal occupies its thread for the whole run, so it goes to a worker while this thread
  // watches for the condition.
  WorkerThread worker([&] { bridge.DoModal(); });
  WaitUntil(seen, what);
  // The flag goes up before the wait, because the worker ends only when DoModal returns. A failed
  // ASSERT here leaves just this helper, and the calling test goes on.
  context.stop = true;
  ASSERT_TRUE(worker.WaitEnd());
}

TEST_F(ScannerEvents, HardwareStatusesBecomeStatusLines) {
  SetScannerScript("plate=-1;disconnect=0;reconnect=30");
  // Waiting for the last of the four lines means the earlier three can be checked for order once
  // the bridge has stopped.
  RunUntil([&] { return HasLine("Hardware connected"); }, "the reconnection");
  EXPECT_TRUE(InOrder(StatusLines(), {"Initializing hardware ...", "Hardware initialized", "Hardware disconnected!",
                                       "Hardware connected"}));
}

// A scanner that cannot be opened is only reported: it may still come.
TEST_F(ScannerEvents, AScannerThatCannotBeOpenedIsReportedAndTheWindowWaits) {
  SetScannerScript("plate=-1;fail.configure=4");
  RunUntil([&] { return PanelText() == "Sensor Ready\nDorarer"; }, "the sensor ready");
  const std::vector<std::string> lines = StatusLines();
  const auto opening = std::find(lines.begin(), lines.end(), "Initializing hardware ...");
  // This has to be an ASSERT: stepping on from end() in the next line would be undefined.
  ASSERT_NE(opening, lines.end());
  EXPECT_EQ(*(opening + 1), "There is already another instance of the Dorarer driver running.");
}

TEST_F(ScannerEvents, AScanThatCannotBeActivatedIsShown) {
  SetScannerScript("plate=0;fail.activate=13");
  Prompts prompts;
  // The answer is queued before the bridge starts, so the box finds it ready when it comes up on
  // the worker.
  prompts.AnswerNextBox(IDOK);
  RunUntil([&] { return prompts.Boxes().size() == 1; }, "the activation error");
  EXPECT_EQ(prompts.Boxes()[0].caption, "Scan Activation Error");
  EXPECT_EQ(prompts.Boxes()[0].text, "The scanner could not be activated. The scanner is in an error state.");
}

// The control is destroyed all the same, so the next exposure opens it afresh.
TEST_F(ScannerEvents, AScannerThatCannotBeClosedIsShownAndLetGo) {
  SetScannerScript("width=64;height=48;fail.close=16");
  Prompts prompts;
  prompts.AnswerNextBox(IDOK);
  CCaptureInterfaceDlg bridge;
  ASSERT_EQ(RunBridge(bridge), IDOK);
  DibHandle image(bridge.m_resultImage);
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(prompts.Boxes()[0].caption, "Close Dorarer Warning");
  EXPECT_EQ(prompts.Boxes()[0].text,
            "The scanner connection could not be closed. You cannot close this interface until the following error "
            "is corrected: An I/O driver error occurred.");
  const std::vector<std::string> lines = StatusLines();
  // Just the last two lines are compared, since the capture has put its own lines before them.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Releasing control ...", "Error releasing control"}));
  EXPECT_FALSE(TheWindow().HasControl());
}

TEST_F(ScannerEvents, SetupButtonsOpenTheScannersOwnSetup) {
  preferences.deviceShared = false;  // the control stays for the buttons
  CCaptureInterfaceDlg bridge;
  ASSERT_EQ(RunBridge(bridge), IDOK);
  DibHandle image(bridge.m_resultImage);
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  Click(Window(), IDC_CAPTURE_SETUP);
  EXPECT_NE(ControlCalls().find("ShowSetup(0)"), std::string::npos);

  Prompts prompts;
  // Answers are used in order: No for the first click on the advanced button, Yes for the second.
  prompts.AnswerNextBox(IDNO).AnswerNextBox(IDYES);
  Click(Window(), IDC_CAPTURE_ADVANCED_SETUP);
  // The name is searched without an argument, so a call with any argument would fail here. The
  // earlier "ShowSetup(0)" does not contain it.
  EXPECT_EQ(ControlCalls().find("ShowAdvancedSetup"), std::string::npos) << "No keeps the options closed";
  Click(Window(), IDC_CAPTURE_ADVANCED_SETUP);
  EXPECT_NE(ControlCalls().find("ShowAdvancedSetup(0)"), std::string::npos);
  ASSERT_EQ(prompts.Boxes().size(), 2u);
  EXPECT_EQ(prompts.Boxes()[0].caption, "Advanced Options Warning");
}

TEST_F(ScannerEvents, SetupWithoutAScannerLeavesOnlyTheText) {
  // Clearing the text first proves that the message found below comes from this click.
  AssignLastErrorText("");
  TheWindow().ShowWindow(SW_SHOWNOACTIVATE);
  Click(Window(), IDC_CAPTURE_SETUP);
  // The expected sentence is exactly 46 characters long, so whatever follows it is ignored.
  EXPECT_EQ(GetLastErrorText().Left(46), "The Dorarer control could not be instanciated.");
  // A fresh window already has one line, so a count of one means the click added none.
  EXPECT_EQ(StatusLines().size(), 1u);
}

}  // namespace
