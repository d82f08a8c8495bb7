// The host's own images: the list an extension reads by the class library's
// array layout, the images a drain keeps, and what each capture export is
// handed of them.
#include <gtest/gtest.h>

#include <unknwn.h>

#include <cstring>

#include "host/HostCapture.h"
#include "host/HostImageList.h"

namespace {

// A dataset that counts its references.
class CountedDataset : public IUnknown {
public:
  // Clears the out pointer and refuses whatever interface is asked for, so the count moves through
  // AddRef and Release alone.
  HRESULT __stdcall QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG __stdcall AddRef() override { return ++refs; }
  // Counts down without deleting: the datasets live on the test's stack, and their counts are
  // still read after reaching zero.
  ULONG __stdcall Release() override { return --refs; }
  // Starts at one, the reference that Add takes over from the caller.
  ULONG refs = 1;
};

// What the fake exports were handed.
struct Handed {
  const void* images = nullptr;
  const void* base = nullptr;
  std::string seriesUid;
  uint32_t paramsSize = 0;
  char progressionFile[1028] = {};
} handed;

// Copies what it needs during the call, so the checks do not rest on how long the caller keeps the
// parameter block. The first four bytes are read as the block's size; the path field starts at
// byte 428 and fills 1028 bytes, which ends at 1456, the size expected below.
UINT __stdcall FakeInto(void* images, const char* seriesUid, const void* params, const void*) {
  handed.images = images;
  handed.seriesUid = seriesUid;
  std::memcpy(&handed.paramsSize, params, 4);
  std::memcpy(handed.progressionFile, static_cast<const char*>(params) + 428, sizeof handed.progressionFile);
  return 0;
}

UINT __stdcall FakeEndo(void* base, const void* params, const void*) {
  handed.base = base;
  std::memcpy(&handed.paramsSize, params, 4);
  return 0;
}

UINT __stdcall FakeEX(const void* params, const void*) {
  std::memcpy(handed.progressionFile, static_cast<const char*>(params) + 428, sizeof handed.progressionFile);
  return 0;
}

}  // namespace

TEST(HostImageList, LayoutFollowsEveryAddAndTheListReleasesWhatItHeld) {
  CountedDataset datasets[5];
  {
    host::HostImageList list;
    // Fetched once and reread after every Add: the header has to stay where it is, although the
    // element array it points to may move.
    const auto* layout = static_cast<const host::HostArrayLayout*>(list.Layout());
    EXPECT_EQ(layout->count, 0);
    EXPECT_EQ(layout->elements, nullptr);
    for (int i = 0; i < 5; ++i) {
      host::HostImage* image = list.Add(host::DatasetHandle{nullptr, &datasets[i]});
      // Stops the test on a wrong count, because the loop below reads elements up to index i.
      ASSERT_EQ(layout->count, i + 1);
      EXPECT_GE(layout->capacity, layout->count);
      EXPECT_NE(layout->table, nullptr);
      // Earlier images stay where the host put them when the array grows.
      for (int j = 0; j <= i; ++j) EXPECT_EQ(layout->elements[j], list.At(j));
      EXPECT_EQ(static_cast<void*>(image), &image->handle) << "an image pointer reads as its handle";
      EXPECT_EQ(image->handle.dataset, &datasets[i]);
    }
    // Still one: Add made no reference of its own. The list's destructor at the end of the block
    // then brings each count to zero.
    for (const CountedDataset& d : datasets) EXPECT_EQ(d.refs, 1u) << "the list took the reference over";
  }
  for (const CountedDataset& d : datasets) EXPECT_EQ(d.refs, 0u);
}

TEST(HostImageList, EachExportIsHandedWhatTheHostHolds) {
  CountedDataset dataset;
  // Declared after the dataset and so destroyed before it, which means the list's final Release
  // still finds a live object.
  host::HostImageList list;
  host::HostImage* base = list.Add(host::DatasetHandle{nullptr, &dataset});
  host::QvdllExports api = {};
  api.CaptureImagesInto = FakeInto;
  api.CaptureEndoSeriesFrom = FakeEndo;
  api.CaptureImagesEX = FakeEX;

  host::CaptureRequest request;
  request.seriesUid = "1.2.3";
  request.progressionFile = "C:\\Bin\\Full Mouth Series.Progression";
  request.call = host::CaptureExport::ImagesInto;
  request.images = &list;
  ASSERT_EQ(host::RunCapture(api, request), 0u);
  EXPECT_EQ(handed.images, list.Layout());
  EXPECT_EQ(handed.seriesUid, "1.2.3");
  EXPECT_STREQ(handed.progressionFile, request.progressionFile.c_str());
  // The previous call left a non-null pointer in the record, so reading null afterwards proves
  // that this call reached the fake and passed no list.
  request.images = nullptr;
  host::RunCapture(api, request);
  EXPECT_EQ(handed.images, nullptr);

  request.call = host::CaptureExport::EndoSeriesFrom;
  request.base = base;
  ASSERT_EQ(host::RunCapture(api, request), 0u);
  // The export gets the address of the handle inside the image, which the first test shows to be
  // the image's own address.
  EXPECT_EQ(handed.base, &base->handle);
  EXPECT_EQ(handed.paramsSize, 1456u);

  // A path as long as the field keeps its terminating zero.
  request.call = host::CaptureExport::ImagesEX;
  // 2000 characters do not fit the field of 1028 bytes: 1027 are kept and the last byte stays
  // zero, or strlen would run past the field.
  request.progressionFile = std::string(2000, 'p');
  host::RunCapture(api, request);
  EXPECT_EQ(std::strlen(handed.progressionFile), 1027u);
}
