// The bitmap primitives drawn into an exact off-screen picture.
#include <gtest/gtest.h>

#include "MemoryCanvas.h"
#include "support/BitmapDrawing.h"
#include "uikit/UiKit.h"

namespace {

using uikit::ColorNear;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0), kMagenta = RGB(255, 0, 255);

// The quadrants picture: red, green above, blue, yellow below, magenta over
// the centre.
COLORREF Quadrant(int x, int y) {
  // The centre test must come first: its square, 6 to 9 both ways, overlaps the four quadrants, so
  // a later test would never be reached.
  if (x >= 6 && x < 10 && y >= 6 && y < 10) return kMagenta;
  if (y < 8) return x < 8 ? kRed : kGreen;
  return x < 8 ? kBlue : kYellow;
}

// Rounds towards minus infinity, where plain division rounds towards zero. FloorDiv(-3, 16) is
// -((3 + 15) / 16) = -1, so pixels left of or above the origin belong to tile -1 and not to tile
// 0. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// The remainder stays within 0 to b - 1 for negative a too: Mod(-3, 16) = -3 + 16 = 13.
int Mod(int a, int b) { return a - FloorDiv(a, b) * b; }

COLORREF PlainTileAt(int x, int y, POINT origin) { return Quadrant(Mod(x - origin.x, 16), Mod(y - origin.y, 16)); }

// The tile's parity decides the flip, separately for columns and rows. With the origin at 0, x =
// 17 lies in column 1 with u = 1, which becomes 14; column -1 is odd as well, so the pattern
// continues across the origin.
COLORREF MirroredTileAt(int x, int y, POINT origin) {
  int u = Mod(x - origin.x, 16), v = Mod(y - origin.y, 16);
  if (FloorDiv(x - origin.x, 16) & 1) u = 15 - u;
  if (FloorDiv(y - origin.y, 16) & 1) v = 15 - v;
  return Quadrant(u, v);
}

TEST(TransparentBitmap, KeepsTheDestinationUnderTheKey) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  MemoryCanvas canvas(80, 40);
  DrawTransparentBitmap(canvas.hdc(), quadrants, 4, 4, kMagenta);
  // Bitmap pixel (7, 7) lies in the magenta centre, so the canvas shows through there. Pixel (5,
  // 7) is just left of that square and is drawn.
  EXPECT_EQ(canvas.At(4 + 7, 4 + 7), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.At(4 + 6, 4 + 9), MemoryCanvas::kUntouched);
  EXPECT_EQ(canvas.At(4 + 5, 4 + 7), kRed);
  EXPECT_EQ(canvas.At(4 + 15, 4 + 15), kYellow);
  EXPECT_EQ(canvas.At(4 + 16, 4 + 15), MemoryCanvas::kUntouched);

  // Stretched twice: the key square is 8 pixels wide and still keyed out.
  DrawTransparentBitmapStretched(canvas.hdc(), quadrants, 40, 4, 32, 32, kMagenta);
  // Doubling turns the key columns and rows 6 to 9 into 12 to 19, and these two points are
  // opposite corners of that square. The checks at 11 and 20 below sit one pixel outside it.
  for (POINT key : {POINT{40 + 12, 4 + 12}, POINT{40 + 19, 4 + 19}})
    EXPECT_EQ(canvas.At(key.x, key.y), MemoryCanvas::kUntouched) << key.x << "," << key.y;
  EXPECT_EQ(canvas.At(40 + 11, 4 + 12), kRed);
  EXPECT_EQ(canvas.At(40 + 20, 4 + 20), kYellow);
  EXPECT_EQ(canvas.At(40 + 31, 4 + 0), kGreen);
  EXPECT_EQ(canvas.At(40 + 32, 4 + 0), MemoryCanvas::kUntouched);

  // Without a key the whole bitmap is copied.
  MemoryCanvas plain(16, 16);
  DrawTransparentBitmap(plain.hdc(), quadrants, 0, 0, CLR_NONE);
  EXPECT_EQ(plain.At(7, 7), kMagenta);
}

TEST(TransparentBitmap, LeavesTheDCsColoursAsTheyWere) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  MemoryCanvas canvas(16, 16);
  ::SetTextColor(canvas.hdc(), RGB(10, 20, 30));
  ::SetBkColor(canvas.hdc(), RGB(40, 50, 60));
  // Both colours were set to unusual values first, so a DC left with black, white or one of the
  // drawing colours would fail the checks below.
  DrawTransparentBitmap(canvas.hdc(), quadrants, 0, 0, kMagenta);
  DrawDisabledBitmap(canvas.hdc(), quadrants, 0, 0, kRed, kBlue);
  EXPECT_EQ(::GetTextColor(canvas.hdc()), RGB(10, 20, 30));
  EXPECT_EQ(::GetBkColor(canvas.hdc()), RGB(40, 50, 60));
}

TEST(DisabledBitmap, DrawsTheSilhouetteLightBelowRightAndShadowOnTop) {
  // White with a black 2 x 2 square at (3, 3) and one red pixel at (6, 1).
  CBitmap glyph = MakeBitmap(8, 8, [](int x, int y) -> COLORREF {
    if (x >= 3 && x < 5 && y >= 3 && y < 5) return RGB(0, 0, 0);
    return x == 6 && y == 1 ? kRed : RGB(255, 255, 255);
  });
  const COLORREF light = RGB(250, 250, 200), shadow = RGB(90, 90, 90);
  MemoryCanvas canvas(20, 20);
  DrawDisabledBitmap(canvas.hdc(), glyph, 10, 10, light, shadow);
  // The silhouette is drawn twice, the light copy one pixel further right and down. Glyph pixel
  // (4, 4) gives shadow at (14, 14) and light at (15, 15). The light copy of (3, 3) also lands on
  // (14, 14), where shadow must win.
  EXPECT_EQ(canvas.At(13, 13), shadow);
  EXPECT_EQ(canvas.At(14, 14), shadow);
  EXPECT_EQ(canvas.At(15, 15), light);
  EXPECT_EQ(canvas.At(15, 14), light);
  EXPECT_EQ(canvas.At(16, 11), shadow);  // any colour but white counts
  EXPECT_EQ(canvas.At(17, 12), light);
  for (POINT white : {POINT{12, 12}, POINT{10, 10}, POINT{17, 17}, POINT{18, 18}})
    EXPECT_EQ(canvas.At(white.x, white.y), MemoryCanvas::kUntouched) << white.x << "," << white.y;
}

