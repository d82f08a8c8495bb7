// The capture flow's own pieces, in the process: the host's blocks by the
// size rule, the dataset of each captured image as the flow builds it, and
// the texts that describe what a capture is for.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CaptureFlow.h"
#include "app/CaptureParameters.h"
#include "app/CaptureTargetText.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/HostCallbacks.h"
#include "dicom/CaptureSample.h"
#include "dicom/DicomUid.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "dicom/KxElementHelpers.h"
#include "display/KIPImageViewerControlFullScreenDialog.h"
#include "display/KLPLayoutTile.h"
#include "imaging/KIPImage.h"
#include "imaging/PackedDIB.h"
#include "kxlib/KxLib.h"
#include "support/Translator.h"
#include "uikit/UiKit.h"

namespace {

constexpr char kStudyUid[] = "1.2.826.0.1.3680043.10.1435.2.21";
constexpr char kSeriesUid[] = "1.2.826.0.1.3680043.10.1435.3.21";
constexpr char kHostInstanceUid[] = "1.2.826.0.1.3680043.10.1435.4.21.1";

// The buffer is never smaller than the structure, so the full record can be written even when
// cbSize claims 100 bytes. The fields past cbSize are therefore filled in too, and a copy that
// ignored the size would show them. With 3000 the bytes after the structure are zeros.
std::vector<uint8_t> HostBlock(uint32_t cbSize) {
  std::vector<uint8_t> block(std::max<uint32_t>(cbSize, sizeof(CaptureParameters)), 0);
  CaptureParameters p = {};
  p.cbSize = cbSize;
  std::strcpy(p.modality, "IO");
  std::strcpy(p.studyInstanceUid, kStudyUid);
  std::strcpy(p.seriesInstanceUid, kSeriesUid);
  std::strcpy(p.sopInstanceUidOrRoot, kHostInstanceUid);
  p.nextInstanceNumber = 7;
  p.seriesNumber = 4;
  std::memcpy(block.data(), &p, sizeof p);
  return block;
}

// The extended block carries its own size and, apart from that, just the two codes. Two empty
// strings stand for a human patient in these tests.
std::vector<uint8_t> HostBlockEx(const char* species, const char* breed) {
  std::vector<uint8_t> block(sizeof(CaptureParametersEx), 0);
  CaptureParametersEx ex = {};
  ex.cbSize = sizeof ex;
  std::strcpy(ex.speciesCode, species);
  std::strcpy(ex.breedCode, breed);
  std::memcpy(block.data(), &ex, sizeof ex);
  return block;
}

TEST(CaptureBlocks, CopiedByTheSizeRuleAndTerminated) {
  struct Case {
    uint32_t cbSize;
    bool hasStudy, hasSeries, hasNumbers;
  };
  // At 100 bytes the cut falls inside the study UID's field but after its 32 characters, so that
  // UID survives whole while the series UID and the numbers stay empty. 3000 is a host with a
  // longer structure than ours: the known part is taken and the rest ignored.
  const Case cases[] = {{100, true, false, false}, {sizeof(CaptureParameters), true, true, true}, {3000, true, true, true}};
  for (const Case& c : cases) {
    auto block = HostBlock(c.cbSize);
    // Left over on purpose, as if from an earlier capture, so that the check for an empty target
    // below means something.
    CaptureTarget.forTeeth = 1;
    CopyCaptureParameters(block.data(), nullptr);
    SCOPED_TRACE(c.cbSize);
    // The copies report their own full sizes, whatever the host's block said, and even when no
    // extended block was passed.
    EXPECT_EQ(CaptureParametersCopy.cbSize, 1456u);
    EXPECT_EQ(CaptureParametersExCopy.cbSize, 480u);
    EXPECT_EQ(std::string(CaptureParametersCopy.studyInstanceUid), c.hasStudy ? kStudyUid : "");
    EXPECT_EQ(std::string(CaptureParametersCopy.seriesInstanceUid), c.hasSeries ? kSeriesUid : "");
    EXPECT_EQ(CaptureParametersCopy.nextInstanceNumber, c.hasNumbers ? 7u : 0u);
    EXPECT_EQ(CaptureTarget.forTeeth, 0u) << "every capture starts from an empty target";
  }
  // Fields the host filled to the last byte are cut, never read past.
  std::vector<uint8_t> full(sizeof(CaptureParameters), 'X');
  // The size is written over the first four filler bytes, since the size rule reads it before
  // anything else.
  const uint32_t size = sizeof(CaptureParameters);
  std::memcpy(full.data(), &size, 4);
  std::vector<uint8_t> fullEx(sizeof(CaptureParametersEx), 'Y');
  const uint32_t sizeEx = sizeof(CaptureParametersEx);
  std::memcpy(fullEx.data(), &sizeEx, 4);
  CopyCaptureParameters(full.data(), fullEx.data());
  // Each length is the field's size less one for the terminator: 31 of 32, 127 of 128, 1027 of
  // 1028.
  EXPECT_EQ(std::strlen(CaptureParametersCopy.modality), 31u);
  EXPECT_EQ(std::strlen(CaptureParametersCopy.studyInstanceUid), 127u);
  EXPECT_EQ(std::strlen(CaptureParametersCopy.sopInstanceUidOrRoot), 127u);
  EXPECT_EQ(std::strlen(CaptureParametersCopy.progressionFile), 1027u);
  EXPECT_EQ(std::strlen(CaptureParametersExCopy.speciesCode), 31u);
  EXPECT_EQ(std::strlen(CaptureParametersExCopy.breedCode), 31u);
}

// Filled by the callback in call order. The pointers are borrowed: the images belong to the list
// once they are added.
std::vector<CKxDicomImageWrapper*> cachedImages;
// The callback is a plain function without a context argument, so it reaches the fixture's list
// through this global, which SetUp points at the current one.
CKxDicomImageWrapperList* listUnderTest = nullptr;
void __stdcall RecordCache(CKxDicomImageWrapper* image) {
  // Complete, and not on the list yet.
  EXPECT_FALSE(image->m_dataset.GetElement(0x7FE00010).IsEmpty());
  EXPECT_FALSE(listUnderTest->Contains(image));
  cachedImages.push_back(image);
}

class CapturedImages : public ::testing::Test {
protected:
  void SetUp() override {
    cachedImages.clear();
    listUnderTest = &list;
    HostSafetyCacheCallback = &RecordCache;
  }
  // The callback goes first, then the images. The capture depth is put back because the samples
  // test writes to the global settings.
  void TearDown() override {
    HostSafetyCacheCallback = nullptr;
    list.DeleteAll();
    TheAppSettings.captureDepth = 0;
  }
  // The 64-bit tooth mask travels as two 32-bit halves, low half first: tooth bit 8 becomes 256
  // and 0, and bit 32 would become 0 and 1. The result is nonzero when the image was added and 0
  // when it was not.
  uint64_t Add(const sample::Dib& dib, uint64_t permanent) {
    return AddCapturedImage(&list, dib.handle, uint32_t(permanent), uint32_t(permanent >> 32), 0, 0, nullptr,
                            nullptr);
  }
  CKxDicomImageWrapperList list;
};

TEST_F(CapturedImages, EachImageGetsTheNextNumberAndItsOwnInstanceUid) {
  auto block = HostBlock(sizeof(CaptureParameters));
  CopyCaptureParameters(block.data(), nullptr);
  // 16 bits per pixel with a highest value of 4095, which is why the stored bits are expected to
  // be 12 and not 16.
  auto dib = sample::MakeGrayDib(40, 30, 16, 4095, 20000);
  std::set<std::string> uids;
  for (int i = 0; i < 3; ++i) EXPECT_NE(Add(*dib, uint64_t{1} << (8 + i)), 0u);
  ASSERT_EQ(list.GetCount(), 3);
  ASSERT_EQ(cachedImages.size(), 3u) << "the safety cache once per dataset";
  for (int i = 0; i < 3; ++i) {
    const Kx::Dicom::Dataset& ds = list.GetAt(i)->m_dataset;
    EXPECT_EQ(cachedImages[size_t(i)], list.GetAt(i));
    // The host's next number is 7, so the three images get 7, 8 and 9, and the counter in the
    // copied block stands at 10 afterwards.
    EXPECT_EQ(GetElementText(ds, 0x00200013), CString(std::to_string(7 + i).c_str()));
    EXPECT_EQ(GetElementText(ds, 0x00200011), "4");
    EXPECT_EQ(GetElementText(ds, 0x0020000D), kStudyUid);
    EXPECT_EQ(GetElementText(ds, 0x0020000E), kSeriesUid);
    EXPECT_EQ(GetElementText(ds, 0x00080060), "IO");
    EXPECT_EQ(GetElementText(ds, 0x00280101), "12");
    CString uid = GetElementText(ds, 0x00080018);
    EXPECT_TRUE(IsValidDicomUID(uid));
    uids.insert(uid.GetString());
    if (i == 0) EXPECT_EQ(uid, kHostInstanceUid) << "the host's UID names the first image";
  }
  EXPECT_EQ(uids.size(), 3u) << "never a repeated SOP Instance UID";
  EXPECT_EQ(CaptureParametersCopy.nextInstanceNumber, 10u);
}

TEST_F(CapturedImages, ANullImageGivesNoDatasetAndAClearText) {
  auto block = HostBlock(sizeof(CaptureParameters));
  CopyCaptureParameters(block.data(), nullptr);
  // Clears whatever an earlier test left, so the text compared below must come from this call.
  AssignLastErrorText("");
  EXPECT_EQ(AddCapturedImage(&list, nullptr, 1, 0, 0, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(cachedImages.empty()) << "nothing incomplete reaches the safety cache";
  EXPECT_EQ(GetLastErrorText(), "Unable to create the image dataset.");
}

// Datasets as the flow builds them, for the outside checks.
TEST_F(CapturedImages, SamplesForTheOutsideChecks) {
  struct Sample {
    const char* name;
    uint32_t bits;
    uint32_t captureDepth;
    uint64_t teeth;
    const char* species;
    const char* breed;
  };
  // The 16-bit samples hold values up to 4095 and the 8-bit one up to 255. The second sample marks
  // two teeth, and the third carries species and breed codes, so that the animal elements are
  // covered too.
  const Sample samples[] = {
      {"captured-flow-human-12bit", 16, 0, uint64_t{1} << 8, "", ""},
      {"captured-flow-human-8bit", 8, 0, (uint64_t{1} << 7) | (uint64_t{1} << 24), "", ""},
      {"captured-flow-vet-12bit", 16, 0, uint64_t{1} << 3, "L-80700", "KCAN-1"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    auto block = HostBlock(sizeof(CaptureParameters));
    auto ex = HostBlockEx(s.species, s.breed);
    CopyCaptureParameters(block.data(), ex.data());
    TheAppSettings.captureDepth = s.captureDepth;
    auto dib = sample::MakeGrayDib(57, 43, s.bits, s.bits == 16 ? 4095 : 255, 20000);
    ASSERT_NE(Add(*dib, s.teeth), 0u);
    // The list keeps growing through the loop, so the image just added is the last one.
    CKxDicomImageWrapper* w = list.GetAt(list.GetCount() - 1);
    std::string base = sample::SamplePath(s.name);
    ASSERT_HRESULT_SUCCEEDED(Kx_WriteDicomFile(w->m_dataset.Get(), (base + ".dcm").c_str()));
    // The pixels go beside the dataset under the same base name, so the two can be compared
    // outside this program.
    ASSERT_TRUE(sample::WriteFile(base + ".raw", dib->topDownPixels));
  }
}

TEST(CaptureTargetText, DescribesTeethOrBodyPartSideAndOrientation) {
  auto block = HostBlock(sizeof(CaptureParameters));
  CopyCaptureParameters(block.data(), nullptr);  // a human patient
  CString text;
  DescribeCaptureTarget(&text, 0, 0);
  EXPECT_EQ(text, "Capturing for: Unknown  Orientation = '<None>'");
  CaptureTarget.bodyPart = 18;
  CaptureTarget.laterality = 2;
  // Three bits give three letters, listed in the order of the bits: 0x01 is H, 0x08 is L and 0x20
  // is P.
  CaptureTarget.patientOrientation = 0x01 | 0x08 | 0x20;
  DescribeCaptureTarget(&text, 0, 0);
  EXPECT_EQ(text, "Capturing for: Left Knee  Orientation = 'H, L, P'");
  // A laterality outside the known values must still give a text, with N/A in the place of the
  // side.
  CaptureTarget.laterality = 7;
  DescribeCaptureTarget(&text, 0, 0);
  EXPECT_EQ(text, "Capturing for: N/A Knee  Orientation = 'H, L, P'");
  // From here the teeth decide the text, although the body part is still set to the knee.
  CaptureTarget.forTeeth = 1;
  DescribeCaptureTarget(&text, uint64_t{1} << 8, 0);
  CString teeth;
  // The expected text comes from the same helper with the numbering now configured, so the check
  // holds for any numbering.
  DescribeTeethMasks(&teeth, uint64_t{1} << 8, 0, TeethChartHuman, nullptr,
                     TeethConfiguration.m_teethSet.permanentNumbering, TeethConfiguration.m_teethSet.deciduousNumbering);
  EXPECT_FALSE(teeth.IsEmpty());
  EXPECT_EQ(text, CString("Capturing for teeth: ") += teeth);
  // The codes just outside the range, 0 below and 26 above. 25 is the last one with a name.
  for (uint32_t code : {0u, 26u}) {
    GetBodyPartName(&text, code);
    EXPECT_EQ(text, "Unknown");
  }
  GetBodyPartName(&text, 25);
  EXPECT_EQ(text, "Arm");
  // The target is global, so the next test must find it empty.
  CaptureTarget = CaptureTargetRecord{};
}

TEST(ShotDescriber, SensorOrientationOnlyForIntraOralTiles) {
  CKLPLayoutTile tile;
  CString text;
  tile.m_modality = "IO";
  tile.m_shotValues[0] = 2;
  tile.m_text1 = "Bitewing";
  EXPECT_EQ(*DescribeShotForCapture(&text, &tile), "Sensor Orientation: Down; Bitewing");
  // The modality is compared with case, so "io" does not count as intra-oral and the orientation
  // is left out.
  tile.m_modality = "io";
  EXPECT_EQ(*DescribeShotForCapture(&text, &tile), "Bitewing");
  tile.m_modality = "IO";
  // An unknown orientation value is still reported, and with no text to follow there is no
  // trailing semicolon.
  tile.m_shotValues[0] = 9;
  tile.m_text1 = "";
  EXPECT_EQ(*DescribeShotForCapture(&text, &tile), "Sensor Orientation: Unknown");
}

HGLOBAL hostDib = nullptr;
HGLOBAL dibSeen = nullptr;
bool returnInput = false;
// Plays the host in both of its ways: it hands back the handle it was given, or makes one of its
// own. The handle given is noted, so the test can tell that the host was asked at all.
HGLOBAL __stdcall MakeDisplayImage(HGLOBAL dib, UINT) {
  dibSeen = dib;
  if (returnInput) return dib;
  auto own = sample::MakeGrayDib(20, 10, 8, 255, 20000);
  // Takes the handle out of the sample, which is destroyed on return, so the caller receives one
  // that is still valid and becomes its owner.
  hostDib = std::exchange(own->handle, nullptr);
  return hostDib;
}

TEST(CapturedImagePreview, TheHostsDisplayImageIsAskedForAndAHandleHandedBackIsFreedOnce) {
  // Nothing here closes the preview, so it has to end by its own countdown, which is shortened for
  // the test.
  PreviewCountdownIntervalScope fast(10);
  auto dib = sample::MakeGrayDib(40, 30, 8, 255, 20000);
  std::unique_ptr<CKIPImage> image(ImportPackedDIB(dib->handle));
  ASSERT_TRUE(image);
  HostCreateDisplayImageCallback = &MakeDisplayImage;
  for (bool input : {false, true}) {
    SCOPED_TRACE(input ? "the host hands back our own handle" : "a handle of the host's own");
    returnInput = input;
    // Cleared for each round, so a call in the first cannot hide a missing one in the second.
    dibSeen = hostDib = nullptr;
    ShowCapturedImagePreview(nullptr, image.get(), 0, 146, 0xC0C0C0, 1);
    // A handle freed twice would take the process down here.
    ASSERT_NE(dibSeen, nullptr) << "the host was asked for its display image";
  }
  HostCreateDisplayImageCallback = nullptr;
  ShowCapturedImagePreview(nullptr, nullptr, 0, 146, 0xC0C0C0, 1);  // nothing to show
  EXPECT_NE(image->GetWidth(), 0u) << "the captured image is not the preview's to delete";
}

}  // namespace
