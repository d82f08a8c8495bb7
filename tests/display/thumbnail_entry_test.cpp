// Thumbnail entries and their loader threads, in a control in a real window.
#include <gtest/gtest.h>

#include <algorithm>

#include "ThumbnailFixtures.h"
#include "uikit/UiKit.h"  // shows windows: runs alone
#include "display/ThumbnailReduction.h"
#include "imaging/ColorTables.h"
#include "imaging/NeighbourhoodOperations.h"

namespace {

using thumbs::ControlInWindow;
using thumbs::MakeTestImage;
using thumbs::MakeTestImages;
using uikit::WaitUntil;

// An image that says when it is deleted.
class TrackedImage : public CKIPImage {
public:
  // The flag is written from the destructor, so it has to outlive the image. Tests declare the
  // flags first for that reason.
  explicit TrackedImage(bool* gone) : m_gone(gone) { CreateSized(64, 48, 24); }
  ~TrackedImage() override { *m_gone = true; }

private:
  bool* m_gone;
};

// The handle is the caller's to release with GlobalFree.
HGLOBAL DibOf(const CKIPImage& image) { return image.CreatePackedDIB(nullptr, 0); }

// The control takes the 200 images as sources only: each entry ends up with a thumbnail of its
// own, which is why m_ownsImages is expected to be set, unlike for images used as is.
TEST(ThumbnailEntries, TwoHundredImageEntriesFillWithThumbnailsAndEveryLoaderEnds) {
  ControlInWindow window(TRUE, 5, 4);
  auto images = MakeTestImages(200, 300, 200);
  for (int i = 0; i < 200; ++i) window.control->AppendFromImage(images[size_t(i)].get(), "", uint64_t(i));
  ASSERT_EQ(window.control->GetEntryCount(), 200);
  // The wait covers entries being marked as loaded. That the threads themselves have ended is a
  // separate condition, checked at the end of the test.
  ASSERT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*window.control); }, "all 200 thumbnails"));
  for (int i = 0; i < 200; ++i) {
    const CKIPImage* thumbnail = window.control->GetEntry(i)->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr) << i;
    EXPECT_EQ(thumbnail->GetWidth(), 128u);
    // The longer side becomes 128 and the other follows the picture's shape: 200 x 128 / 300 =
    // 85.3, cut to 85.
    EXPECT_EQ(thumbnail->GetHeight(), 85u);
    EXPECT_TRUE(window.control->GetEntry(i)->m_ownsImages);
  }
  EXPECT_TRUE(thumbs::WaitForLoadersToEnd());
}

TEST(ThumbnailEntries, DibEntriesThumbnailTheirDibAndABrokenDibGivesNone) {
  ControlInWindow window(TRUE, 2, 2);
  auto image = MakeTestImage(400, 100, 3);
  HGLOBAL dib = DibOf(*image);
  ASSERT_NE(dib, nullptr);
  // Sixteen bytes cannot even hold the 40-byte BITMAPINFOHEADER, and its size field reads
  // 0x7F7F7F7F. The entry must still count as loaded, just without a thumbnail; otherwise the wait
  // below would run out.
  HGLOBAL broken = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::fill_n(static_cast<BYTE*>(GlobalLock(broken)), 16, BYTE(0x7F));
  GlobalUnlock(broken);
  window.control->AppendFromDib(dib, "good", 1);
  window.control->AppendFromDib(broken, "broken", 2);
  window.control->AppendFromDib(dib, "inline", 3, TRUE);
  // Checked before the wait below, so that nothing but the append call itself can have loaded the
  // entry.
  EXPECT_TRUE(window.control->GetEntry(2)->m_loaded) << "no thread: loaded at once";
  ASSERT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*window.control); }, "the DIB thumbnails"));
  for (int i : {0, 2}) {
    const CKIPImage* thumbnail = window.control->GetEntry(i)->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), 128u);
    // 400 x 100 shrinks by 400 / 128 = 3.125, which gives 128 x 32. The threaded entry 0 and the
    // inline entry 2 must agree.
    EXPECT_EQ(thumbnail->GetHeight(), 32u);
  }
  EXPECT_EQ(window.control->GetEntry(1)->GetThumbnail(), nullptr);
  // The handles stay the test's own. They are freed only once every entry reports that it has
  // loaded, because the loaders work from them.
  GlobalFree(dib);
  GlobalFree(broken);
}

