// How the layout view's drawer places a layout in pixels, answers hit tests
// and paints tiles: into a memory bitmap, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "display/KLPLayout.h"
#include "display/KLPLayoutDrawer.h"
#include "display/KLPLayoutImageTracker.h"
#include "imaging/KIPImage.h"

namespace {

// A 24-bit DIB section selected into a memory DC.
struct Canvas {
  // Each test paints into its own canvas, which starts out black, so a pixel that nothing painted
  // reads as 0x000000.
  Canvas(int width, int height) : width(width), height(height) {
    BITMAPINFO info{};
    // The negative height makes row 0 the top row in memory, and 32 bits per pixel make a pixel
    // one DWORD with no padding at the end of a row. At needs both for its index y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    dc.Attach(CreateCompatibleDC(nullptr));
    // The DC's first bitmap is kept because it has to be selected back before the new one can be
    // deleted.
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    dc.FillSolidRect(&all, 0x000000);
  }
  ~Canvas() {
    // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the old one
    // goes back first. Deleting the bitmap also frees the memory that bits points to.
    SelectObject(dc, old);
    dc.DeleteDC();
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const {
    // GDI may still hold drawing calls in a batch, so they are flushed before the memory is read
    // directly.
    GdiFlush();
    const DWORD p = bits[y * width + x];
    // The DIB stores a pixel as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change
    // places: stored 0x000000FF comes back as 0xFF0000, which is blue.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of the colour inside the rectangle.
  int Count(const RECT& r, COLORREF colour) const {
    // Right and bottom are exclusive, as usual for a RECT. Nothing is clipped here, so the
    // rectangle must lie inside the canvas.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == colour;
    return n;
  }
  int width, height;
  DWORD* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  CDC dc;
};

// The layout is 20 by 10 units. The width allows 200 / 20 = 10 pixels a unit and the height 20.1,
// so the smaller decides and the drawing is 200 by 100 pixels. Tile 1 then starts at 10 * 10 = 100
// and ends at 51 + 100 = 151.
TEST(LayoutDrawer, AWideLayoutIsScaledAndCentredWithTheOddPixelAbove) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 10, 10);
  layout.AddTile(10, 0, 10, 10);
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  drawer.LayoutInRect(RECT{0, 0, 200, 201});
  EXPECT_DOUBLE_EQ(drawer.GetScale(), 10.0);
  EXPECT_EQ(drawer.GetOrigin().x, 0);
  EXPECT_EQ(drawer.GetOrigin().y, 51) << "(201 - 100) / 2 rounded: the band above gets the extra pixel";
  ASSERT_EQ(drawer.GetEntryCount(), 2);
  EXPECT_EQ(drawer.GetEntry(1)->GetTileRect().left, 100);
  EXPECT_EQ(drawer.GetEntry(1)->GetTileRect().bottom, 151);

  drawer.LayoutInRect(RECT{0, 0, 0, 0});
  EXPECT_EQ(drawer.GetEntryCount(), 2) << "an empty rectangle keeps the entries";
  // Setting a layout drops the entries even when it is the same layout; they come back with the
  // next LayoutInRect.
  drawer.SetLayout(&layout);
  EXPECT_EQ(drawer.GetEntryCount(), 0);
}

// The tile of 8 by 10 units fills the 80 by 100 pixels exactly, at scale 10, so the areas can be
// read off directly: 80 rows of image and 20 of label. The badge ends 2 pixels before the right
// edge and stands on the lower edge of the image area.
TEST(LayoutDrawer, TileAreasSplitEightyTwenty) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 8, 10);
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  drawer.LayoutInRect(RECT{0, 0, 80, 100});
  const CKLPLayoutDrawerTileEntry* entry = drawer.GetEntry(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetImageArea().bottom, 80);
  EXPECT_EQ(entry->GetLabelArea().top, 80);
  EXPECT_EQ(entry->GetLabelArea().bottom, 100);
  const RECT badge = entry->GetBadgeRect();
  EXPECT_EQ(badge.left, 80 - 10 - 2);
  EXPECT_EQ(badge.top, 70);
  EXPECT_EQ(badge.right, 78);
  EXPECT_EQ(badge.bottom, 80);
}

