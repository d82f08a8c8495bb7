#include <gtest/gtest.h>

#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxDicomImageWrapperList.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/KIPImage.h"

namespace {

constexpr uint32_t kPatientOrientation = 0x00200020;
constexpr uint32_t kImageComments = 0x00204000;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
constexpr uint32_t kSopInstanceUid = 0x00080018;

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
  w.SetElementText(kPatientOrientation, " H ; L\\A ", false);
  CStringArray values;
  GetElementTextList(w.m_dataset, kPatientOrientation, values);
  ASSERT_EQ(values.GetSize(), 3);
  EXPECT_EQ(values[0], "H");
  EXPECT_EQ(values[1], "L");
  EXPECT_EQ(values[2], "A");
  w.SetElementText(kImageComments, "one; two", true);
  EXPECT_EQ(GetElementText(w.m_dataset, kImageComments, true, "|"), "one; two");
}

TEST(ImageWrapper, AWrapperPointerReadsAsItsDatasetHandle) {
  CKxDicomImageWrapper w;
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
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(w->HasImageId(id));
  EXPECT_EQ(w->GetImageId(1), 0u);
  EXPECT_EQ(w->GetImage(-1), nullptr);
  EXPECT_NE(w->GetImage(0), nullptr);
  SetElementString(w->m_dataset, kSopInstanceUid, "1.2.3.4", true);
  EXPECT_TRUE(w->HasSOPInstanceUID("1.2.3.4"));
  EXPECT_FALSE(w->HasSOPInstanceUID("1.2.3"));
  delete w;
}

TEST(ImageWrapperList, OwnershipAndMoves) {
  CKxDicomImageWrapperList list, progression;
  CKxDicomImageWrapper* shared = NewWrapper("1.2.5");
  list.Add(shared);
  list.Add(nullptr);
  progression.Add(shared);
  progression.Add(NewWrapper("1.2.6"));
  list.MoveAllFrom(&progression);
  EXPECT_EQ(progression.GetCount(), 0);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0), shared);
  EXPECT_EQ(list.FindByImageId(shared->GetImageId(0)), shared);
  EXPECT_EQ(list.FindByImageId(0), nullptr);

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
  EXPECT_EQ(list.CollectBySeriesInstanceUID("", noSeries), 1);
  EXPECT_EQ(noSeries.GetAt(0), list.GetAt(1));
  existing.RemoveAllWithoutDeleting();
  noSeries.RemoveAllWithoutDeleting();
  EXPECT_EQ(list.GetCount(), 3);
}

}  // namespace