// The images live outside the inner block, so the control goes first. The flags are read between
// the two moments: a flag set by then would mean that the control had deleted an image it does not
// own.
TEST(ThumbnailEntries, ImagesUsedAsIsStayTheCallers) {
  bool singleGone = false, firstGone = false, secondGone = false;
  TrackedImage single(&singleGone), first(&firstGone), second(&secondGone);
  {
    ControlInWindow window(TRUE, 2, 2);
    window.control->AppendFromImage(&single, "as is", 1, FALSE, TRUE);
    CArray<CKIPImage*> frames;
    frames.Add(&first);
    frames.Add(nullptr);
    frames.Add(&second);
    window.control->AppendFromImages(&frames, "frames", 2, TRUE);
    // A null array is refused with -1 instead of an entry index, whereas a null element inside an
    // array is merely left out.
    EXPECT_EQ(window.control->AppendFromImages(nullptr, "none", 3), -1);
    ASSERT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*window.control); }, "the as-is entries"));
    EXPECT_EQ(window.control->GetEntry(0)->GetThumbnail(), &single);
    EXPECT_FALSE(window.control->GetEntry(0)->m_ownsImages);
    ASSERT_EQ(window.control->GetEntry(1)->GetImageCount(), 2) << "the null frame is skipped";
    EXPECT_EQ(window.control->GetEntry(1)->GetImage(1), &second);
  }
  EXPECT_FALSE(singleGone);
  EXPECT_FALSE(firstGone);
  EXPECT_FALSE(secondGone);
}

// Frames are compared by pointer, which works because the entry uses the caller's images as they
// are. With a period of 0 each call moves on by one whole frame, so six calls over four frames
// show 0, 1, 2, 3, 0, 1.
TEST(ThumbnailEntries, AnAnimatedEntryStepsThroughItsFramesAndWraps) {
  ControlInWindow window(TRUE, 2, 2);
  auto images = MakeTestImages(4, 40, 30);
  CArray<CKIPImage*> frames;
  for (auto& image : images) frames.Add(image.get());
  window.control->AppendFromImages(&frames, "", 0, TRUE);
  CKIPThumbnailCtrlEntry& entry = *window.control->GetEntry(0);
  ASSERT_TRUE(entry.IsAnimated());
  std::vector<CKIPImage*> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(entry.GetDisplayImage(125, 0));
  EXPECT_EQ(shown, (std::vector<CKIPImage*>{images[0].get(), images[1].get(), images[2].get(), images[3].get(),
                                             images[0].get(), images[1].get()}));
  // With a period the step is interval x frames / period: half a frame here.
  CKIPThumbnailCtrlEntry& slow = *window.control->GetEntry(window.control->AppendFromImages(&frames, "", 1, TRUE));
  std::vector<CKIPImage*> slowly;
  for (int i = 0; i < 4; ++i) slowly.push_back(slow.GetDisplayImage(125, 1000));
  // The step is 125 x 4 / 1000 = 0.5, so the calls stand at 0, 0.5, 1 and 1.5. Halves go up to the
  // next frame, which shows 0, 1, 1, 2.
  EXPECT_EQ(slowly, (std::vector<CKIPImage*>{images[0].get(), images[1].get(), images[1].get(), images[2].get()}));
}

TEST(ThumbnailEntries, ACaptionOnlyEntryIsLoadedAtOnceWithoutALoader) {
  ControlInWindow window(TRUE, 2, 2);
  // The count checked at the end is not tied to one control, so loaders left over from an earlier
  // test have to end first.
  thumbs::WaitForLoadersToEnd();
  window.control->AppendCaptionOnly("Text only", 9);
  const CKIPThumbnailCtrlEntry& entry = *window.control->GetEntry(0);
  EXPECT_TRUE(entry.m_loaded);
  EXPECT_TRUE(entry.m_captionOnly);
  EXPECT_FALSE(entry.IsLoaderRunning());
  EXPECT_EQ(CountRunningThumbnailLoaders(), 0);
}

TEST(ThumbnailEntries, ACopyIsAFullCopyAndStaysLoaded) {
  ControlInWindow window(TRUE, 2, 2);
  auto image = MakeTestImage(300, 300, 1);
  // Loaded inline, so the original already has its thumbnail when it is copied and no waiting is
  // needed.
  window.control->AppendFromImage(image.get(), "original", 5, TRUE);
  window.control->AppendCopy(*window.control->GetEntry(0));
  const CKIPThumbnailCtrlEntry& copy = *window.control->GetEntry(1);
  ASSERT_NE(copy.GetThumbnail(), nullptr);
  // Different pointers show that the copy has its own thumbnail and does not share the original's.
  EXPECT_NE(copy.GetThumbnail(), window.control->GetEntry(0)->GetThumbnail());
  EXPECT_EQ(copy.GetThumbnail()->GetWidth(), 128u);
  EXPECT_EQ(copy.m_caption, "original");
  EXPECT_EQ(copy.m_itemValue, 5u);
  // The copy has to be passed over here as already loaded: starting a load on it would drop the
  // thumbnail it was given.
  window.control->StartNextLoad();
  EXPECT_NE(copy.GetThumbnail(), nullptr) << "loading a copy would clear it";
}

