// The images and status boxes the layout view's tiles show: which item a
// tile shows, moving images between tiles, status boxes following the
// selection, and who frees an image.
#include <gtest/gtest.h>

#include "display/KLPLayout.h"
#include "display/KLPLayoutImageTracker.h"
#include "imaging/KIPImage.h"

namespace {

// Counts its deletions, so that a test sees who frees it.
struct CountedImage : CKIPImage {
  // The first extra word carries the id that FindImageById searches for. Tests that never look an
  // image up by id leave it 0.
  explicit CountedImage(int* deletions, UINT id = 0) : deletions(deletions) {
    CreateSized(40, 30, 24);
    SetExtraWords(id, 0);
  }
  // Deletion writes through the pointer, so the counter must outlive the image. Each test
  // therefore declares its counter before the images and the tracker.
  ~CountedImage() override { ++*deletions; }
  int* deletions;
};

TEST(LayoutImageTracker, TheFirstItemIsWhatTheTileShows) {
  int gone = 0;
  CountedImage a(&gone, 11), b(&gone, 12);
  CKLPLayoutImageTracker tracker;
  // The three flags are, in order: replace the tile's association, own the image, insert at the
  // front. These images live on the stack, so the ownership flag has to stay false or the tracker
  // would delete them.
  tracker.AddImage(1, false, &a, false, "first", false);
  tracker.AddImage(1, false, &b, false, "second", true);
  EXPECT_EQ(tracker.GetTileItemCount(1), 2);
  EXPECT_EQ(tracker.GetTileImage(1, true), &b) << "added at the front";
  EXPECT_TRUE(tracker.SetPrimaryImage(1, &a));
  EXPECT_EQ(tracker.GetTileImage(1, true), &a);
  EXPECT_FALSE(tracker.SetPrimaryImage(2, &a)) << "no association";

  CKLPLayoutImageTrackerAssociation* holder = nullptr;
  // The return value and the holder answer different questions. The result is true only if the
  // image is its tile's first item, while the holder is set wherever the image is held and becomes
  // null if it is held nowhere.
  EXPECT_TRUE(tracker.FindImageById(11, &holder));
  EXPECT_EQ(holder, tracker.FindAssociation(1));
  EXPECT_FALSE(tracker.FindImageById(12, &holder)) << "held, but not primary";
  EXPECT_EQ(holder, tracker.FindAssociation(1));
  EXPECT_FALSE(tracker.FindImageById(99, &holder));
  EXPECT_EQ(holder, nullptr);

  // A status box in front: the tile holds images, but no primary one.
  tracker.SetTileStatus(1, "Capturing", 0x0000FF, 0xFFFFFF);
  EXPECT_FALSE(tracker.TileHasPrimaryImage(1));
  // The second argument decides what a status box in front does: true demands that the first item
  // is an image, false looks past the box to the first image behind it.
  EXPECT_EQ(tracker.GetTileImage(1, true), nullptr);
  EXPECT_EQ(tracker.GetTileImage(1, false), &a);
  CArray<CKIPImage*> images;
  // The tile now has three items, the box, a and b. Only the two images are collected, in item
  // order.
  EXPECT_EQ(tracker.GetTileImages(1, &images), 2);
  EXPECT_EQ(images[0], &a);
  EXPECT_EQ(tracker.CountImages(), 2);
  EXPECT_EQ(gone, 0) << "nothing was owned";
}

TEST(LayoutImageTracker, SettingAStatusTwiceKeepsOneBox) {
  CKLPLayoutImageTracker tracker;
  tracker.SetTileStatus(4, "Waiting", 1, 2);
  tracker.SetTileStatus(4, "Scanning", 3, 4);
  // The second call overwrites the text and both colours of the existing box instead of stacking
  // another one.
  ASSERT_EQ(tracker.GetTileItemCount(4), 1);
  const CKLPLayoutImageTrackerItem* box = tracker.FindAssociation(4)->GetFirstItem();
  EXPECT_EQ(box->m_kind, CKLPLayoutImageTrackerItem::kStatus);
  EXPECT_STREQ(box->m_statusText, "Scanning");
  EXPECT_EQ(box->m_statusTextColor, 3u);
  EXPECT_EQ(box->m_statusFillColor, 4u);
  tracker.RemoveAllStatusItems();
  EXPECT_EQ(tracker.GetTileItemCount(4), 0);
}

TEST(LayoutImageTracker, StatusBoxesFollowTheSelection) {
  CKLPLayout layout;
  for (int i = 0; i < 4; ++i) layout.AddTile(i * 10, 0, 10, 10);
  CKLPLayoutImageTracker tracker;
  for (int i = 0; i < 3; ++i) tracker.SetTileStatus(layout.GetTile(i)->GetID(), i == 0 ? "A" : i == 1 ? "B" : "C", 0, 0);
  int gone = 0;
  CountedImage image(&gone);
  // The tracker is keyed by tile ID, not by the tile's index in the layout.
  const std::uint64_t target = layout.GetTile(3)->GetID();
  tracker.AddImage(target, false, &image, false, "", false);
  tracker.MoveStatusToSelectedTile(&layout);
  EXPECT_EQ(tracker.GetTileItemCount(target), 1) << "nothing selected: nothing moves";

  layout.SelectTile(3, true);
  tracker.MoveStatusToSelectedTile(&layout);
  const CKLPLayoutImageTrackerAssociation* list = tracker.FindAssociation(target);
  // Each box goes to the front of the target in tile order: A, image; then B, A, image; then C, B,
  // A, image. The image therefore ends up last and is not primary until the boxes are removed.
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_STREQ(list->GetItem(0)->m_statusText, "C") << "each newly moved one ahead of the previous";
  EXPECT_STREQ(list->GetItem(1)->m_statusText, "B");
  EXPECT_STREQ(list->GetItem(2)->m_statusText, "A");
  EXPECT_EQ(list->GetItem(3)->m_image, &image);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tracker.GetTileItemCount(layout.GetTile(i)->GetID()), 0);
}

