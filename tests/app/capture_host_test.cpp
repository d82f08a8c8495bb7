// Captures end to end as the host runs them: its blocks, its main window on
// the calling thread, the simulated scanner's plate, every dialog on the way
// driven as a user would, and the datasets drained and saved.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <set>
#include <string>

#include "app/AppSettings.h"
#include "app/CaptureInterface.h"
#include "app/CapturedImageList.h"
#include "app/HostCallbacks.h"
#include "InProcessExports.h"
#include "SelectionDialogFixture.h"
#include "controls/KCTRLPToothSelectionControl.h"
#include "dicom/KxDicomImageWrapper.h"
#include "imaging/KIPImage.h"
#include "common/ScratchFolder.h"
#include "dental/TeethDefinitionSet.h"
#include "host/HostCallbacks.h"
#include "host/HostCapture.h"
#include "host/HostDrain.h"
#include "host/HostWindow.h"
#include "kxlib/KxLib.h"
#include "resources/ScannerResources.h"
#include "resources/SelectionResources.h"
#include "dicom/KxHandles.h"
#include "dicom/KxElementHelpers.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureTiming.h"
#include "uikit/UiKit.h"

extern "C" {
int __stdcall QVDLLGetNumberOfCapturedImages();
void __stdcall QVDLLPurgeImages();
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size);
void __stdcall QVDLLSetMainWindow(HWND window);
void __stdcall QVDLLSetSafetyCacheCallback(host::ImageCallback callback);
}

namespace {

using namespace uikit;

// The simulated plate has 12 bits per pixel, which the dataset checks look for again after the
// capture.
constexpr char kPlate[] = "plate=150;scan=20;width=96;height=72;bits=12";

// The dialogs are told apart by title alone. The choice dialog keeps its title when the combined
// setting adds the teeth to it, so one match serves both.
Match TeethDialog() { return Match::Dialog().Title("Select Teeth"); }
Match ChoiceDialog() { return Match::Dialog().Title("Single Image Capture -OR- Progression Capture?"); }
Match ProgressionList() { return Match::Dialog().Title("Select Progression"); }

// Clicks the middle of a molar, where no quadrant region lies, so the click
// marks that one tooth whatever size the dialog took.
void ClickATooth(HWND dialog) {
  HWND chartWindow = GetDlgItem(dialog, IDC_TEETH_CHART);
  ASSERT_NE(chartWindow, nullptr);
  std::optional<POINT> molar;
  // The lookup runs on the chart's own thread, because MFC keeps its permanent window map per
  // thread and would find nothing from here. The point stays empty when the chart has no
  // definition loaded, which the check after it reports.
  ASSERT_TRUE(RunOnWindowThread(chartWindow, [&] {
    auto* chart = dynamic_cast<CKCTRLPToothSelectionControl*>(CWnd::FromHandlePermanent(chartWindow));
    if (chart && chart->GetDefinitionInUse()) molar = ToothPoint(*chart, 3);
  }));
  ASSERT_TRUE(molar) << "the chart shows no teeth";
  ClickAt(chartWindow, *molar);
  // Choosing one tooth ends the dialog by itself; there is no OK to press.
  EXPECT_TRUE(WaitGone(dialog)) << "the dialog did not end when the tooth was chosen";
}

class CaptureThroughHost : public ::testing::Test {
protected:
  // Runs once for all the tests, because hooks and tooth definitions do not change between them.
  // Without the definitions the chart would have no tooth to click.
  static void SetUpTestSuite() {
    // As the module does when it is loaded.
    InstallCaptureWorkflowHooks();
    TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", kPlate);
  }
  // The scanner interface is taken down here, after the last test, and not between captures.
  static void TearDownTestSuite() {
    DestroyCaptureInterface();
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", nullptr);
  }
  // Puts every setting that the tests alter back to a known value, then gives the request fresh
  // UIDs, so that datasets of different tests are never taken for one another.
  void SetUp() override {
    ASSERT_TRUE(window.Create("Host"));
    QVDLLSetMainWindow(window.Handle());
    QVDLLSetSafetyCacheCallback(&host::RecordSafetyCache);
    host::ClearRecordedCalls();
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = "CaptureHost";
    TheAppSettings.ioCaptureMotif = -1;
    TheAppSettings.combinedSelectionDialog = 0;
    TheAppSettings.captureDepth = 0;
    request.studyUid = host::NewHostUid("2");
    request.seriesUid = host::NewHostUid("3");
    request.instanceUidOrRoot = host::NewHostUid("4");
    request.nextInstanceNumber = 5;
    request.seriesNumber = 2;
  }
  // The script is restored because some tests replace it. Images are purged so the next test
  // counts from zero, and the module lets go of the host's window before that window is destroyed.
  void TearDown() override {
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", kPlate);
    QVDLLPurgeImages();
    QVDLLSetSafetyCacheCallback(nullptr);
    QVDLLSetMainWindow(nullptr);
    window.Destroy();
  }
  // Blocks until the capture ends, so the tests run it beside a function that works the dialogs.
  UINT Capture() { return host::RunCapture(api, request); }
  std::string ErrorText() {
    char text[512] = {};
    QVDLLGetErrorMessage(text, sizeof text);
    return text;
  }
  // The scanner window shows for the exposure; the plate comes by itself.
  static void SaveScannerWindow(const std::string& state) {
    HWND scanner = nullptr;
    // The window may not exist yet or may still be hidden, so both are waited for. If the wait
    // runs out, the handle can be null and no picture is taken.
    WaitUntil([&] { return (scanner = CaptureInterfaceWindow.load()) && IsWindowVisible(scanner); },
              "the scanner window shown");
    if (scanner) SaveScreen(scanner, state);
  }