// A 1000 x 500 picture keeps its 2:1 shape within 128 pixels, giving 128 x 64, and the hot spot is
// half of each side: 64, 32. An entry without a picture gives no list at all.
TEST(ThumbnailEntries, DragImagesAre128PixelsWithTheHotSpotInTheMiddle) {
  ControlInWindow window(TRUE, 2, 2, 520, 400, 256);
  auto image = MakeTestImage(1000, 500, 2);
  window.control->AppendFromImage(image.get(), "", 0, TRUE);
  window.control->AppendCaptionOnly("none", 1);
  POINT hotSpot{};
  auto list = window.control->GetEntry(0)->CreateDragImageList(&hotSpot);
  ASSERT_NE(list, nullptr);
  int width = 0, height = 0;
  list->GetIconSize(&width, &height);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 64);
  EXPECT_EQ(hotSpot.x, 64);
  EXPECT_EQ(hotSpot.y, 32);
  EXPECT_EQ(window.control->GetEntry(1)->CreateDragImageList(&hotSpot), nullptr);
}

TEST(ThumbnailEntries, DeferredFileEntriesStartOnePerCallInButtonOrder) {
  ControlInWindow window(TRUE, 2, 2);
  // The gate has to exist before the first loader starts, since it stops loaders before they
  // build. Without it the first could finish and start the second by itself, and the checks on who
  // is running would depend on timing.
  ThumbnailLoaderGate gate;
  // While loading is suspended the three appends only queue their entries. Lifting the suspension
  // starts exactly one.
  window.control->SetLoadingSuspended(TRUE);
  for (int i = 0; i < 3; ++i) window.control->AppendFromFile("C:\\images\\plate.bmp", "file", uint64_t(i));
  window.control->SetLoadingSuspended(FALSE);  // starts the first
  ASSERT_TRUE(gate.WaitUntilHeld(1, 10000));
  EXPECT_TRUE(window.control->GetEntry(0)->IsLoaderRunning());
  EXPECT_FALSE(window.control->GetEntry(1)->IsLoaderRunning());
  window.control->StartNextLoad();  // passes over the running one
  EXPECT_TRUE(window.control->GetEntry(1)->IsLoaderRunning());
  EXPECT_FALSE(window.control->GetEntry(2)->IsLoaderRunning());
  gate.Release();
  // Nobody asks for the third entry: it starts only because an earlier completion sets off the
  // next load.
  ASSERT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(*window.control); }, "each completion starts the next"));
  EXPECT_EQ(window.control->GetEntry(2)->GetThumbnail(), nullptr) << "nothing reads the file";
  EXPECT_EQ(window.control->GetItemPath(2), "C:\\images\\plate.bmp");
}

TEST(ThumbnailEntries, AWaitWithTimeOutZeroWaitsOneSliceAndLeavesTheLoaderRunning) {
  ControlInWindow window(TRUE, 2, 2);
  auto image = MakeTestImage(200, 200, 4);
  ThumbnailLoaderGate gate;
  window.control->AppendFromImage(image.get(), "", 0);
  ASSERT_TRUE(gate.WaitUntilHeld(1, 10000));
  CKIPThumbnailCtrlEntry& entry = *window.control->GetEntry(0);
  // A time-out of 0 still waits for one slice before giving up. Giving up leaves the entry as it
  // was, with its loader running and m_loaded unset.
  entry.WaitForLoader(0);
  EXPECT_EQ(gate.WaitSlices(), 1);
  EXPECT_TRUE(entry.IsLoaderRunning());
  EXPECT_FALSE(entry.m_loaded);
  gate.Release();
  // The test pumps no messages between this wait and the checks, so the wait itself has to leave
  // the entry loaded and its thumbnail in place.
  entry.WaitForLoader(INFINITE);
  EXPECT_FALSE(entry.IsLoaderRunning());
  EXPECT_TRUE(entry.m_loaded);
  EXPECT_NE(entry.GetThumbnail(), nullptr);
}