TEST(LayoutImageTracker, MovingThePrimaryImage) {
  int gone = 0;
  CountedImage a(&gone), b(&gone), c(&gone);
  CKLPLayoutImageTracker tracker;
  tracker.AddImage(1, false, &a, false, "a", false);
  tracker.AddImage(1, false, &b, false, "b", false);
  tracker.AddImage(2, false, &c, false, "c", false);

  // Tile 1 goes from a, b to b, and tile 2 from c to a, c. The moved item is put in front and
  // nothing is dropped.
  EXPECT_TRUE(tracker.MovePrimaryImage(1, 2));
  EXPECT_EQ(tracker.GetTileImage(2, true), &a) << "the target's new primary image";
  EXPECT_EQ(tracker.FindAssociation(2)->GetItem(1)->m_image, &c);
  EXPECT_EQ(tracker.GetTileImage(1, true), &b) << "the source's next item comes first";

  EXPECT_TRUE(tracker.MovePrimaryImage(1, 3)) << "a target without association gets one";
  EXPECT_EQ(tracker.GetTileImage(3, true), &b);
  // The source's association stays, empty.
  ASSERT_NE(tracker.FindAssociation(1), nullptr);
  EXPECT_EQ(tracker.GetTileItemCount(1), 0);
  EXPECT_EQ(tracker.GetTileImage(1, false), nullptr);
  // No result is checked here. The call only has to cope with an association that has no first
  // item.
  tracker.SetPrimaryImageText(1, "ignored");
  EXPECT_FALSE(tracker.MovePrimaryImage(1, 2));

  // Tile 3 now holds the box and, behind it, b. The move below looks at the first item only, so b
  // stays where it is.
  tracker.SetTileStatus(3, "Busy", 0, 0);
  EXPECT_FALSE(tracker.MovePrimaryImage(3, 2)) << "a status box first moves nothing";
  EXPECT_EQ(tracker.GetTileItemCount(3), 2);
  EXPECT_FALSE(tracker.TileFirstItemIsImage(3));
  EXPECT_EQ(gone, 0);
}

