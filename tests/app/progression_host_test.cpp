// Captures that go on from what the host already holds: a series it passes
// as its own list, and an endo series from one of its images. The host's
// images keep their datasets to themselves once a capture has ended.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "InProcessExports.h"
#include "SelectionDialogFixture.h"
#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureInterface.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/HostSeriesImages.h"
#include "app/ProgressionCaptureDlg.h"
#include "common/ScratchFolder.h"
#include "dental/TeethDefinitionSet.h"
#include "dicom/CaptureSample.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/KxElementHelpers.h"
#include "dicom/KxDicomImageWrapper.h"
#include "host/HostCallbacks.h"
#include "host/HostCapture.h"
#include "host/HostImageList.h"
#include "host/HostSession.h"
#include "host/HostWindow.h"
#include "resources/ProgressionCaptureResources.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

extern "C" {
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size);
void __stdcall QVDLLSetMainWindow(HWND window);
void __stdcall QVDLLPurgeImages();
int __stdcall QVDLLGetNumberOfCapturedImages();
void __stdcall QVDLLSetSafetyCacheCallback(host::ImageCallback callback);
void __stdcall QVDLLSetSafetyCacheDeleteCallback(host::ImageCallback callback);
}

namespace {

using namespace uikit;

constexpr char kInvalid[] = "Invalid parameter specified to QV extension.";
constexpr char kNoSingleBase[] =
    "An internal error occurred.  There was not a single base image specified from which the new endo series will "
    "be generated.";

Match TeethDialog() { return Match::Dialog().Title("Select Teeth"); }
Match ProgressionDialog() { return Match::Dialog().Title("Progression Capture"); }

class HostSeries : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallCaptureWorkflowHooks();
    TheTeethDefinitionSet.LoadFromFile(GetTeethDefinitionFilePath());
  }
  void SetUp() override {
    ASSERT_TRUE(window.Create("Host"));
    QVDLLSetMainWindow(window.Handle());
    TheAppSettings.storageFolder = folder.Path().c_str();
    TheAppSettings.storageName = "HostSeries";
    TheAppSettings.ioCaptureMotif = 1;
    TheAppSettings.combinedSelectionDialog = 0;
    request.studyUid = host::NewHostUid("2");
    request.seriesUid = host::NewHostUid("3");
    request.instanceUidOrRoot = host::NewHostUid("4");
    request.images = &images;
  }
  void TearDown() override {
    QVDLLPurgeImages();
    QVDLLSetMainWindow(nullptr);
    window.Destroy();
  }

  // An image of the series as an earlier capture left it with the host.
  host::HostImage* AddHostImage(const std::string& seriesUid, uint64_t permanentMask) {
    auto dib = sample::MakeGrayDib(32, 24, 16, 4095, 0);
    TeethSet teeth = TeethConfiguration.m_teethSet;
    teeth.permanentMask = permanentMask;
    teeth.deciduousMask = 0;
    sample::CaptureParameters params;
    params.seriesUid = seriesUid;
    params.instanceUidOrRoot = host::NewHostUid("4");
    auto wrapper = sample::BuildCapturedImage(*dib, teeth, params);
    Kx::Dicom::IDataset* dataset = wrapper->m_dataset.Get();
    dataset->AddRef();
    return images.Add(host::DatasetHandle{nullptr, dataset});
  }
  // Every dataset of the host is held by the host alone.
  void ExpectOnlyTheHostHoldsItsImages() {
    EXPECT_EQ(ExistingSeriesList.GetCount(), 0);
    for (int i = 0; i < images.Count(); ++i)
      EXPECT_EQ(host::DatasetReferences(images.At(i)->handle), images.At(i)->handle.dataset ? 1u : 0u) << i;
  }
  UINT Capture() { return host::RunCapture(api, request); }
  std::string ErrorText() {
    char text[512] = {};
    QVDLLGetErrorMessage(text, sizeof text);
    return text;
  }
  // A capture that would open the teeth dialog: what it saw of the series
  // while it ran, and its result after the user cancelled.
  UINT CancelAtTheTeethDialog(int* existingWhileOpen, const std::string& screen) {
    UINT result = 99;
    RunWhileModal([&] { result = Capture(); }, [&](HWND teeth) {
      Settle(teeth);
      // The flow waits in the dialog; its list stays as it was made.
      *existingWhileOpen = ExistingSeriesList.GetCount();
      if (!screen.empty()) SaveScreen(teeth, screen);
      PostMessageA(teeth, WM_COMMAND, IDCANCEL, 0);
    }, TeethDialog());
    return result;
  }

  ScratchFolder folder;
  host::HostWindow window;
  host::HostImageList images;
  host::CaptureRequest request;
  host::QvdllExports api = InProcessExports();
};