// Large images are averaged down in plain code; the result has the size and
// the colours the halftone stretch gives.
TEST(ThumbnailEntries, LoaderThumbnailsAverageToTheStretchsSizeAndColours) {
  struct Case {
    UINT width, height, bits, size;
  };
  // The cases mix portrait and landscape, all three bit depths and sides that do not divide
  // evenly. For example, 2000 x 2500 at 128 gives a width of 102.4, and 1001 x 333 at 100 gives a
  // height of 33.3, so both ways of shrinking must round alike.
  for (const Case& c : {Case{2000, 2500, 8, 128}, Case{2500, 2000, 24, 128}, Case{1001, 333, 1, 100},
                        Case{640, 480, 24, 256}, Case{300, 200, 8, 128}}) {
    CKIPImage image;
    ASSERT_TRUE(image.CreateSized(c.width, c.height, c.bits));
    if (c.bits != 24) {
      PaletteArray palette = NewGrayRampPalette();
      // RGBQUAD runs blue, green, red, the same order as the bytes of a 24-bit pixel. The blue
      // value of 1 differs from the 10 used for 24 bits, so the checks below can tell the two
      // sources apart.
      palette[1] = RGBQUAD{1, 40, 200, 0};
      image.SetPalette(c.bits == 1 ? 2 : 256, std::move(palette));
    }
    // Every pixel the palette's entry 1, or (10, 40, 200) for 24 bits.
    for (UINT y = 0; y < c.height; ++y) {
      BYTE* row = image.GetRow(y);
      for (UINT x = 0; x < c.width; ++x) {
        if (c.bits == 24) {
          row[3 * x] = 10, row[3 * x + 1] = 40, row[3 * x + 2] = 200;
        } else if (c.bits == 8) {
          row[x] = 1;
        } else {
          // The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 with mask
          // 0x80 >> 2 = 0x20.
          row[x / 8] = BYTE(row[x / 8] | (0x80 >> (x % 8)));
        }
      }
    }
    const std::unique_ptr<CKIPImage> ours = MakeLoaderThumbnail(&image, c.size);
    const std::unique_ptr<CKIPImage> stretched(MakeThumbnailImage(&image, c.size));
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->GetWidth(), stretched->GetWidth()) << c.width << "x" << c.height;
    EXPECT_EQ(ours->GetHeight(), stretched->GetHeight()) << c.width << "x" << c.height;
    // The thumbnail is read as 24-bit whatever the depth of the source, hence three bytes per
    // pixel. In an evenly coloured picture averaging must not shift the colour by even one.
    const BYTE* pixel = ours->GetRow(ours->GetHeight() / 2) + 3 * (ours->GetWidth() / 2);
    EXPECT_EQ(pixel[0], c.bits == 24 ? 10 : 1);
    EXPECT_EQ(pixel[1], 40);
    EXPECT_EQ(pixel[2], 200);
  }
}

// Shrinking 1000 columns to 100 averages ten at a time. Column 49 covers 490 to 499, all black,
// and column 50 covers 500 to 509, all white, so any shift of the blocks would show as grey.
TEST(ThumbnailEntries, AveragingKeepsEdgesWhereTheyAre) {
  // Left half black, right half white: the thumbnail splits at its middle.
  CKIPImage image;
  ASSERT_TRUE(image.CreateSized(1000, 500, 24));
  for (UINT y = 0; y < 500; ++y) {
    std::fill_n(image.GetRow(y), 1500, BYTE(0));
    std::fill_n(image.GetRow(y) + 1500, 1500, BYTE(255));
  }
  const std::unique_ptr<CKIPImage> thumbnail = AverageDown(image, 100, 50);
  ASSERT_NE(thumbnail, nullptr);
  const BYTE* row = thumbnail->GetRow(25);
  EXPECT_EQ(row[3 * 49], 0);
  EXPECT_EQ(row[3 * 50], 255);
  EXPECT_EQ(AverageDown(image, 2000, 50), nullptr) << "never enlarged";
}

// Destroying in the middle of loading, at each point a loader can be at.
enum class Destroy { Window, Object, RemoveAll, RemoveOne };
// The state decides both whether a gate holds the loaders and which time-out the control gets: 0
// for HeldAbandoned, INFINITE for the other two.
enum class Loaders {
  HeldAbandoned,      // held before building; the wait gives up after one slice
  HeldReleasedInWait, // held; released by another thread once the wait has begun
  EndedNotDelivered,  // finished, their completions still in the queue
};
// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct Interleaving {
  const char* name;
  Destroy destroy;
  Loaders loaders;
};

class DestroyWhileLoading : public testing::TestWithParam<Interleaving> {};