TEST(LayoutDrawer, HitTestsInPixels) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 10, 10);
  layout.AddTile(5, 5, 10, 10);  // overlaps the first; painted on top
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  // The scale is 150 / 15 = 10, so the first tile covers 0 to 100 and the second 50 to 150 both
  // ways. (70, 70) lies in both, (20, 20) in the first alone and (149, 10) in neither.
  drawer.LayoutInRect(RECT{0, 0, 150, 150});
  EXPECT_EQ(drawer.TileAtPoint(70, 70), layout.GetTile(1)) << "the topmost tile";
  EXPECT_EQ(drawer.TileAtPoint(20, 20), layout.GetTile(0));
  EXPECT_EQ(drawer.TileAtPoint(149, 10), nullptr);
  EXPECT_FALSE(drawer.HitSelectedTile(20, 20));
  layout.SelectTile(0, true);
  EXPECT_TRUE(drawer.HitSelectedTile(20, 20));

  // The first tile is (0, 0, 100, 100): each corner's square reaches 5 pixels
  // before it and 4 after it.
  struct Case {
    int x, y;
    bool hit;
    int handle;
  } cases[] = {{0, 4, true, kLayoutHandleTopLeft},       {-5, -5, true, kLayoutHandleTopLeft},
               {5, 0, false, 0},                          {104, 0, true, kLayoutHandleTopRight},
               {105, 0, false, 0},                        {0, 104, true, kLayoutHandleBottomLeft},
               {104, 104, true, kLayoutHandleBottomRight}, {50, 50, false, 0}};
  // The handle is compared for hits alone; the 0 in the rows that miss is a filler.
  for (const Case& c : cases) {
    int handle = 0;
    EXPECT_EQ(drawer.HitSelectedCorner(c.x, c.y, &handle), c.hit) << c.x << "," << c.y;
    if (c.hit) EXPECT_EQ(handle, c.handle) << c.x << "," << c.y;
  }
}

TEST(LayoutDrawer, PixelsAndUnits) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 10, 10);
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  drawer.LayoutInRect(RECT{20, 0, 60, 40});  // scale 4, origin (20, 0)
  // The origin is taken off before dividing: x is 26 - 20 = 6 pixels, and y is 5 / 4 = 1.25, which
  // rounds down to 1. Snapping turns that unit point back into pixels: 20 + 2 * 4 = 28 and 1 * 4 =
  // 4.
  EXPECT_EQ(drawer.PixelToLayoutPoint(26, 5).x, 2) << "6 / 4 = 1.5 rounds up";
  EXPECT_EQ(drawer.PixelToLayoutPoint(26, 5).y, 1);
  EXPECT_EQ(drawer.SnapPixelPoint(26, 5).x, 28);
  EXPECT_EQ(drawer.SnapPixelPoint(26, 5).y, 4);
  // The left and top edges are truncated without the added half: 7 / 4 = 1.75 gives 1 and 3 / 4
  // gives 0. The bottom is treated like the right edge: 5 / 4 + 0.5 = 1.75 gives 1.
  const RECT r = drawer.PixelRectToLayoutRect(27, 3, 29, 5);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 2) << "9 / 4 + 0.5 truncated";
  EXPECT_EQ(r.bottom, 1);
  // A distance ignores the origin and rounds halves away from zero: -6 / 4 = -1.5 gives -2, and 1
  // / 4 gives 0.
  EXPECT_EQ(drawer.PixelDeltaToUnits(-6, 1).x, -2);
  EXPECT_EQ(drawer.PixelDeltaToUnits(-6, 1).y, 0);
}

TEST(LayoutDrawer, MovingByLessThanHalfAUnitMovesOnlyThePixels) {
  CKLPLayout layout;
  layout.AddTile(0, 0, 10, 10);
  layout.AddTile(20, 0, 10, 10);
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  drawer.LayoutInRect(RECT{0, 0, 300, 100});  // scale 10
  layout.SelectTile(1, true);
  // 4 pixels are 0.4 of a unit and round to 0, so the entry's rectangle moves from 200 to 204
  // while the layout keeps 20.
  drawer.MoveSelectedTiles(4, 0);
  EXPECT_EQ(drawer.GetEntry(1)->GetTileRect().left, 204);
  EXPECT_EQ(layout.GetTile(1)->m_rect.left, 20);
  // 30 pixels are 3 units to the right and -20 are 2 units up, which would leave tile 1 at top -2
  // before the layout is normalised.
  drawer.MoveSelectedTiles(30, -20);
  EXPECT_EQ(layout.GetTile(1)->m_rect.left, 23);
  EXPECT_EQ(layout.GetTile(1)->m_rect.top, 0) << "normalised: the bounds start at 0";
  EXPECT_EQ(layout.GetTile(0)->m_rect.top, 2) << "so the other tile moved down instead";

  // 20 pixels at scale 10 add 2 units to both sides: 10 becomes 12.
  drawer.ResizeSelectedTiles(20, 20, kLayoutHandleBottomRight);
  EXPECT_EQ(layout.GetTile(1)->m_rect.right - layout.GetTile(1)->m_rect.left, 12);
  EXPECT_EQ(layout.GetTile(1)->m_rect.bottom - layout.GetTile(1)->m_rect.top, 12);
}