  ScratchFolder folder;
  host::HostWindow window;
  host::CaptureRequest request;
  host::QvdllExports api = InProcessExports();
};

TEST_F(CaptureThroughHost, SingleImagesByEveryRouteForHumanAndAnimal) {
  struct Route {
    const char* name;
    int motif;
    UINT combined;
    const char* species;
    const char* breed;
  };
  // Motif 1 goes straight to the teeth. Motif -1 asks first: with combined at 0 the user presses a
  // button and the teeth dialog follows, with 1 the choice dialog has the chart in it.
  const Route routes[] = {
      {"motif-single-human", 1, 0, "", ""},
      {"choice-single-vet", -1, 0, "L-80700", "L-80980"},
      {"combined-human", -1, 1, "", ""},
      {"combined-vet", -1, 1, "L-80A00", ""},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    TheAppSettings.ioCaptureMotif = route.motif;
    TheAppSettings.combinedSelectionDialog = route.combined;
    request.speciesCode = route.species;
    request.breedCode = route.breed;
    host::ClearRecordedCalls();
    // 99 is none of the results the tests expect, so a capture that never returned one shows up.
    UINT result = 99;
    if (route.motif == 1) {
      RunWhileModal([&] { result = Capture(); }, [&](HWND teeth) {
        SaveScreen(teeth, std::string(route.name) + "_teeth");
        ClickATooth(teeth);
        SaveScannerWindow(std::string(route.name) + "_scanner");
      }, TeethDialog());
    } else if (route.combined) {
      RunWhileModal([&] { result = Capture(); }, [&](HWND choice) {
        // The combined dialog is given time to settle before the picture and the click, since the
        // tooth's position is read from its layout.
        Settle(choice);
        SaveScreen(choice, std::string(route.name) + "_combined");
        ClickATooth(choice);
      }, ChoiceDialog());
    } else {
      RunWhileModal([&] { result = Capture(); }, [&](HWND choice) {
        SaveScreen(choice, std::string(route.name) + "_choice");
        HWND teeth = nullptr;
        Click(choice, IDC_CHOOSE_SINGLE_IMAGE);
        // A failed check leaves this function and not the test, so the result check after the
        // capture is still needed.
        ASSERT_TRUE(WaitUntil([&] { return (teeth = Find(TeethDialog())) != nullptr; }, "the teeth dialog"));
        Settle(teeth);
        SaveScreen(teeth, std::string(route.name) + "_teeth");
        ClickATooth(teeth);
      }, ChoiceDialog());
    }
    ASSERT_EQ(result, 0u) << ErrorText();
    EXPECT_EQ(host::RecordedCalls(host::CallbackKind::SafetyCache).size(), 1u) << "once per dataset";
    // Draining takes the images off the module's list, so every route starts with none and finds
    // exactly one.
    const host::DrainResult drained =
        host::DrainCapturedImages(api, "..\\samples", std::string("captured-flow-host-") + route.name);
    ASSERT_EQ(drained.received, 1) << drained.error;
    ASSERT_EQ(drained.savedFiles.size(), 1u) << drained.error;
    Kx::Dicom::IDataset* raw = nullptr;
    ASSERT_HRESULT_SUCCEEDED(Kx_ReadDicomFile(drained.savedFiles[0].c_str(), &raw));
    Kx::Dicom::Dataset ds(raw);
    EXPECT_EQ(GetElementText(ds, 0x0020000D), request.studyUid.c_str());
    EXPECT_EQ(GetElementText(ds, 0x0020000E), request.seriesUid.c_str());
    EXPECT_EQ(GetElementText(ds, 0x00080018), request.instanceUidOrRoot.c_str());
    // The capture counts on in its own copy of the block, so the request still says 5 for every
    // route.
    EXPECT_EQ(GetElementText(ds, 0x00200013), "5");
    EXPECT_EQ(GetElementText(ds, 0x00280101), "12") << "the scanner's 12 bits kept";
    EXPECT_FALSE(GetElementText(ds, 0x00200062).IsEmpty()) << "laterality of the chosen tooth";
    Kx::Dicom::Element teeth = ds.GetElement(0x00082228);
    ASSERT_FALSE(teeth.IsEmpty());
    EXPECT_EQ(teeth.GetCount(), 1u) << "the chosen tooth";
    // The species element must be there for the two animal routes and absent for the two human
    // ones.
    EXPECT_EQ(ds.GetElement(0x00102201).IsEmpty(), route.species[0] == '\0');
    // The first image takes the host's instance UID as it stands, so the next route needs a new
    // one or two saved files would share it.
    request.instanceUidOrRoot = host::NewHostUid("4");
  }
}

TEST_F(CaptureThroughHost, CancelAtEachDialogGivesNothing) {
  struct Case {
    const char* name;
    int motif;
    UINT combined;
  };
  // One case for each place where the user can back out. The scanner case has the same settings as
  // the teeth case, but gets past the dialog and cancels at the scanner window.
  for (const Case c : {Case{"teeth", 1, 0}, Case{"choice", -1, 0}, Case{"combined", -1, 1},
                       Case{"progression-list", 2, 0}, Case{"scanner", 1, 0}}) {
    SCOPED_TRACE(c.name);
    TheAppSettings.ioCaptureMotif = c.motif;
    TheAppSettings.combinedSelectionDialog = c.combined;
    // With the other script no plate comes by itself, so the scanner window stays open until it is
    // cancelled.
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", std::string(c.name) == "scanner" ? "plate=-1" : kPlate);
    UINT result = 99;
    const Match dialog = c.motif == 1 ? TeethDialog() : c.motif == 2 ? ProgressionList() : ChoiceDialog();
    RunWhileModal([&] { result = Capture(); }, [&](HWND window) {
      Settle(window);
      if (std::string(c.name) != "scanner") {
        // Posted and not sent, so this function does not wait for the dialog to finish handling
        // it.
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ClickATooth(window);
      HWND scanner = nullptr;
      ASSERT_TRUE(WaitUntil([&] { return (scanner = CaptureInterfaceWindow.load()) && IsWindowVisible(scanner); },
                            "the scanner window"));
      SaveScreen(scanner, "waiting_for_plate");
      PostMessageA(scanner, WM_COMMAND, IDCANCEL, 0);
    }, dialog);
    // The results are kept apart: 0 is a finished capture, 1 an error, 2 a capture the user gave
    // up.
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 0);
  }
}

TEST_F(CaptureThroughHost, AScannerFailureIsAnErrorWithItsText) {
  TheAppSettings.ioCaptureMotif = 1;
  // The image file comes back cut short: the download fails.
  SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", "plate=150;scan=20;width=96;height=72;bits=12;filebytes=100");
  // Set up before the capture, because the error box appears while the capture call is still
  // running and would block it.
  Prompts prompts;
  prompts.AnswerEveryBox(IDOK);
  UINT result = 99;
  RunWhileModal([&] { result = Capture(); }, [&](HWND teeth) { ClickATooth(teeth); }, TeethDialog());
  EXPECT_EQ(result, 1u);
  EXPECT_FALSE(ErrorText().empty());
  ASSERT_EQ(prompts.Boxes().size(), 1u);
  EXPECT_EQ(prompts.Boxes()[0].caption, "Acquisition Error");
  // The user and the host must be told the same thing, so the box and the error text are compared.
  EXPECT_EQ(std::string(prompts.Boxes()[0].text.GetString()), ErrorText());
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 0);
}