TEST_P(DestroyWhileLoading, NeitherHangsNorLeavesALoaderBehind) {
  const Interleaving& how = GetParam();
  // Few entries: an abandoning wait costs one slice of 500 ms per entry.
  constexpr int kCount = 3;
  // Declared before the window so that the sources outlive it: an abandoned loader may still need
  // its image after its entry has gone.
  auto images = MakeTestImages(kCount, 600, 400);
  auto window = std::make_unique<ControlInWindow>(TRUE, 3, 2);
  // This reference dangles once Destroy::Object has reset the control. That is why everything
  // after the switch uses it only in the RemoveOne case.
  CKIPThumbnailCtrl& control = *window->control;
  std::unique_ptr<ThumbnailLoaderGate> gate;
  if (how.loaders != Loaders::EndedNotDelivered) gate = std::make_unique<ThumbnailLoaderGate>();
  control.SetLoaderTimeout(how.loaders == Loaders::HeldAbandoned ? 0 : INFINITE);
  for (int i = 0; i < kCount; ++i) control.AppendFromImage(images[size_t(i)].get(), "", uint64_t(i));
  if (gate) {
    // All three loaders are held at the same time, so the destruction below meets every entry in
    // the same state.
    ASSERT_TRUE(gate->WaitUntilHeld(kCount, 10000));
  } else {
    // Not pumped: the completions wait in the queue while the control goes.
    const DWORD start = GetTickCount();
    while (CountRunningThumbnailLoaders() > 0 && GetTickCount() - start < 10000) Sleep(1);
    ASSERT_EQ(CountRunningThumbnailLoaders(), 0);
  }
  // The destroying thread is stuck in its wait, so another thread must open the gate. It waits for
  // the gate's event first, which makes the release fall inside the wait and not before it.
  std::unique_ptr<uikit::WorkerThread> releaser;
  if (how.loaders == Loaders::HeldReleasedInWait)
    releaser = std::make_unique<uikit::WorkerThread>([&] {
      // EXPECT and not ASSERT: an early return would skip the release and leave the destroying
      // thread in an endless wait.
      EXPECT_EQ(WaitForSingleObject(gate->WaitingEvent(), 10000), WAIT_OBJECT_0);
      gate->Release();
    });
  switch (how.destroy) {
    case Destroy::Window: control.DestroyWindow(); break;
    case Destroy::Object: window->control.reset(); break;
    case Destroy::RemoveAll: control.RemoveAllEntries(); break;
    case Destroy::RemoveOne: control.RemoveEntryAt(0); break;
  }
  if (releaser) releaser->WaitEnd();
  if (how.destroy == Destroy::RemoveOne) {
    EXPECT_EQ(control.GetEntryCount(), kCount - 1);
    // The item values were 0, 1 and 2, so a 1 at the front shows that the first entry was the one
    // removed.
    EXPECT_EQ(control.GetItemValue(0, 99), 1u);
  }
  // In the abandoning cases this is the first release. Without it the held loaders could not end
  // and the next check would fail.
  if (gate) gate->Release();
  EXPECT_TRUE(thumbs::WaitForLoadersToEnd());
  uikit::PumpPending();  // completions for entries that are gone
  if (how.destroy == Destroy::RemoveOne) {
    EXPECT_TRUE(WaitUntil([&] { return thumbs::AllLoaded(control); }, "the other entries load"));
  }
  window.reset();
}

// Nine of the twelve pairs are run. Left out are Object and RemoveOne with HeldReleasedInWait, and
// RemoveAll with EndedNotDelivered.
INSTANTIATE_TEST_SUITE_P(
    Thumbnails, DestroyWhileLoading,
    testing::Values(Interleaving{"WindowAbandons", Destroy::Window, Loaders::HeldAbandoned},
                    Interleaving{"WindowWaits", Destroy::Window, Loaders::HeldReleasedInWait},
                    Interleaving{"WindowAfterLoadersEnded", Destroy::Window, Loaders::EndedNotDelivered},
                    Interleaving{"ObjectAbandons", Destroy::Object, Loaders::HeldAbandoned},
                    Interleaving{"ObjectAfterLoadersEnded", Destroy::Object, Loaders::EndedNotDelivered},
                    Interleaving{"RemoveAllAbandons", Destroy::RemoveAll, Loaders::HeldAbandoned},
                    Interleaving{"RemoveAllWaits", Destroy::RemoveAll, Loaders::HeldReleasedInWait},
                    Interleaving{"RemoveOneAbandons", Destroy::RemoveOne, Loaders::HeldAbandoned},
                    Interleaving{"RemoveOneAfterLoadersEnded", Destroy::RemoveOne, Loaders::EndedNotDelivered}),
    [](const testing::TestParamInfo<Interleaving>& info) { return std::string(info.param.name); });

}  // namespace