// One tile fills a canvas of 100 by 100 pixels, with the image area in the upper 80 rows. The
// drawer is declared after the layout and the tracker it refers to, so it is destroyed before
// them.
struct PaintedTile : ::testing::Test {
  void SetUp() override {
    layout.AddTile(0, 0, 10, 10);
    drawer.SetLayout(&layout);
    drawer.SetImageTracker(&tracker);
    drawer.LayoutInRect(RECT{0, 0, 100, 100});
  }
  // Painting does not place the layout again, so a change made between two calls has to be picked
  // up by DrawAll itself.
  void Paint() { drawer.DrawAll(&canvas.dc, RECT{0, 0, 100, 100}); }
  CKLPLayout layout;
  CKLPLayoutImageTracker tracker;
  CKLPLayoutDrawer drawer;
  Canvas canvas{100, 100};
};

TEST_F(PaintedTile, AnEmptyTileShowsItsNumberYellowWhenSelectedOnLightGrey) {
  Paint();
  const RECT image = drawer.GetEntry(0)->GetImageArea();
  // Colours are COLORREFs, blue in the high byte: 0x00FFFF is yellow and 0xFF0000 is blue. The
  // count is a loose lower bound, since the exact pixels of a digit depend on the font.
  EXPECT_GT(canvas.Count(image, 0xE0E0E0), 20) << "the number in light grey";
  EXPECT_EQ(canvas.Count(image, 0x00FFFF), 0);

  layout.SelectTile(0, true);
  Paint();
  EXPECT_GT(canvas.Count(image, 0x00FFFF), 20) << "the number in yellow";
  EXPECT_EQ(canvas.At(3, 3), 0xE0E0E0u) << "on the light grey face";
  EXPECT_EQ(canvas.At(0, 0), 0xFF0000u) << "the dotted outline starts on the corner";
}

TEST_F(PaintedTile, AnImageFillsItsPlaceAndFollowsTheFirstItem) {
  CKIPImage wide, tall;
  wide.CreateSized(200, 50, 24);
  tall.CreateSized(50, 100, 24);
  tracker.AddImage(layout.GetTile(0)->GetID(), false, &wide, false, "Wide", false);
  Paint();
  RECT placed = drawer.GetEntry(0)->GetImageDisplayRect();
  // The wide picture is bound by the width: 100 pixels less 2 on each side leave 96.
  EXPECT_EQ(placed.right - placed.left, 96) << "the image area less the 2-pixel frame";
  EXPECT_EQ(canvas.At(50, (placed.top + placed.bottom) / 2), 0xFFFFFFu) << "the white image";

  // The last argument puts the tall picture in front of the wide one, so the tile has to show the
  // new one and be placed for its shape.
  tracker.AddImage(layout.GetTile(0)->GetID(), false, &tall, false, "Tall", true);
  Paint();
  placed = drawer.GetEntry(0)->GetImageDisplayRect();
  EXPECT_LT(placed.right - placed.left, placed.bottom - placed.top) << "placed again for the new first image";
  // Two items: the blue badge.
  const RECT badge = drawer.GetEntry(0)->GetBadgeRect();
  EXPECT_GT(canvas.Count(badge, 0xFF0000), 5);
}

