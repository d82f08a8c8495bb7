/*
 * Checks the wrapper that ties a DICOM dataset to its displayable images, and the list that holds
 * such wrappers. Wrappers come from two builders: NewWrapper gives one image record without pixel
 * data, WrapperWithPixels gives pixel data without a record. LoadImages and ReloadImages bring the
 * two sides together, and the tests compare image ids, sizes and error texts before and after. The
 * list tests follow who holds a wrapper, since the same pointer may sit in several lists at once.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dicom/DicomImageConversions.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/ColorTables.h"
#include "imaging/KIPImage.h"
#include "support/Translator.h"

namespace {

constexpr uint32_t kPatientOrientation = 0x00200020;
constexpr uint32_t kImageComments = 0x00204000;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
constexpr uint32_t kSopInstanceUid = 0x00080018;

// The caller owns the wrapper until it deletes it or adds it to a list. Without a series argument
// the series element is absent, not merely empty.
CKxDicomImageWrapper* NewWrapper(const char* series = nullptr) {
  auto* w = new CKxDicomImageWrapper;
  w->m_dataset = Kx::Dicom::Dataset();
  if (series) SetElementString(w->m_dataset, kSeriesInstanceUid, series, true);
  auto* record = new CKxDicomImageWrapperIObject;
  record->SetDisplayImage(new CKIPImage);
  w->AddRecord(record);
  return w;
}

TEST(ImageWrapper, MultiValuedTextSplitsAtSemicolonsAndBackslashes) {
  CKxDicomImageWrapper w;
  w.SetElementText(kPatientOrientation, "H;L", false);  // nothing without a dataset
  w.m_dataset = Kx::Dicom::Dataset();
  // The text is cut at both ";" and "\" and each part is trimmed, so " H ; L\A " becomes H, L and
  // A.
  w.SetElementText(kPatientOrientation, " H ; L\\A ", false);
  CStringArray values;
  GetElementTextList(w.m_dataset, kPatientOrientation, values);
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(values[0], "H");
  EXPECT_EQ(values[1], "L");
  EXPECT_EQ(values[2], "A");
  w.SetElementText(kImageComments, "one; two", true);
  // With the last argument true the text stays one value. Had it been split, the "|" separator
  // would show up in the result.
  EXPECT_EQ(GetElementText(w.m_dataset, kImageComments, true, "|"), "one; two");
}

TEST(ImageWrapper, AWrapperPointerReadsAsItsDatasetHandle) {
  CKxDicomImageWrapper w;
  // m_dataset has to stay at offset 0. A member placed ahead of it, or a virtual function that
  // adds a table pointer, would shift it.
  EXPECT_EQ(static_cast<void*>(&w), static_cast<void*>(&w.m_dataset));
}

TEST(ImageWrapper, SavedMarkNeedsBothWords) {
  CKxDicomImageWrapper w;
  EXPECT_FALSE(w.IsMarkedSaved());
  w.m_savedMarker[0] = CKxDicomImageWrapper::kSavedMarker1;
  EXPECT_FALSE(w.IsMarkedSaved());
  w.MarkSaved();
  EXPECT_TRUE(w.IsMarkedSaved());
  w.Reset();
  EXPECT_FALSE(w.IsMarkedSaved());
}

TEST(ImageWrapper, IdsAndIndexesOutOfRange) {
  CKxDicomImageWrapper* w = NewWrapper();
  uint64_t id = w->GetImageId(0);
  // 0 means no image, so a real id must differ from it. Indexes out of range give 0 or a null
  // pointer.
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(w->HasImageId(id));
  EXPECT_EQ(w->GetImageId(1), 0u);
  EXPECT_EQ(w->GetImage(-1), nullptr);
  EXPECT_NE(w->GetImage(0), nullptr);
  SetElementString(w->m_dataset, kSopInstanceUid, "1.2.3.4", true);
  EXPECT_TRUE(w->HasSOPInstanceUID("1.2.3.4"));
  // The whole UID has to match; a leading part of it is not enough.
  EXPECT_FALSE(w->HasSOPInstanceUID("1.2.3"));
  delete w;
}

// A wrapper whose dataset holds a 5 x 3 grey image and no records yet.
std::unique_ptr<CKxDicomImageWrapper> WrapperWithPixels() {
  auto w = std::make_unique<CKxDicomImageWrapper>();
  w->m_dataset = Kx::Dicom::Dataset();
  CKIPImage image;
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_TRUE(image.CreateWithResolution(5, 3, 300, 300, 8));
  image.SetPalette(256, NewGrayRampPalette());
  EXPECT_TRUE(SetDatasetPixelsFromImage(w->m_dataset, &image, "1.2.840.10008.1.2.1", true));
  return w;
}

TEST(ImageWrapper, LoadImagesOncePerFrame) {
  CKxDicomImageWrapper* captured = NewWrapper();
  CKIPImage* shown = captured->GetImage(0);
  // This dataset has no pixel data, but the record already has an image. It counts as loaded, and
  // the same pointer stays in place.
  EXPECT_EQ(captured->LoadImages(nullptr), 1);
  EXPECT_EQ(captured->GetImage(0), shown);
  delete captured;

  auto w = WrapperWithPixels();
  ASSERT_EQ(w->LoadImages(nullptr), 1);
  ASSERT_NE(w->GetImage(0), nullptr);
  EXPECT_EQ(w->GetImage(0)->GetWidth(), 5u);

  CKxDicomImageWrapper none;
  none.m_dataset = Kx::Dicom::Dataset();
  EXPECT_EQ(none.LoadImages(nullptr), 0);
  EXPECT_EQ(GetLastErrorText(), "None of the images could be loaded from the DICOM object/file.");
}

TEST(ImageWrapper, ReloadKeepsIdsAndRefusesChangedFrames) {
  for (bool keepRecords : {true, false}) {
    auto w = WrapperWithPixels();
    ASSERT_EQ(w->LoadImages(nullptr), 1);
    uint64_t id = w->GetImageId(0);
    // Rotation turns 5 x 3 into 3 x 5, so a width of 3 below proves that the new pixels were read
    // while the id stayed the same.
    ASSERT_TRUE(RotateDicomImagesClockwise90(w->m_dataset));
    EXPECT_EQ(w->ReloadImages(nullptr, keepRecords), 1);
    EXPECT_EQ(w->GetImageId(0), id);
    EXPECT_EQ(w->GetImage(0)->GetWidth(), 3u);

    w->AddRecord(new CKxDicomImageWrapperIObject);  // two records, one frame
    // The number of records must equal the number of frames. On a mismatch the reload returns 0
    // and leaves the old records and their ids in place.
    EXPECT_EQ(w->ReloadImages(nullptr, keepRecords), 0);
    EXPECT_EQ(GetLastErrorText(), "Image data changed in the target file.");
    EXPECT_EQ(w->GetImageId(0), id);
  }
  CKxDicomImageWrapper* empty = NewWrapper();
  // Unlike LoadImages, a reload is not content with an existing image: without pixel data it
  // fails.
  EXPECT_EQ(empty->ReloadImages(nullptr, true), 0);
  EXPECT_EQ(GetLastErrorText(), "No image data could be found in the DICOM file.");
  delete empty;
}

TEST(ImageWrapperList, OwnershipAndMoves) {
  CKxDicomImageWrapperList list, progression;
  CKxDicomImageWrapper* shared = NewWrapper("1.2.5");
  list.Add(shared);
  list.Add(nullptr);
  progression.Add(shared);
  progression.Add(NewWrapper("1.2.6"));
  // A wrapper that both lists hold is kept once, so 1 + 2 entries become 2. Held twice, it would
  // be deleted twice. The source list ends up empty.
  list.MoveAllFrom(&progression);
  EXPECT_EQ(progression.GetCount(), 0);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0), shared);
  EXPECT_EQ(list.FindByImageId(shared->GetImageId(0)), shared);
  EXPECT_EQ(list.FindByImageId(0), nullptr);

  // An index beyond the end is ignored.
  list.DeleteAt(5);
  EXPECT_EQ(list.GetCount(), 2);
  list.DeleteFirst();
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_FALSE(list.Contains(shared));
}

TEST(ImageWrapperList, CollectBySeriesReferencesOnly) {
  CKxDicomImageWrapperList list;
  list.Add(NewWrapper("1.2.5"));
  list.Add(NewWrapper(nullptr));
  list.Add(NewWrapper("1.2.5"));
  CKxDicomImageWrapperList existing;
  EXPECT_EQ(list.CollectBySeriesInstanceUID("1.2.5", existing), 2);
  CKxDicomImageWrapperList noSeries;
  // An empty UID selects the wrappers that have no series.
  EXPECT_EQ(list.CollectBySeriesInstanceUID("", noSeries), 1);
  EXPECT_EQ(noSeries.GetAt(0), list.GetAt(1));
  // The collected lists hold the same pointers as the main list. They have to let go of them
  // without deleting, or the wrappers would be freed more than once.
  existing.RemoveAllWithoutDeleting();
  noSeries.RemoveAllWithoutDeleting();
  EXPECT_EQ(list.GetCount(), 3);
}

}  // namespace