TEST_F(CaptureThroughHost, AnEmptyProgressionEndsWithNothingAndAMissingOneFallsThroughToTheChoice) {
  // A host progression file that exists, and the user's choice of a progression.
  const std::string file = folder.Path() + "\\Host.Progression";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A host file that exists decides the route: the progression dialog opens at once, and no choice
  // is offered.
  request.progressionFile = file;
  // The file holds no entries: Done at once, and the capture is given up.
  UINT ended = 99;
  RunWhileModal([&] { ended = Capture(); }, [&](HWND window) {
    Prompts prompts;
    // The answer is prepared before the dialog is cancelled, since the question comes up in
    // response to that and holds the dialog until it is answered.
    prompts.AnswerNextBox(IDYES);
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
    EXPECT_EQ(prompts.Boxes()[0].caption, "No Images Have Been Acquired");
  }, Match::Dialog().Title("Progression Capture"));
  EXPECT_EQ(ended, 2u);
  // The same request with a path that does not exist, so the difference in route can come from
  // nothing else.
  request.progressionFile = file + ".missing";
  TheAppSettings.ioCaptureMotif = -1;
  UINT result = 99;
  RunWhileModal([&] { result = Capture(); }, [&](HWND choice) {
    Click(choice, IDC_CHOOSE_PROGRESSION);
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (list = Find(ProgressionList())) != nullptr; }, "the progression list"));
    Settle(list);
    SaveScreen(list, "progression_list");
    // Backing out of the list ends the whole capture with result 2; it does not return to the
    // choice.
    PostMessageA(list, WM_COMMAND, IDCANCEL, 0);
  }, ChoiceDialog());
  EXPECT_EQ(result, 2u) << "a missing host file falls through to the user's choice";
}