struct TileCase {
  POINT origin;
  const char* what;
};

const TileCase kTileOrigins[] = {
    {{0, 0}, "at the DC origin"},
    {{-5, -3}, "shifted left and up, as a child continuing its parent"},
    {{-37, -70}, "many tiles before the area"},
    {{30, 25}, "inside the area: the tiles before it cover the area's start"},
};

TEST(TileBitmap, CoversExactlyTheAreaOnTheOriginsGrid) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  // 80 by 58 pixels with its corner off the 16-pixel grid, so the tiles at the edges have to be
  // cut.
  const RECT area{10, 12, 90, 70};
  for (const TileCase& c : kTileOrigins) {
    MemoryCanvas canvas(100, 80);
    TileBitmap(canvas.hdc(), quadrants, area, c.origin.x, c.origin.y);
    // A step of 3 shares no factor with 16, so the samples fall on varying offsets within the
    // tiles. It misses x = 89, the area's last column, which is why that corner is checked
    // separately after the loop.
    for (int y = 0; y < 80; y += 3)
      for (int x = 0; x < 100; x += 3) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        const COLORREF expected = inside ? PlainTileAt(x, y, c.origin) : MemoryCanvas::kUntouched;
        ASSERT_EQ(canvas.At(x, y), expected) << c.what << " at " << x << "," << y;
      }
    EXPECT_EQ(canvas.At(area.right - 1, area.bottom - 1), PlainTileAt(area.right - 1, area.bottom - 1, c.origin));
    EXPECT_EQ(canvas.At(area.right, area.bottom - 1), MemoryCanvas::kUntouched);
  }
}

TEST(TileBitmap, MirroredFlipsOddColumnsAndRowsCountedFromTheOrigin) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  const RECT area{0, 0, 70, 70};
  // An origin of -16 puts x = 0 in column 1, so the picture starts mirrored. With (8, -24), x = 0
  // is in column -1 and y = 0 in row 1, which flips both ways from a part of a tile.
  for (POINT origin : {POINT{0, 0}, POINT{-16, 0}, POINT{8, -24}}) {
    MemoryCanvas canvas(70, 70);
    TileBitmapMirrored(canvas.hdc(), quadrants, area, origin.x, origin.y);
    // Every pixel: a flip one pixel off would show at the tile edges.
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 70; ++x)
        ASSERT_TRUE(ColorNear(canvas.At(x, y), MirroredTileAt(x, y, origin), 8))
            << "origin " << origin.x << "," << origin.y << " at " << x << "," << y;
  }
}

TEST(TileBitmap, GivesTheDCItsOwnClipBack) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  MemoryCanvas canvas(100, 80);
  // No clip before: none after.
  TileBitmap(canvas.hdc(), quadrants, RECT{10, 10, 20, 20}, 0, 0);
  // GetClipRgn needs an existing region to copy into, hence the empty one. It returns 0 when the
  // DC has no clip region, as opposed to 1 for a region that happens to cover everything.
  CRgn probe;
  probe.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetClipRgn(canvas.hdc(), probe), 0);

  // A clip of the caller's stays, and limits the tiles too.
  ::IntersectClipRect(canvas.hdc(), 0, 0, 50, 40);
  // The area is the whole canvas, so the caller's clip alone keeps (60, 20) untouched.
  TileBitmapMirrored(canvas.hdc(), quadrants, RECT{0, 0, 100, 80}, 0, 0);
  RECT box{};
  EXPECT_EQ(::GetClipBox(canvas.hdc(), &box), SIMPLEREGION);
  EXPECT_EQ(CRect(box), CRect(0, 0, 50, 40));
  EXPECT_EQ(canvas.At(60, 20), MemoryCanvas::kUntouched);
  // Pixel (40, 20) is in column 2, row 1: u stays 8 and v turns from 4 into 11, giving yellow.
  // Unmirrored tiles would show green here.
  EXPECT_TRUE(ColorNear(canvas.At(40, 20), MirroredTileAt(40, 20, POINT{0, 0})));
}

TEST(TileBitmap, NothingForAnEmptyAreaOrNoBitmap) {
  CBitmap quadrants = MakeBitmap(16, 16, Quadrant);
  MemoryCanvas canvas(40, 40);
  // Left equals right, so the area is 10 pixels high but has no width. The point (20, 25) checked
  // below lies on that edge.
  TileBitmap(canvas.hdc(), quadrants, RECT{20, 20, 20, 30}, 0, 0);
  TileBitmap(canvas.hdc(), nullptr, RECT{0, 0, 40, 40}, 0, 0);
  TileBitmapMirrored(canvas.hdc(), nullptr, RECT{0, 0, 40, 40}, 0, 0);
  DrawTransparentBitmap(canvas.hdc(), nullptr, 0, 0, kMagenta);
  for (POINT p : {POINT{0, 0}, POINT{20, 25}, POINT{39, 39}})
    EXPECT_EQ(canvas.At(p.x, p.y), MemoryCanvas::kUntouched);
}

}  // namespace
