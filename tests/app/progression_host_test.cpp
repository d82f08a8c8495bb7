// Captures that go on from what the host already holds: a series it passes
// as its own list, and an endo series from one of its images. The host's
// images keep their datasets to themselves once a capture has ended.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "SelectionDialogFixture.h"
#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureInterface.h"
#include "app/CaptureParameters.h"
#include "app/CapturedImageList.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/HostSeriesImages.h"
#include "common/ScratchFolder.h"
#include "dental/TeethDefinitionSet.h"
#include "dicom/CaptureSample.h"
#include "dicom/KxDicomImageWrapper.h"
#include "host/HostCapture.h"
#include "host/HostImageList.h"
#include "host/HostWindow.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

extern "C" {
UINT __stdcall QVDLLCaptureImagesEX(const void* params, const void* paramsEx);
UINT __stdcall QVDLLCaptureImagesInto(void* images, const char* seriesUid, const void* params, const void* paramsEx);
UINT __stdcall QVDLLCaptureEndoSeriesFrom(void* base, const void* params, const void* paramsEx);
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size);
void __stdcall QVDLLSetMainWindow(HWND window);
void __stdcall QVDLLPurgeImages();
}

namespace {

using namespace uikit;

constexpr char kInvalid[] = "Invalid parameter specified to QV extension.";
constexpr char kNoSingleBase[] =
    "An internal error occurred.  There was not a single base image specified from which the new endo series will "
    "be generated.";

host::QvdllExports InProcessExports() {
  host::QvdllExports api = {};
  api.CaptureImagesEX = &QVDLLCaptureImagesEX;
  api.CaptureImagesInto = &QVDLLCaptureImagesInto;
  api.CaptureEndoSeriesFrom = &QVDLLCaptureEndoSeriesFrom;
  api.GetErrorMessage = &QVDLLGetErrorMessage;
  return api;
}

Match TeethDialog() { return Match::Dialog().Title("Select Teeth"); }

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

TEST_F(HostSeries, AnEndoSeriesStartsFromTheBasesTeethInTheScannerWindowThereIs) {
  DestroyCaptureInterface();
  request.call = host::CaptureExport::EndoSeriesFrom;
  request.modality = "CR";
  request.base = AddHostImage(request.seriesUid, 0x30);
  const UINT result = Capture();
  // The dialog that runs the series reports why it could not.
  EXPECT_EQ(result, 1u);
  EXPECT_FALSE(ErrorText().empty());
  EXPECT_EQ(CaptureTarget.forTeeth, 1u);
  EXPECT_EQ(CaptureTarget.permanentMask, 0x30u);
  EXPECT_EQ(CaptureTarget.deciduousMask, 0u);
  EXPECT_STREQ(CaptureParametersCopy.modality, "IO") << "the host's modality is replaced";
  EXPECT_EQ(CaptureInterfaceWindow.load(), nullptr) << "no scanner window made for it";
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

}  // namespace