TEST_F(CaptureThroughHost, BlocksShorterAndLongerThanKnownAndTwoCapturesInARow) {
  TheAppSettings.ioCaptureMotif = 1;
  struct Case {
    uint32_t size;
    bool keepsSeries;
  };
  // 100 cuts the block after the study UID, 1456 is the exact size and 4000 is longer than the
  // structure. The short block comes first, so a capture after it must get its fields back.
  for (const Case c : {Case{100, false}, Case{4000, true}, Case{1456, true}}) {
    SCOPED_TRACE(c.size);
    request.blockSize = c.size;
    // The extended block is made too long in the same case, 900 against the known 480.
    request.blockExSize = c.size == 4000 ? 900 : 480;
    UINT result = 99;
    RunWhileModal([&] { result = Capture(); }, [&](HWND teeth) { ClickATooth(teeth); }, TeethDialog());
    ASSERT_EQ(result, 0u) << ErrorText();
    const host::DrainResult drained = host::DrainCapturedImages(
        api, "..\\samples",
        // Without the host's series UID the dataset is not one for the outside checks.
        (c.keepsSeries ? "captured-flow-host-block-" : "short-block-") + std::to_string(c.size));
    ASSERT_EQ(drained.savedFiles.size(), 1u) << drained.error;
    Kx::Dicom::IDataset* raw = nullptr;
    ASSERT_HRESULT_SUCCEEDED(Kx_ReadDicomFile(drained.savedFiles[0].c_str(), &raw));
    Kx::Dicom::Dataset ds(raw);
    EXPECT_EQ(GetElementText(ds, 0x0020000D), request.studyUid.c_str()) << "within the first 100 bytes";
    EXPECT_EQ(GetElementText(ds, 0x0020000E), c.keepsSeries ? request.seriesUid.c_str() : "");
    // The instance number lies beyond the first 100 bytes, so the short block leaves it at 0 and
    // not at the host's 5.
    EXPECT_EQ(GetElementText(ds, 0x00200013), c.keepsSeries ? "5" : "0");
  }
}

TEST_F(CaptureThroughHost, ImagesTheHostSavedAsItWentAreNotHandedOutAgain) {
  TheAppSettings.ioCaptureMotif = 1;
  for (int i = 0; i < 2; ++i) {
    UINT result = 99;
    RunWhileModal([&] { result = Capture(); }, [&](HWND teeth) { ClickATooth(teeth); }, TeethDialog());
    ASSERT_EQ(result, 0u) << ErrorText();
  }
  // Nothing was drained between the two captures, so both images are still held.
  ASSERT_EQ(CapturedImageList.GetCount(), 2);
  // Switched on after the captures, so neither image was offered to the host on the way.
  TheAppSettings.saveAsYouGo = 1;
  HostSaveAsYouGoCallback = reinterpret_cast<SaveAsYouGoCallback>(&host::RecordSaveAsYouGo);
  // With this answer the host says it has stored the image, which is what allows it to be dropped
  // from the list.
  host::SetSaveAsYouGoAnswer(1);
  // The image as the progression dialog holds it: the dataset's id in its extra words.
  CKIPImage shown;
  const uint64_t id = CapturedImageList.GetAt(0)->GetImageId(0);
  // The 64-bit id is split into two 32-bit words, low word first. SaveImageAsYouGo has just these
  // words to find the dataset by, as the image itself is otherwise empty.
  shown.SetExtraWords(UINT(id), UINT(id >> 32));
  EXPECT_TRUE(SaveImageAsYouGo(&CapturedImageList, &shown));
  // Callback and setting are global and TearDown does not touch them, so they are reset here.
  HostSaveAsYouGoCallback = nullptr;
  TheAppSettings.saveAsYouGo = 0;
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 1) << "the stored one is dropped";
  const host::DrainResult drained = host::DrainCapturedImages(api, "", "");
  EXPECT_EQ(drained.received, 1);
  // Still two, one from each capture: saving and draining do not send an image to the safety cache
  // again.
  EXPECT_EQ(host::RecordedCalls(host::CallbackKind::SafetyCache).size(), 2u) << "once per dataset";
}

}  // namespace