TEST(LayoutImageTracker, AllTilesHaveImagesCountsAnyItemWhilePrimaryDemandsTheFirst) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 10, 10);
  layout.AddTile(10, 0, 10, 10);
  const CArray<CKLPLayoutTile*>& tiles = layout.GetTiles();
  CKLPLayoutImageTracker tracker;
  // A null list has no tile without an image, so the answer is true.
  EXPECT_TRUE(tracker.AllTilesHaveImages(nullptr));
  EXPECT_FALSE(tracker.AllTilesHaveImages(&tiles));
  int gone = 0;
  CountedImage a(&gone), b(&gone);
  tracker.AddImageAtTileIndex(&tiles, 0, false, &a, false, "", false);
  tracker.AddImageAtTileIndex(&tiles, 1, false, &b, false, "", false);
  // Index 2 is past the two tiles, so nothing is added and null comes back instead of an
  // association.
  EXPECT_EQ(tracker.AddImageAtTileIndex(&tiles, 2, false, &b, false, "", false), nullptr);
  // The box pushes b to second place. Tile 1 still has an image, which satisfies
  // AllTilesHaveImages, but TileAtIndexHasImage wants it first.
  tracker.SetTileStatus(tiles[1]->GetID(), "Again", 0, 0);
  EXPECT_TRUE(tracker.AllTilesHaveImages(&tiles));
  EXPECT_TRUE(tracker.TileAtIndexHasImage(&tiles, 0));
  EXPECT_FALSE(tracker.TileAtIndexHasImage(&tiles, 1));
  EXPECT_FALSE(tracker.TileAtIndexHasImage(&tiles, 5));
  EXPECT_FALSE(tracker.SelectedTileHasImage(&layout));
  layout.SelectTile(0, true);
  EXPECT_TRUE(tracker.SelectedTileHasImage(&layout));
  EXPECT_EQ(tracker.GetSelectedTileImage(&layout, true), &a);
}

TEST(LayoutImageTracker, OwnedImagesAreFreedOnceAndNeverWhenReplacedByThemselves) {
  int gone = 0;
  // Both images are on the heap because the tracker takes them over: the first through AddImage,
  // the second through ReplaceImage.
  auto* owned = new CountedImage(&gone);
  auto* other = new CountedImage(&gone);
  {
    CKLPLayoutImageTracker tracker;
    tracker.AddImage(1, false, owned, true, "", false);
    CKLPLayoutImageTrackerAssociation* holder = nullptr;
    // Old and new are the same pointer here. Deleting the old image without comparing them first
    // would leave the tile with a dangling pointer.
    EXPECT_TRUE(tracker.ReplaceImage(owned, owned, true, &holder));
    EXPECT_EQ(gone, 0) << "replacing an image by itself frees nothing";
    EXPECT_EQ(tracker.GetTileImage(1, true), owned);
    EXPECT_EQ(holder, tracker.FindAssociation(1));

    EXPECT_TRUE(tracker.ReplaceImage(owned, other, true, &holder));
    EXPECT_EQ(gone, 1) << "the owned old image";
    // The first image is already deleted, so its pointer may only be compared here, never read
    // through.
    EXPECT_FALSE(tracker.ReplaceImage(owned, other, true, &holder)) << "no longer held";
    EXPECT_EQ(holder, nullptr);

    // The replace flag discards the tile's whole association, and with it the second image, which
    // raises the count from 1 to 2.
    tracker.AddImage(1, true, new CountedImage(&gone), true, "", false);
    EXPECT_EQ(gone, 2) << "a replaced association deletes its items";
  }
  // This is read after the inner block because the tracker's destructor runs at its closing brace
  // and frees the third image.
  EXPECT_EQ(gone, 3) << "the tracker's end frees what it owns";
}

TEST(LayoutImageTracker, ADragImageFitsA128PixelSquare) {
  int gone = 0;
  CountedImage image(&gone);
  // The longer side is scaled to 128: 400 x 300 times 0.32 gives 128 x 96. The hot spot is the
  // centre of that, 64, 48.
  image.CreateSized(400, 300, 24);
  CKLPLayoutImageTracker tracker;
  EXPECT_EQ(tracker.CreateDragImageList(1, nullptr), nullptr);
  tracker.AddImage(1, false, &image, false, "", false);
  POINT hot{};
  std::unique_ptr<CImageList> list = tracker.CreateDragImageList(1, &hot);
  ASSERT_NE(list, nullptr);
  int cx = 0, cy = 0;
  list->GetIconSize(&cx, &cy);
  EXPECT_EQ(cx, 128);
  EXPECT_EQ(cy, 96);
  EXPECT_EQ(hot.x, 64);
  EXPECT_EQ(hot.y, 48);
  tracker.SetTileStatus(1, "x", 0, 0);
  EXPECT_EQ(tracker.CreateDragImageList(1, &hot), nullptr) << "the first item holds no image";
}

}  // namespace
