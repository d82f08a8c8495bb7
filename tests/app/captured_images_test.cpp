/*
 * Fills the list of captured images and empties it again the way a host does, through the exports
 * called inside the test process. Captured puts a wrapper with a small dataset into the global
 * CapturedImageList, and the tests fetch, purge or mark what is there. InProcessApi bundles the
 * same exports so that the host's own drain code can run against them. The list, the
 * save-as-you-go callback and its preference are global, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/AppSettings.h"
#include "app/CapturedImageList.h"
#include "app/HostCallbacks.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "host/HostDrain.h"
#include "imaging/KIPImage.h"

extern "C" {
int __stdcall QVDLLGetNumberOfCapturedImages();
// The caller provides the storage for the returned handle and gets the same address back.
void* __stdcall QVDLLGetNextImage(void* result);
void __stdcall QVDLLPurgeImages();
}

namespace {

constexpr uint32_t kSopInstanceUid = 0x00080018;

// Builds a wrapper with one image record and hands it to the list. The returned pointer is only
// borrowed: it is good until the list is purged, drained or cleared. Besides the instance UID, the
// dataset gets a class UID and a transfer syntax (explicit VR little endian), which a DICOM file
// needs.
CKxDicomImageWrapper* Captured(const char* uid) {
  auto* w = new CKxDicomImageWrapper;
  w->m_dataset = Kx::Dicom::Dataset();
  SetElementString(w->m_dataset, kSopInstanceUid, uid, true);
  SetElementString(w->m_dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", true);
  SetElementString(w->m_dataset, 0x00020010, "1.2.840.10008.1.2.1", true);
  auto* record = new CKxDicomImageWrapperIObject;
  record->SetDisplayImage(new CKIPImage);
  w->AddRecord(record);
  CapturedImageList.Add(w);
  return w;
}

host::QvdllExports InProcessApi() {
  host::QvdllExports api{};
  api.GetNumberOfCapturedImages = QVDLLGetNumberOfCapturedImages;
  // Both signatures take and return one pointer with the same calling convention, so the cast
  // changes only the pointer's type.
  api.GetNextImage = reinterpret_cast<host::DatasetHandle*(__stdcall*)(host::DatasetHandle*)>(QVDLLGetNextImage);
  api.PurgeImages = QVDLLPurgeImages;
  return api;
}

CKxDicomImageWrapper* SavedByHost = nullptr;
BYTE __stdcall HostStores(CKxDicomImageWrapper* image) {
  SavedByHost = image;
  return 1;
}
BYTE __stdcall HostRefuses(CKxDicomImageWrapper*) { return 0; }

class CapturedImages : public ::testing::Test {
protected:
  void TearDown() override {
    CapturedImageList.DeleteAll();
    HostSaveAsYouGoCallback = nullptr;
    TheAppSettings.saveAsYouGo = 0;
  }
};

TEST_F(CapturedImages, HostDrainsFirstInFirstOutAndHoldsTheOnlyReference) {
  Captured("1.2.3.1");
  Captured("1.2.3.2");
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 2);

  alignas(Kx::Dicom::Dataset) unsigned char storage[8];
  // The storage is filled with junk because the export must construct the handle in place.
  // Assigning to it as if it were a live handle would release a garbage pointer.
  std::memset(storage, 0xCD, sizeof storage);
  ASSERT_EQ(QVDLLGetNextImage(storage), storage);
  auto* first = reinterpret_cast<Kx::Dicom::Dataset*>(storage);
  EXPECT_EQ(GetElementText(*first, kSopInstanceUid), "1.2.3.1");
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 1);
  // The wrapper is gone, so this is the last reference: AddRef/Release tell.
  IUnknown* raw = first->Get();
  // AddRef raises the count from 1 to 2 and Release reports the 1 that remains. Had the list or
  // the wrapper kept a reference, the result would be 2.
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);
  // Raw storage has no destructor of its own, so the handle is destroyed by hand to release the
  // dataset.
  first->~Dataset();

  host::DrainResult rest = host::DrainCapturedImages(InProcessApi(), "", "x");
  EXPECT_EQ(rest.reportedCount, 1);
  EXPECT_EQ(rest.received, 1);
  host::DatasetHandle after{};
  // Asking an empty list is no error: the handle comes back with a null dataset.
  QVDLLGetNextImage(&after);
  EXPECT_EQ(after.dataset, nullptr);
}

TEST_F(CapturedImages, HostKeepsEachDatasetAsAPart10File) {
  Captured("1.2.3.11");
  Captured("1.2.3.12");
  // The result is ignored because the folder may already exist.
  CreateDirectoryA("..\\samples", nullptr);
  host::DrainResult drained = host::DrainCapturedImages(InProcessApi(), "..\\samples", "host-drained");
  EXPECT_EQ(drained.error, "");
  ASSERT_EQ(drained.savedFiles.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    Kx::Dicom::Dataset read(nullptr);
    ASSERT_HRESULT_SUCCEEDED(Kx_ReadDicomFile(drained.savedFiles[i].c_str(), read.ReleaseAndGetAddressOf()));
    EXPECT_EQ(GetElementText(read, kSopInstanceUid), i == 0 ? "1.2.3.11" : "1.2.3.12");
    DeleteFileA(drained.savedFiles[i].c_str());
  }
}

TEST_F(CapturedImages, PurgeDeletesEverything) {
  Captured("1.2.3.1");
  QVDLLPurgeImages();
  EXPECT_EQ(QVDLLGetNumberOfCapturedImages(), 0);
}

TEST_F(CapturedImages, SaveAsYouGoMarksOnlyWhatTheHostStored) {
  CKxDicomImageWrapper* a = Captured("1.2.3.1");
  CKxDicomImageWrapper* b = Captured("1.2.3.2");
  CKIPImage* shown = a->GetImage(0);
  uint64_t id = a->GetImageId(0);
  // The displayed image carries its 64-bit id as two 32-bit words, low word first. An id of
  // 0x0000000500000007 is stored as 7 and 5.
  shown->SetExtraWords(static_cast<UINT>(id), static_cast<UINT>(id >> 32));

  EXPECT_FALSE(SaveImageAsYouGo(&CapturedImageList, shown));  // preference off
  TheAppSettings.saveAsYouGo = 1;
  EXPECT_FALSE(SaveImageAsYouGo(&CapturedImageList, shown));  // no callback
  // With the preference on and a callback set, the host's answer decides. A refusal leaves the
  // image unmarked, so it can be offered again, as happens next with HostStores.
  HostSaveAsYouGoCallback = HostRefuses;
  EXPECT_FALSE(SaveImageAsYouGo(&CapturedImageList, shown));
  EXPECT_FALSE(IsImageSavedAsYouGo(&CapturedImageList, shown));
  HostSaveAsYouGoCallback = HostStores;
  EXPECT_TRUE(SaveImageAsYouGo(&CapturedImageList, shown));
  EXPECT_EQ(SavedByHost, a);
  EXPECT_TRUE(IsImageIdSavedAsYouGo(&CapturedImageList, id));
  EXPECT_FALSE(IsSavedAsYouGo(b));

  // Saved images are never handed out again.
  host::DrainResult drained = host::DrainCapturedImages(InProcessApi(), "", "x");
  // Two images are in the list and one is marked, so both the reported count and the number
  // received are 1.
  EXPECT_EQ(drained.reportedCount, 1);
  EXPECT_EQ(drained.received, 1);
}

TEST_F(CapturedImages, RemovingMarksWithoutDeletingKeepsTheWrapper) {
  CKxDicomImageWrapper* a = Captured("1.2.3.1");
  Captured("1.2.3.2");
  a->MarkSaved();
  CKxDicomImageWrapperList* list = &CapturedImageList;
  // With false the marked wrapper leaves the list but is not deleted. Ownership passes to the
  // caller, which is why the test deletes it below.
  RemoveSavedAsYouGoImages(list, false);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_FALSE(list->Contains(a));
  delete a;
  // A null list is accepted and nothing happens.
  RemoveSavedAsYouGoImages(nullptr, true);
}

}  // namespace