TEST_F(PaintedTile, AFullSizeImageIsShownTheRightWayUp) {
  // An x-ray sized picture, dark in its top-left quarter.
  CKIPImage xray;
  ASSERT_TRUE(xray.CreateSized(1200, 1600, 24));
  for (UINT y = 0; y < 1600; ++y) {
    BYTE* row = xray.GetRow(y);
    // The three bytes of a pixel get the same value, so their order does not matter.
    for (UINT x = 0; x < 1200; ++x) std::fill_n(row + 3 * x, 3, BYTE(x < 600 && y < 800 ? 0 : 255));
  }
  tracker.AddImage(layout.GetTile(0)->GetID(), false, &xray, false, "", false);
  Paint();
  const RECT d = drawer.GetEntry(0)->GetImageDisplayRect();
  // The samples lie 3 pixels inside the edges. The width check keeps the left and right ones in
  // different halves of the picture.
  ASSERT_GT(d.right - d.left, 20);
  // These three corners together rule out a flip: upside down the dark quarter would be at the
  // bottom left, mirrored at the top right.
  EXPECT_EQ(canvas.At(d.left + 3, d.top + 3), 0x000000u);
  EXPECT_EQ(canvas.At(d.right - 3, d.top + 3), 0xFFFFFFu);
  EXPECT_EQ(canvas.At(d.left + 3, d.bottom - 3), 0xFFFFFFu);

  // Inverted in place, as an image command may do, and only repainted.
  for (UINT y = 0; y < 1600; ++y) {
    BYTE* row = xray.GetRow(y);
    for (UINT x = 0; x < 3 * 1200; ++x) row[x] = BYTE(255 - row[x]);
  }
  Paint();
  EXPECT_EQ(canvas.At(d.left + 3, d.top + 3), 0xFFFFFFu) << "the new pixels, not the old reduction";
  EXPECT_EQ(canvas.At(d.right - 3, d.top + 3), 0x000000u);
}

TEST_F(PaintedTile, AStatusBoxFirstShowsOverTheImage) {
  CKIPImage image;
  image.CreateSized(40, 40, 24);
  const std::uint64_t id = layout.GetTile(0)->GetID();
  tracker.AddImage(id, false, &image, false, "Shot", false);
  // The status counts as an item of its own in front of the image, which is why the badge appears
  // with a single image in the tile.
  tracker.SetTileStatus(id, "Scanning", 0x000000, 0x00FF00);
  Paint();
  EXPECT_EQ(canvas.At(10, 10), 0x00FF00u) << "the status fill";
  EXPECT_EQ(canvas.Count(RECT{8, 8, 92, 68}, 0xFFFFFF), 0) << "no image shows inside the frame";
  EXPECT_GT(canvas.Count(drawer.GetEntry(0)->GetBadgeRect(), 0xFF0000), 5) << "a badge for 2";
}

}  // namespace

namespace {

TEST(LayoutDrawer, ALabelThatChangesGetsAFontFittedToItsNewText) {
  CKLPLayout layout;
  CKLPLayoutTile* tile = layout.AddTile(0, 0, 10, 10);
  tile->m_modality = "X";
  CKLPLayoutDrawer drawer;
  drawer.SetLayout(&layout);
  // The tile is placed at 50 to 150 on a canvas 200 pixels wide, leaving free space on both sides
  // of it.
  drawer.LayoutInRect(RECT{50, 0, 150, 100});
  Canvas canvas(200, 100);
  const RECT all{0, 0, 200, 100};
  // The first drawing chooses a font for one letter. Kept for the 24 letters that follow, it would
  // be far too large for the label.
  drawer.DrawAll(&canvas.dc, all);
  tile->m_modality = "XXXXXXXXXXXXXXXXXXXXXXXX";
  canvas.dc.FillSolidRect(&all, 0xFFFFFF);
  drawer.DrawAll(&canvas.dc, all);
  // The label box is the label area less 2 pixels; a fitted text keeps
  // clear of its first and last few columns, a clipped one does not.
  const RECT label = drawer.GetEntry(0)->GetLabelArea();
  // Ink is what differs from the button face, inside the tile's 3-D edges.
  const COLORREF face = canvas.At(label.left + 4, label.top);
  const auto inked = [&](const RECT& r) {
    return (r.right - r.left) * (r.bottom - r.top) - canvas.Count(r, face);
  };
  // Without this check a label that was not drawn at all would pass the next one, which looks for
  // ink at the two ends.
  EXPECT_GT(inked(RECT{label.left + 2, label.top, label.right - 2, label.bottom - 2}), 0) << "the label is drawn";
  // With the label area at 50 to 150, the strips are columns 52 to 55 and 144 to 147.
  EXPECT_EQ(inked(RECT{label.left + 2, label.top, label.left + 6, label.bottom - 2}) +
                inked(RECT{label.right - 6, label.top, label.right - 2, label.bottom - 2}),
            0)
      << "the longer label is fitted, not clipped";
}

}  // namespace