TEST_F(HostSeries, HostListsThatAreNoArraysAreRefusedBeforeAnythingOpens) {
  AddHostImage(request.seriesUid, 0x8);
  AddHostImage(request.seriesUid, 0x10);
  request.call = host::CaptureExport::ImagesInto;
  std::vector<host::HostImage*> withANull = {images.At(0), nullptr};
  const host::HostArrayLayout good = images.RawLayout();
  struct Case {
    const char* name;
    void (*spoil)(host::HostArrayLayout&, std::vector<host::HostImage*>&);
  } cases[] = {
      {"negative count", [](host::HostArrayLayout& l, std::vector<host::HostImage*>&) { l.count = -1; }},
      {"count past capacity", [](host::HostArrayLayout& l, std::vector<host::HostImage*>&) { l.count = l.capacity + 1; }},
      {"count past any series",
       [](host::HostArrayLayout& l, std::vector<host::HostImage*>&) { l.count = l.capacity = kMaxHostSeriesImages + 1; }},
      {"no elements", [](host::HostArrayLayout& l, std::vector<host::HostImage*>&) { l.elements = nullptr; }},
      {"a null image",
       [](host::HostArrayLayout& l, std::vector<host::HostImage*>& v) {
         l.elements = v.data();
         l.count = 2;
         l.capacity = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.RawLayout() = good;
    c.spoil(images.RawLayout(), withANull);
    // Were the list taken, the teeth dialog would open and the test hang
    // until its time-out; the refusal comes first.
    EXPECT_EQ(Capture(), 1u);
    EXPECT_EQ(ErrorText(), kInvalid);
    ExpectOnlyTheHostHoldsItsImages();
  }
  images.RawLayout() = good;
}

TEST_F(HostSeries, OnlyTheNamedSeriesJoinsWithItsImagesShown) {
  const std::string other = host::NewHostUid("3");
  AddHostImage(request.seriesUid, 0x8);
  AddHostImage(other, 0x10);
  images.Add(host::DatasetHandle{});  // an image whose dataset the host has not read
  AddHostImage(request.seriesUid, 0x20);
  ASSERT_TRUE(CollectHostSeriesImages(images.Layout(), request.seriesUid.c_str()));
  ASSERT_EQ(ExistingSeriesList.GetCount(), 2);
  const int hostIndex[] = {0, 3};
  for (int i = 0; i < 2; ++i) {
    CKxDicomImageWrapper* joined = ExistingSeriesList.GetAt(i);
    EXPECT_NE(static_cast<void*>(joined), images.At(hostIndex[i])) << "the host's object is not the module's";
    EXPECT_EQ(static_cast<void*>(joined->m_dataset.Get()), images.At(hostIndex[i])->handle.dataset);
    EXPECT_NE(joined->GetImage(0), nullptr) << "shown in its tile";
  }
  ReleaseHostSeriesImages();
  ExpectOnlyTheHostHoldsItsImages();

  host::HostImageList empty;
  EXPECT_TRUE(CollectHostSeriesImages(empty.Layout(), request.seriesUid.c_str())) << "a list with nothing in it";
  EXPECT_EQ(ExistingSeriesList.GetCount(), 0);
}

TEST_F(HostSeries, ACaptureIntoASeriesHoldsItsImagesOnlyWhileItRuns) {
  AddHostImage(request.seriesUid, 0x8);
  AddHostImage(host::NewHostUid("3"), 0x10);
  AddHostImage(request.seriesUid, 0x20);
  request.call = host::CaptureExport::ImagesInto;
  int existing = -1;
  EXPECT_EQ(CancelAtTheTeethDialog(&existing, "into_series_teeth"), 2u);
  EXPECT_EQ(existing, 2);
  ExpectOnlyTheHostHoldsItsImages();

  // Without a list or a series UID it is a plain capture.
  struct Case {
    const char* name;
    host::HostImageList* list;
    std::string series;
  };
  for (const Case& c : {Case{"no list", nullptr, request.seriesUid}, Case{"no series", &images, ""},
                        Case{"another series", &images, host::NewHostUid("3")}}) {
    SCOPED_TRACE(c.name);
    request.images = c.list;
    request.seriesUid = c.series;
    existing = -1;
    EXPECT_EQ(CancelAtTheTeethDialog(&existing, ""), 2u);
    EXPECT_EQ(existing, 0);
  }
  ExpectOnlyTheHostHoldsItsImages();
}

TEST_F(HostSeries, AnEndoSeriesWithoutABaseIsAPlainCapture) {
  request.call = host::CaptureExport::EndoSeriesFrom;
  request.base = nullptr;
  int existing = -1;
  EXPECT_EQ(CancelAtTheTeethDialog(&existing, "endo_without_base_teeth"), 2u);
  EXPECT_EQ(existing, 0);
}

TEST_F(HostSeries, AnEndoSeriesStartsFromTheBasesTeethWithoutMakingAScannerWindow) {
  DestroyCaptureInterface();
  request.call = host::CaptureExport::EndoSeriesFrom;
  request.modality = "CR";
  request.base = AddHostImage(request.seriesUid, 0x30);
  QVDLLSetSafetyCacheDeleteCallback(&host::RecordSafetyCacheDelete);
  host::ClearRecordedCalls();
  UINT result = 99;
  RunWhileModal([&] { result = Capture(); }, [&](HWND dialog) {
    Settle(dialog);
    SaveScreen(dialog, "endo_base_copy");
    EXPECT_EQ(CaptureTarget.forTeeth, 1u);
    EXPECT_EQ(CaptureTarget.permanentMask, 0x30u);
    EXPECT_EQ(CaptureTarget.deciduousMask, 0u);
    EXPECT_STREQ(CaptureParametersCopy.modality, "IO") << "the host's modality is replaced";
    EXPECT_EQ(CaptureInterfaceWindow.load(), nullptr) << "no scanner window made for it";
    // Done with only the copy of the base: nothing to hand over.
    PostMessageA(dialog, WM_COMMAND, IDC_PROGRESSION_DONE, 0);
  }, ProgressionDialog());
  QVDLLSetSafetyCacheDeleteCallback(nullptr);
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(host::RecordedCalls(host::CallbackKind::SafetyCacheDelete).size(), 1u) << "the copy leaves the cache";
  ExpectOnlyTheHostHoldsItsImages();

  host::HostImage* unread = images.Add(host::DatasetHandle{});
  request.base = unread;
  EXPECT_EQ(Capture(), 1u);
  EXPECT_EQ(ErrorText(), "The base image could not be read.");
}

TEST_F(HostSeries, AnEndoSeriesNeedsExactlyOneBase) {
  ExistingSeriesList.RemoveAllWithoutDeleting();
  EXPECT_EQ(CaptureEndoSeries(), 1u);
  EXPECT_EQ(ErrorText(), kNoSingleBase);
  AddHostImage(request.seriesUid, 0x8);
  AddHostImage(request.seriesUid, 0x10);
  ASSERT_TRUE(CollectHostSeriesImages(images.Layout(), request.seriesUid.c_str()));
  ASSERT_EQ(ExistingSeriesList.GetCount(), 2);
  AssignLastErrorText("");
  EXPECT_EQ(CaptureEndoSeries(), 1u);
  EXPECT_EQ(ErrorText(), kNoSingleBase);
  ReleaseHostSeriesImages();
  ExpectOnlyTheHostHoldsItsImages();
}


// ---- Whole progressions through the host, with the simulated scanner

// The simulated operator puts in a plate each time the scanner is opened.
constexpr char kPlates[] = "plate=100;scan=20;width=96;height=72;bits=12";

std::string BinProgression(const char* name) { return host::ProgramFolder() + "\\Bin\\" + name + ".Progression"; }

CProgressionCaptureDlg* DialogOf(HWND window) {
  return dynamic_cast<CProgressionCaptureDlg*>(CWnd::FromHandlePermanent(window));
}

// What the dialog holds, read on its own thread.
struct DialogState {
  int images = 0;
  bool running = false;
  bool stripMode = false;
  int tilesWithExistingImages = 0;
};

DialogState ReadDialog(HWND window) {
  DialogState state;
  RunOnWindowThread(window, [&] {
    CProgressionCaptureDlg* dialog = DialogOf(window);
    if (!dialog) return;
    state.images = dialog->m_images.GetCount();
    state.running = dialog->IsCaptureRunning() != FALSE;
    state.stripMode = dialog->m_toothProgressionMode != 0;
    for (int i = 0; i < dialog->m_layout.GetTileCount(); ++i) {
      CArray<CKIPImage*> shown;
      dialog->m_tracker.GetTileImages(dialog->m_layout.GetTile(i)->GetID(), &shown);
      for (int k = 0; k < shown.GetSize(); ++k) {
        if (IsExistingSeriesImage(shown[k])) {
          ++state.tilesWithExistingImages;
          break;
        }
      }
    }
  });
  return state;
}

// A click on the command's entry in the dialog's button list.
void ClickCommand(HWND window, UINT command) {
  RECT rect = {};
  RunOnWindowThread(window, [&] {
    CProgressionCaptureDlg* dialog = DialogOf(window);
    for (int i = 0; dialog && i < dialog->m_buttonList.GetEntryCount(); ++i) {
      const KCTRLPGraphicButtonListEntry* entry = dialog->m_buttonList.GetEntry(i);
      if (entry->id == command && entry->enabled) rect = entry->itemRect;
    }
  });
  ASSERT_FALSE(IsRectEmpty(&rect)) << "command " << command << " is not there to click";
  ClickAt(GetDlgItem(window, IDC_PROGRESSION_BUTTON_LIST), Centre(rect));
}

bool WaitForImages(HWND window, int count) {
  return WaitUntil([&] {
    const DialogState state = ReadDialog(window);
    return state.images >= count && !state.running;
  }, "the dialog's images");
}

// An entry's teeth as the capture records them: the configured numbering
// and the patient's chart.
TeethSet AsCaptured(const TeethSet& entry) {
  TeethSet teeth = TeethConfiguration.m_teethSet;
  teeth.chartType = GetPatientTeethSpecies();
  teeth.permanentMask = entry.permanentMask;
  teeth.deciduousMask = entry.deciduousMask;
  return teeth;
}

// The Patient Orientation a dataset of these teeth carries once its missing
// attributes are filled.
CString OrientationAsStored(const TeethSet& teeth) {
  CKxDicomImageWrapper scratch;
  scratch.m_dataset = Kx::Dicom::Dataset();
  scratch.SetElementText(0x00200020, TeethToPatientOrientation(&teeth), false);
  FillMissingImageAttributes(scratch.m_dataset);
  return GetElementText(scratch.m_dataset, 0x00200020, true);
}

class ProgressionThroughHost : public HostSeries {
protected:
  static void SetUpTestSuite() {
    HostSeries::SetUpTestSuite();
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", kPlates);
  }
  static void TearDownTestSuite() {
    DestroyCaptureInterface();
    SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", nullptr);
  }
  void SetUp() override {
    HostSeries::SetUp();
    TheAppSettings.showPreview = 0;
    TheAppSettings.saveAsYouGo = 0;
    TheAppSettings.showLayouts = 0;
    TheAppSettings.progressionCaptureDlgRect = {};
    TheAppSettings.captureDepth = 0;
    request.nextInstanceNumber = 5;
    request.seriesNumber = 2;
    request.images = nullptr;
    request.progressionFile = BinProgression("Bite-Wings");
    ASSERT_TRUE(progression.LoadFromFile(request.progressionFile.c_str()));
    QVDLLSetSafetyCacheCallback(&host::RecordSafetyCache);
    host::ClearRecordedCalls();
    // A scanner kept open through the progression would wait for plates the
    // simulated operator puts in only at an open; let go after each exposure.
    SetCaptureWorkflowHooks(nullptr);
  }
  void TearDown() override {
    InstallCaptureWorkflowHooks();
    QVDLLSetSafetyCacheCallback(nullptr);
    HostSeries::TearDown();
  }
  int Entries() const { return progression.m_entries.GetSize(); }
  // Saves what the dialog shows; then Done ends it with nothing to ask.
  static void SaveAndFinish(HWND dialog, const std::string& screen) {
    Settle(dialog);
    SaveScreen(dialog, screen);
    Prompts prompts;
    ClickCommand(dialog, IDC_PROGRESSION_DONE);
    EXPECT_TRUE(WaitGone(dialog));
  }
  // The capture with the progression dialog driven as drive says.
  UINT RunProgression(const std::function<void(HWND)>& drive) {
    UINT result = 99;
    RunWhileModal([&] { result = Capture(); }, [&](HWND dialog) {
      Settle(dialog);
      drive(dialog);
    }, ProgressionDialog());
    return result;
  }
  // What the host received, in order, saved for the outside checks when
  // prefix is given; each dataset is the host's alone.
  std::vector<Kx::Dicom::Dataset> Drain(const std::string& prefix) {
    host::HostImageList kept;
    const host::DrainResult drained =
        host::DrainCapturedImages(api, prefix.empty() ? "" : "..\\samples", prefix, &kept);
    EXPECT_TRUE(drained.error.empty()) << drained.error;
    std::vector<Kx::Dicom::Dataset> datasets;
    for (int i = 0; i < kept.Count(); ++i) {
      EXPECT_EQ(host::DatasetReferences(kept.At(i)->handle), 1u) << "the module still holds dataset " << i;
      datasets.emplace_back(static_cast<Kx::Dicom::IDataset*>(kept.At(i)->handle.dataset));
    }
    return datasets;
  }

  CKSPToothProgression progression;
};

TEST_F(ProgressionThroughHost, AWholeProgressionGivesOneDatasetPerEntryInOrderInBothModes) {
  ASSERT_GT(Entries(), 1);
  for (const UINT layouts : {0u, 1u}) {
    const std::string mode = layouts ? "layout" : "strip";
    SCOPED_TRACE(mode);
    TheAppSettings.showLayouts = layouts;
    request.instanceUidOrRoot = host::NewHostUid("4");
    host::ClearRecordedCalls();
    const UINT result = RunProgression([&](HWND dialog) {
      EXPECT_EQ(ReadDialog(dialog).stripMode, layouts == 0);
      SaveScreen(dialog, mode + "_ready");
      ClickCommand(dialog, IDC_PROGRESSION_START);
      ASSERT_TRUE(WaitForImages(dialog, Entries()));
      SaveAndFinish(dialog, mode + "_every_entry");
    });
    ASSERT_EQ(result, 0u) << ErrorText();
    EXPECT_EQ(int(host::RecordedCalls(host::CallbackKind::SafetyCache).size()), Entries());
    const auto datasets = Drain("captured-progression-" + mode);
    ASSERT_EQ(int(datasets.size()), Entries());
    std::set<std::string> instances;
    for (int i = 0; i < Entries(); ++i) {
      SCOPED_TRACE(i);
      const Kx::Dicom::Dataset& ds = datasets[i];
      const TeethSet entry = AsCaptured(progression.m_entries[i].teeth);
      EXPECT_EQ(GetTeethFromDataset(ds).permanentMask, entry.permanentMask);
      EXPECT_EQ(GetElementText(ds, 0x00200062), TeethToImageLaterality(&entry));
      EXPECT_EQ(GetElementText(ds, 0x00200020, true), OrientationAsStored(entry));
      EXPECT_EQ(GetElementText(ds, 0x0008103E), progression.m_name) << "series description";
      EXPECT_EQ(GetElementText(ds, 0x00200013), std::to_string(5 + i).c_str()) << "instance number";
      EXPECT_EQ(GetElementText(ds, 0x0020000E), request.seriesUid.c_str());
      instances.insert(GetElementText(ds, 0x00080018).GetString());
    }
    EXPECT_EQ(int(instances.size()), Entries()) << "distinct SOP Instance UIDs";
    EXPECT_EQ(GetElementText(datasets[0], 0x00080018), request.instanceUidOrRoot.c_str()) << "the host's for the first";
  }
}

TEST_F(ProgressionThroughHost, ARetakenEntryKeepsBothImagesAndMarksTheFirst) {
  const UINT result = RunProgression([&](HWND dialog) {
    ClickCommand(dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(WaitForImages(dialog, Entries()));
    // The last entry stays selected when the sequence ends; take it again.
    ClickCommand(dialog, IDC_PROGRESSION_TAKE);
    ASSERT_TRUE(WaitForImages(dialog, Entries() + 1));
    SaveAndFinish(dialog, "retaken");
  });
  ASSERT_EQ(result, 0u) << ErrorText();
  const auto datasets = Drain("captured-progression-retake");
  ASSERT_EQ(int(datasets.size()), Entries() + 1);
  int retaken = 0;
  for (const auto& ds : datasets) retaken += GetElementText(ds, 0x00080008, true).Find("RETAKEN") >= 0;
  EXPECT_EQ(retaken, 1);
  const auto& last = progression.m_entries[Entries() - 1].teeth;
  EXPECT_EQ(GetTeethFromDataset(datasets.back()).permanentMask, last.permanentMask);
  EXPECT_EQ(GetTeethFromDataset(datasets[Entries() - 1]).permanentMask, last.permanentMask);
}

TEST_F(ProgressionThroughHost, DoneAndCancelWithAndWithoutImages) {
  // Done at once: the question, No keeps the dialog, Yes ends it with nothing.
  UINT result = RunProgression([&](HWND dialog) {
    Prompts prompts;
    prompts.AnswerNextBox(IDNO).AnswerNextBox(IDYES);
    ClickCommand(dialog, IDC_PROGRESSION_DONE);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
    EXPECT_EQ(prompts.Boxes()[0].caption, "No Images Have Been Acquired");
    EXPECT_TRUE(IsWindow(dialog));
    // Escape, the window's cancel, asks the same.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(prompts.WaitForBoxes(2));
    EXPECT_TRUE(WaitGone(dialog));
  });
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 0);

  // Stopped after the first entries: the images taken reach the host.
  int taken = 0;
  result = RunProgression([&](HWND dialog) {
    ClickCommand(dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(WaitUntil([&] { return ReadDialog(dialog).images >= 1; }, "a first image"));
    PostMessageA(dialog, WM_COMMAND, IDC_PROGRESSION_STOP, 0);
    ASSERT_TRUE(WaitUntil([&] { return !ReadDialog(dialog).running; }, "the stop"));
    taken = ReadDialog(dialog).images;
    Settle(dialog);
    SaveScreen(dialog, "stopped");
    Prompts prompts;
    prompts.AnswerNextBox(IDYES);
    ClickCommand(dialog, IDC_PROGRESSION_DONE);
    ASSERT_TRUE(prompts.WaitForBoxes(1));
    EXPECT_EQ(prompts.Boxes()[0].caption, "Not All Entries Have Images");
    EXPECT_TRUE(WaitGone(dialog));
  });
  ASSERT_EQ(result, 0u) << ErrorText();
  ASSERT_LT(taken, Entries());
  const auto datasets = Drain("");
  EXPECT_EQ(int(datasets.size()), taken);
}

TEST_F(ProgressionThroughHost, ACaptureIntoASeriesShowsItsImagesInTheirTiles) {
  TheAppSettings.showLayouts = 1;
  // The host's series holds an image for the first two entries.
  AddHostImage(request.seriesUid, progression.m_entries[0].teeth.permanentMask);
  AddHostImage(request.seriesUid, progression.m_entries[1].teeth.permanentMask);
  AddHostImage(host::NewHostUid("3"), progression.m_entries[2].teeth.permanentMask);
  request.call = host::CaptureExport::ImagesInto;
  request.images = &images;
  const UINT result = RunProgression([&](HWND dialog) {
    EXPECT_EQ(ReadDialog(dialog).tilesWithExistingImages, 2);
    SaveScreen(dialog, "into_series");
    // Start takes the selected tile, the first, then the tiles left without an image.
    ClickCommand(dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(WaitForImages(dialog, Entries() - 1));
    EXPECT_EQ(ReadDialog(dialog).images, Entries() - 1);
    SaveAndFinish(dialog, "into_series_every_tile");
  });
  ASSERT_EQ(result, 0u) << ErrorText();
  const auto datasets = Drain("captured-progression-into");
  ASSERT_EQ(int(datasets.size()), Entries() - 1);
  const int entryOf[] = {0, 2, 3};
  for (int i = 0; i < int(datasets.size()) && i < 3; ++i)
    EXPECT_EQ(GetTeethFromDataset(datasets[i]).permanentMask,
              progression.m_entries[entryOf[i]].teeth.permanentMask);
  ExpectOnlyTheHostHoldsItsImages();
}

TEST_F(ProgressionThroughHost, AnEndoSeriesFromAHostImageBeginsWithItsCopy) {
  ASSERT_TRUE(CreateCaptureInterface()) << "a scanner window of an earlier capture";
  request.call = host::CaptureExport::EndoSeriesFrom;
  request.progressionFile.clear();
  request.base = AddHostImage(request.seriesUid, 0x8);
  const std::string baseInstance = GetElementText(
      Kx::Dicom::Dataset(static_cast<Kx::Dicom::IDataset*>(request.base->handle.dataset)), 0x00080018).GetString();
  const UINT result = RunProgression([&](HWND dialog) {
    EXPECT_TRUE(ReadDialog(dialog).stripMode);
    EXPECT_EQ(ReadDialog(dialog).images, 1) << "the copy of the base";
    ClickCommand(dialog, IDC_PROGRESSION_START);
    // A continuous entry goes on until stopped.
    ASSERT_TRUE(WaitUntil([&] { return ReadDialog(dialog).images >= 3; }, "two exposures"));
    PostMessageA(dialog, WM_COMMAND, IDC_PROGRESSION_STOP, 0);
    ASSERT_TRUE(WaitUntil([&] { return !ReadDialog(dialog).running; }, "the stop"));
    // Continuous entries need no image of their own: nothing to ask.
    SaveAndFinish(dialog, "endo_series");
  });
  ASSERT_EQ(result, 0u) << ErrorText();
  const auto datasets = Drain("captured-progression-endo");
  ASSERT_GE(datasets.size(), 3u);
  CString referenced;
  EXPECT_TRUE(IsDerivedImage(datasets[0], &referenced));
  EXPECT_EQ(std::string(referenced.GetString()), baseInstance) << "the copy names its source";
  for (const auto& ds : datasets) EXPECT_EQ(GetTeethFromDataset(ds).permanentMask, 0x8u);
  ExpectOnlyTheHostHoldsItsImages();
}

TEST_F(ProgressionThroughHost, TheScannerStaysOpenThroughTheProgressionAsTheModuleRunsIt) {
  // The module's own hooks: the scanner is kept open from entry to entry and
  // the operator puts each next plate in once the module is ready for it.
  // The operator waits well past the module's own pause between entries; the
  // scanner is closed at the end, before the plate put in after the last.
  InstallCaptureWorkflowHooks();
  SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", "plate=100;scan=20;next=2500;width=96;height=72;bits=12");
  const UINT result = RunProgression([&](HWND dialog) {
    ClickCommand(dialog, IDC_PROGRESSION_START);
    ASSERT_TRUE(WaitForImages(dialog, Entries()));
    SaveAndFinish(dialog, "kept_open");
  });
  DestroyCaptureInterface();
  SetEnvironmentVariableA("SEVRIN_DSD_SCRIPT", kPlates);
  ASSERT_EQ(result, 0u) << ErrorText();
  EXPECT_EQ(int(Drain("").size()), Entries());
}

}  // namespace
